#include "phone_widgets/route_pages.h"

#include "core/formatters/formatters.h"
#include "phone_widgets/placeholder_screen.h"
#include "features/auth/views/login_view.h"
#include "features/auth/views/sign_up_view.h"
#include "features/auth/views/signup_business_view.h"
#include "features/auth/views/signup_done_view.h"
#include "features/auth/views/signup_team_view.h"

#include <functional>
#include <map>

namespace corvela {

namespace {

using Build = std::function<PageBuild(const RouteRequest &)>;

const QString kWrongExtra = QStringLiteral("extra of another type");

PageBuild placeholder(const QString &path, QStringList details = {}) {
    const RouteSpec *route = findRoute(path);
    return {new PlaceholderScreen(route->screen, route->title, details), std::nullopt};
}

PageBuild placeholderOf(const QString &path, const QString &screen, const QString &title, QStringList details = {}) {
    Q_UNUSED(path);
    return {new PlaceholderScreen(screen, title, details), std::nullopt};
}

PageBuild refused() { return {nullptr, kWrongExtra}; }

// A route without arguments: its extra, if any, is ignored.
Build plain(const QString &path) {
    return [path](const RouteRequest &) { return placeholder(path); };
}

template <typename T> Build optionalExtra(const QString &path, std::function<QStringList(const std::optional<T> &)> describe) {
    return [path, describe](const RouteRequest &request) {
        const ExtraRead<T> extra = readExtra<T>(&request.extra());
        if (extra.wrongType) return refused();
        return placeholder(path, describe(extra.value));
    };
}

// A sign-up step: the record the previous step built, or a fresh one when absent.
template <typename View> Build signupStep() {
    return [](const RouteRequest &request) {
        std::optional<SignupData> data = readSignupData(request.extra());
        if (!data) return refused();
        return PageBuild{new View(std::move(*data)), std::nullopt};
    };
}

template <typename View> Build authScreen() {
    return [](const RouteRequest &) { return PageBuild{new View, std::nullopt}; };
}

const std::map<QString, Build> &builders() {
    using namespace paths;
    static const std::map<QString, Build> table{
        {kHome, plain(kHome)},
        {kLogin, authScreen<auth::LoginView>()},
        {kSignup, authScreen<auth::SignUpView>()},
        {kSignupBusiness, signupStep<auth::SignupBusinessView>()},
        {kSignupTeam, signupStep<auth::SignupTeamView>()},
        {kSignupDone, signupStep<auth::SignupDoneView>()},
        {kAllOrders, optionalExtra<OrderStatus>(kAllOrders,
                                                [](const std::optional<OrderStatus> &s) {
                                                    return QStringList{QStringLiteral("Filter: ") +
                                                                       (s ? orderStatusName(*s) : QStringLiteral("All"))};
                                                })},
        {kOrderDetails, optionalExtra<Order>(kOrderDetails,
                                             [](const std::optional<Order> &o) {
                                                 return o ? QStringList{o->id, o->customer.name, formatAmount(o->amount)}
                                                          : QStringList{QStringLiteral("No order")};
                                             })},
        {kNewOrderCustomer, plain(kNewOrderCustomer)},
        {kAnalytics, plain(kAnalytics)},
        {kSettings, plain(kSettings)},
        {kAppearance, plain(kAppearance)},
        {kBranchManagement, plain(kBranchManagement)},
        {kBranchAdd, optionalExtra<Branch>(kBranchAdd,
                                           [](const std::optional<Branch> &b) {
                                               return QStringList{b ? b->name : QStringLiteral("New branch")};
                                           })},
        {kBranchDetail,
         [](const RouteRequest &request) {
             const ExtraRead<Branch> branch = readExtra<Branch>(&request.extra());
             if (branch.wrongType) return refused();
             if (!branch.value) return placeholderOf(kBranchDetail, QStringLiteral("BranchManagementView"),
                                                     findRoute(kBranchManagement)->title);
             return placeholder(kBranchDetail, {branch.value->name});
         }},
        {kStaffManagement, plain(kStaffManagement)},
        {kStaffAdd, optionalExtra<StaffMember>(kStaffAdd,
                                               [](const std::optional<StaffMember> &m) {
                                                   return QStringList{m ? m->name : QStringLiteral("New member")};
                                               })},
        {kStaffAttendance, plain(kStaffAttendance)},
        {kStaffAttendanceHistory,
         [](const RouteRequest &request) {
             const std::optional<AttendanceHistoryArgs> args = readAttendanceHistory(request.extra());
             if (!args) return refused();
             return placeholderOf(kStaffAttendanceHistory, findRoute(kStaffAttendanceHistory)->screen, args->title,
                                  {QStringLiteral("Shifts: %1").arg(args->logs.size()),
                                   args->live ? QStringLiteral("Live") : QStringLiteral("Not live")});
         }},
        {kStaffProfile,
         [](const RouteRequest &request) {
             const ExtraRead<StaffMember> member = readExtra<StaffMember>(&request.extra());
             if (member.wrongType) return refused();
             if (!member.value) return placeholderOf(kStaffProfile, QStringLiteral("StaffManagementView"),
                                                     findRoute(kStaffManagement)->title);
             return placeholder(kStaffProfile, {member.value->name});
         }},
        {kBusinessProfile, plain(kBusinessProfile)},
        {kBusinessProfileEdit, plain(kBusinessProfileEdit)},
        {kSettingsAbout, plain(kSettingsAbout)},
        {kSettingsSupport, plain(kSettingsSupport)},
        {kSettingsNotifications, plain(kSettingsNotifications)},
        {kNotifications, plain(kNotifications)},
        {kSettingsAttendance, plain(kSettingsAttendance)},
        {kSettingsReceipt, plain(kSettingsReceipt)},
        {kSettingsStaffPermissions, plain(kSettingsStaffPermissions)},
        {kSettingsData, plain(kSettingsData)},
        {kCustomerProfile,
         [](const RouteRequest &request) {
             const std::optional<Customer> customer = readProfileCustomer(request.extra());
             if (!customer) return refused();
             return placeholder(kCustomerProfile, {customer->name});
         }},
        {kNewOrderItems, optionalExtra<Customer>(kNewOrderItems,
                                                 [](const std::optional<Customer> &c) {
                                                     return QStringList{c ? c->name : QStringLiteral("No customer")};
                                                 })},
        {kNewOrderReview,
         [](const RouteRequest &request) {
             const std::optional<NewOrderReviewArgs> args = readNewOrderReview(request.extra());
             if (!args) return refused();
             return placeholder(kNewOrderReview,
                                {args->customer ? args->customer->name : QStringLiteral("No customer"),
                                 QStringLiteral("Items: %1").arg(args->items.size())});
         }},
    };
    return table;
}

} // namespace

std::optional<PageBuild> buildRoutePage(const RouteRequest &request) {
    const auto it = builders().find(locationPath(request.location()));
    if (it == builders().end()) return std::nullopt;
    return it->second(request);
}

} // namespace corvela
