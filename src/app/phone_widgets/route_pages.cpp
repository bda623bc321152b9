/*
 * Maps a location's path to a function that builds its screen. buildRoutePage() looks the path up
 * in builders() and runs the entry it finds. Entries made by buildRoute() ignore the request,
 * while the others read its extra first and answer with refused() when it does not fit. The
 * outcome has three forms: no value for a path outside the table, a PageBuild with a null page and
 * a reason for a refused extra, and a PageBuild with a new page and no reason.
 */
#include "phone_widgets/route_pages.h"

#include "core/formatters/formatters.h"
#include "features/auth/views/login_view.h"
#include "features/auth/views/sign_up_view.h"
#include "features/auth/views/signup_business_view.h"
#include "features/auth/views/signup_done_view.h"
#include "features/auth/views/signup_team_view.h"
#include "features/customers/views/customer_profile_view.h"
#include "features/orders/views/new_order_customer_search.h"
#include "features/orders/views/new_order_item_selection.h"
#include "features/orders/views/new_order_review_save.h"
#include "features/staff/views/add_staff_view.h"
#include "features/staff/views/attendance_history_view.h"
#include "features/staff/views/attendance_view.h"
#include "features/staff/views/staff_management_view.h"
#include "features/staff/views/staff_profile_view.h"

#include <functional>
#include <map>
#include "features/analytics/views/analytics_view.h"
#include "features/home/views/main_view.h"
#include "features/orders/views/all_orders_view.h"
#include "features/orders/views/order_details.h"
#include "features/branch/views/add_branch_view.h"
#include "features/branch/views/branch_detail_view.h"
#include "features/branch/views/branch_management_view.h"
#include "features/notifications/views/notifications_inbox_view.h"
#include "features/settings/views/about_view.h"
#include "features/settings/views/appearance_view.h"
#include "features/settings/views/attendance_settings_view.h"
#include "features/settings/views/business_profile_edit_view.h"
#include "features/settings/views/business_profile_view.h"
#include "features/settings/views/data_management_view.h"
#include "features/settings/views/notifications_view.h"
#include "features/settings/views/receipt_settings_view.h"
#include "features/settings/views/settings_view.h"
#include "features/settings/views/staff_permissions_view.h"
#include "features/settings/views/support_view.h"

namespace corvela {

namespace {

using Build = std::function<PageBuild(const RouteRequest &)>;

const QString kWrongExtra = QStringLiteral("extra of another type");

// A null page with a reason marks a refusal. The builders return the reverse on success, a page
// and std::nullopt, so the two members must be kept in step.
PageBuild refused() { return {nullptr, kWrongExtra}; }

// A sign-up step: the record the previous step built, or a fresh one when absent.
template <typename View> Build signupStep() {
    return [](const RouteRequest &request) {
        std::optional<SignupData> data = readSignupData(request.extra());
        if (!data) return refused();
        // The record is moved into the view, so data must not be read after this line.
        return PageBuild{new View(std::move(*data)), std::nullopt};
    };
}

// A screen that takes nothing from the request.
template <typename View> Build buildRoute() {
    return [](const RouteRequest &) { return PageBuild{new View, std::nullopt}; };
}

// A screen given the request's extra when it is one of its type (or none).
template <typename Extra, typename View> Build screenWith() {
    return [](const RouteRequest &request) {
        // The reader reports two things apart: wrongType for an extra of another type, and a value
        // that is empty when no extra came. The first is refused; the second goes on to the view,
        // whose constructor has to accept an empty value.
        const ExtraRead<Extra> extra = readExtra<Extra>(&request.extra());
        if (extra.wrongType) return refused();
        return PageBuild{new View(extra.value), std::nullopt};
    };
}

const std::map<QString, Build> &builders() {
    using namespace paths;
    // Built on the first call and shared by later ones. The paths have to differ, since the map
    // keeps just one of two entries with an equal key.
    static const std::map<QString, Build> table{
        {kHome, buildRoute<MainView>()},
        {kLogin, buildRoute<auth::LoginView>()},
        {kSignup, buildRoute<auth::SignUpView>()},
        {kSignupBusiness, signupStep<auth::SignupBusinessView>()},
        {kSignupTeam, signupStep<auth::SignupTeamView>()},
        {kSignupDone, signupStep<auth::SignupDoneView>()},
        {kAllOrders, screenWith<OrderStatus, AllOrdersView>()},
        {kOrderDetails, screenWith<Order, OrderDetails>()},
        {kNewOrderCustomer, buildRoute<NewOrderCustomerSearch>()},
        {kAnalytics, buildRoute<AnalyticsView>()},
        {kSettings, buildRoute<SettingsView>()},
        {kAppearance, buildRoute<AppearanceView>()},
        {kBranchManagement, buildRoute<BranchManagementView>()},
        {kBranchAdd, screenWith<Branch, AddBranchView>()},
        {kBranchDetail,
         [](const RouteRequest &request) {
             const ExtraRead<Branch> branch = readExtra<Branch>(&request.extra());
             if (branch.wrongType) return refused();
             // The detail view needs a branch, so a request without one opens the branch list
             // instead of failing. wrongType is tested first because an empty value here is taken
             // to mean that no extra came.
             if (!branch.value) return PageBuild{new BranchManagementView, std::nullopt};
             return PageBuild{new BranchDetailView(*branch.value), std::nullopt};
         }},
        {kStaffManagement, buildRoute<StaffManagementView>()},
        {kStaffAdd, screenWith<StaffMember, AddStaffView>()},
        {kStaffAttendance, buildRoute<AttendanceView>()},
        {kStaffAttendanceHistory,
         [](const RouteRequest &request) {
             // One reader checks the whole bundle, so logs, title and live arrive together or the
             // request is refused.
             const std::optional<AttendanceHistoryArgs> args = readAttendanceHistory(request.extra());
             if (!args) return refused();
             return PageBuild{new AttendanceHistoryView(args->logs, args->title, args->live), std::nullopt};
         }},
        {kStaffProfile,
         [](const RouteRequest &request) {
             const ExtraRead<StaffMember> member = readExtra<StaffMember>(&request.extra());
             if (member.wrongType) return refused();
             // The same rule as for a branch: no member leads to the staff list, and the
             // dereference below is reached only with a member present.
             if (!member.value) return PageBuild{new StaffManagementView, std::nullopt};
             return PageBuild{new StaffProfileView(*member.value), std::nullopt};
         }},
        {kBusinessProfile, buildRoute<BusinessProfileView>()},
        {kBusinessProfileEdit, buildRoute<BusinessProfileEditView>()},
        {kSettingsAbout, buildRoute<AboutView>()},
        {kSettingsSupport, buildRoute<SupportView>()},
        {kSettingsNotifications, buildRoute<NotificationsView>()},
        {kNotifications, buildRoute<NotificationsInboxView>()},
        {kSettingsAttendance, buildRoute<AttendanceSettingsView>()},
        {kSettingsReceipt, buildRoute<ReceiptSettingsView>()},
        {kSettingsStaffPermissions, buildRoute<StaffPermissionsView>()},
        {kSettingsData, buildRoute<DataManagementView>()},
        {kCustomerProfile,
         [](const RouteRequest &request) {
             // There is no list to fall back to here, unlike the branch and staff details: an
             // empty result from the reader refuses the route.
             const std::optional<Customer> customer = readProfileCustomer(request.extra());
             if (!customer) return refused();
             return PageBuild{new CustomerProfileView(*customer), std::nullopt};
         }},
        {kNewOrderItems, screenWith<Customer, NewOrderItemSelection>()},
        {kNewOrderReview,
         [](const RouteRequest &request) {
             // Customer and items come out of one argument record, so an empty result ends in a
             // refusal before either is touched.
             const std::optional<NewOrderReviewArgs> args = readNewOrderReview(request.extra());
             if (!args) return refused();
             return PageBuild{new NewOrderReviewSave(args->customer, args->items), std::nullopt};
         }},
    };
    return table;
}

} // namespace

std::optional<PageBuild> buildRoutePage(const RouteRequest &request) {
    // Looking up the path alone lets a location with a query find the same entry; the builder
    // still receives the full request.
    const auto it = builders().find(locationPath(request.location()));
    if (it == builders().end()) return std::nullopt;
    return it->second(request);
}

} // namespace corvela
