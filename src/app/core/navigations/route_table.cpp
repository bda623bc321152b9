/*
 * Holds the list of routes and the rule that keeps signed-out users on the sign-in screens and
 * signed-in users off them. The list is searched by bare path, while redirectFor() and
 * isSignInRoute() take a full location and cut its query and fragment off through locationPath().
 * The redirect rule doesn't consult the list, so an unknown path is redirected just like a known
 * one when nobody is signed in.
 */
#include "core/navigations/route_table.h"

namespace corvela {

const std::vector<RouteSpec> &routeTable() {
    using namespace paths;
    // Built on the first call and constant from then on, so the pointers findRoute() hands out
    // stay valid while the program runs. Each row gives path, screen and title in that order; all
    // three are QString, so swapped fields would still compile.
    static const std::vector<RouteSpec> table{
        {kHome, QStringLiteral("MainView"), QStringLiteral("Home")},
        {kLogin, QStringLiteral("LoginView"), QStringLiteral("Log in")},
        {kSignup, QStringLiteral("SignUpView"), QStringLiteral("Sign up")},
        {kSignupBusiness, QStringLiteral("SignupBusinessView"), QStringLiteral("Your business")},
        {kSignupTeam, QStringLiteral("SignupTeamView"), QStringLiteral("Your team")},
        {kSignupDone, QStringLiteral("SignupDoneView"), QStringLiteral("All set")},
        {kAllOrders, QStringLiteral("AllOrdersView"), QStringLiteral("All Orders")},
        {kOrderDetails, QStringLiteral("OrderDetails"), QStringLiteral("Order Details")},
        {kNewOrderCustomer, QStringLiteral("NewOrderCustomerSearch"), QStringLiteral("New Order")},
        {kAnalytics, QStringLiteral("AnalyticsView"), QStringLiteral("Analytics")},
        {kSettings, QStringLiteral("SettingsView"), QStringLiteral("Settings")},
        {kAppearance, QStringLiteral("AppearanceView"), QStringLiteral("Appearance")},
        {kBranchManagement, QStringLiteral("BranchManagementView"), QStringLiteral("Branch Management")},
        {kBranchAdd, QStringLiteral("AddBranchView"), QStringLiteral("Add Branch")},
        {kBranchDetail, QStringLiteral("BranchDetailView"), QStringLiteral("Branch Details")},
        {kStaffManagement, QStringLiteral("StaffManagementView"), QStringLiteral("Staff Management")},
        {kStaffAdd, QStringLiteral("AddStaffView"), QStringLiteral("Add Staff")},
        {kStaffAttendance, QStringLiteral("AttendanceView"), QStringLiteral("Attendance")},
        {kStaffAttendanceHistory, QStringLiteral("AttendanceHistoryView"), QStringLiteral("Attendance History")},
        {kStaffProfile, QStringLiteral("StaffProfileView"), QStringLiteral("Staff Profile")},
        {kBusinessProfile, QStringLiteral("BusinessProfileView"), QStringLiteral("Business Profile")},
        {kBusinessProfileEdit, QStringLiteral("BusinessProfileEditView"), QStringLiteral("Edit Business Profile")},
        {kSettingsAbout, QStringLiteral("AboutView"), QStringLiteral("About")},
        {kSettingsSupport, QStringLiteral("SupportView"), QStringLiteral("Support")},
        {kSettingsNotifications, QStringLiteral("NotificationsView"), QStringLiteral("Notifications")},
        {kNotifications, QStringLiteral("NotificationsInboxView"), QStringLiteral("Notifications")},
        {kSettingsAttendance, QStringLiteral("AttendanceSettingsView"), QStringLiteral("Attendance Settings")},
        {kSettingsReceipt, QStringLiteral("ReceiptSettingsView"), QStringLiteral("Receipt Settings")},
        {kSettingsStaffPermissions, QStringLiteral("StaffPermissionsView"), QStringLiteral("Staff Permissions")},
        {kSettingsData, QStringLiteral("DataManagementView"), QStringLiteral("Data Management")},
        {kCustomerProfile, QStringLiteral("CustomerProfileView"), QStringLiteral("Customer Profile")},
        {kNewOrderItems, QStringLiteral("NewOrderItemSelection"), QStringLiteral("Select Items")},
        {kNewOrderReview, QStringLiteral("NewOrderReviewSave"), QStringLiteral("Review Order")},
    };
    return table;
}

const RouteSpec *findRoute(const QString &path) {
    // Compares whole paths, case included. "/home?tab=1" finds nothing here, so a location has to
    // go through locationPath() first.
    for (const RouteSpec &route : routeTable())
        if (route.path == path) return &route;
    return nullptr;
}

QString locationPath(const QString &location) {
    qsizetype end = location.size();
    // The earlier of the two marks wins, whichever it is. In "/home#a?b" the '?' at 7 sets end to
    // 7, then the '#' at 5 lowers it to 5, which leaves "/home".
    for (QChar stop : {QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = location.indexOf(stop);
        // indexOf() gives -1 for a mark that is not there; without the first test that would
        // become the end.
        if (at >= 0 && at < end) end = at;
    }
    return location.left(end);
}

bool isSignInRoute(const QString &location) {
    using namespace paths;
    const QString path = locationPath(location);
    // Whole paths are compared, not prefixes, so a new sign-up step must be added here or
    // signed-out users are sent from it to "/login".
    return path == kLogin || path == kSignup || path == kSignupBusiness || path == kSignupTeam || path == kSignupDone;
}

std::optional<QString> redirectFor(const QString &location, bool loggedIn) {
    const bool signIn = isSignInRoute(location);
    // The two targets can't bounce between each other: "/login" is a sign-in route and "/home" is
    // not, so a second call with the same loggedIn gives nothing. The query of the refused
    // location is dropped.
    if (!loggedIn && !signIn) return paths::kLogin;
    if (loggedIn && signIn) return paths::kHome;
    return std::nullopt;
}

} // namespace corvela
