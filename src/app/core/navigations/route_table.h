#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace corvela {

// One phone route: its path, the screen it builds and the title a stand-in shows.
struct RouteSpec {
    QString path;
    QString screen;
    QString title;
};

namespace paths {
inline const QString kHome = QStringLiteral("/home");
inline const QString kLogin = QStringLiteral("/login");
inline const QString kSignup = QStringLiteral("/signup");
inline const QString kSignupBusiness = QStringLiteral("/signupBusiness");
inline const QString kSignupTeam = QStringLiteral("/signupTeam");
inline const QString kSignupDone = QStringLiteral("/signupDone");
inline const QString kAllOrders = QStringLiteral("/allOrders");
inline const QString kOrderDetails = QStringLiteral("/orderDetails");
inline const QString kNewOrderCustomer = QStringLiteral("/newOrderCustomer");
inline const QString kAnalytics = QStringLiteral("/analytics");
inline const QString kSettings = QStringLiteral("/settings");
inline const QString kAppearance = QStringLiteral("/appearance");
inline const QString kBranchManagement = QStringLiteral("/branchManagement");
inline const QString kBranchAdd = QStringLiteral("/branchAdd");
inline const QString kBranchDetail = QStringLiteral("/branchDetail");
inline const QString kStaffManagement = QStringLiteral("/staffManagement");
inline const QString kStaffAdd = QStringLiteral("/staffAdd");
inline const QString kStaffAttendance = QStringLiteral("/staffAttendance");
inline const QString kStaffAttendanceHistory = QStringLiteral("/staffAttendanceHistory");
inline const QString kStaffProfile = QStringLiteral("/staffProfile");
inline const QString kBusinessProfile = QStringLiteral("/businessProfile");
inline const QString kBusinessProfileEdit = QStringLiteral("/businessProfileEdit");
inline const QString kSettingsAbout = QStringLiteral("/settingsAbout");
inline const QString kSettingsSupport = QStringLiteral("/settingsSupport");
inline const QString kSettingsNotifications = QStringLiteral("/settingsNotifications");
inline const QString kNotifications = QStringLiteral("/notifications");
inline const QString kSettingsAttendance = QStringLiteral("/settingsAttendance");
inline const QString kSettingsReceipt = QStringLiteral("/settingsReceipt");
inline const QString kSettingsStaffPermissions = QStringLiteral("/settingsStaffPermissions");
inline const QString kSettingsData = QStringLiteral("/settingsData");
inline const QString kCustomerProfile = QStringLiteral("/customerProfile");
inline const QString kNewOrderItems = QStringLiteral("/newOrderItems");
inline const QString kNewOrderReview = QStringLiteral("/newOrderReview");
} // namespace paths

// The 33 routes in their order.
const std::vector<RouteSpec> &routeTable();
const RouteSpec *findRoute(const QString &path);

// The path of a location: what comes before its query or fragment.
QString locationPath(const QString &location);
// "/login", "/signup", "/signupBusiness", "/signupTeam" and "/signupDone", compared by path.
bool isSignInRoute(const QString &location);
// Where the sign-in rule sends a location: "/login" when signed out off the sign-in
// routes, "/home" when signed in on one of them, nothing otherwise.
std::optional<QString> redirectFor(const QString &location, bool loggedIn);

inline constexpr int kRedirectLimit = 5;
inline const QString kStartLocation = paths::kLogin;

} // namespace corvela
