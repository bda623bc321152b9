/*
 * Builds the requests that a navigation carries and reads their extras back for the screens. A
 * maker pairs a path constant with a std::any, which is empty for routes without an argument and
 * is filled by make() when the caller gave one. On the way back the readers go through
 * readExtra(), which tells an absent extra from one of the wrong type: absent turns into defaults,
 * wrong type into nullopt. Maker and reader must name the same C++ type, because any_cast matches
 * types exactly and converts nothing.
 */
#include "core/navigations/route_request.h"

#include "core/navigations/route_table.h"

namespace corvela {

using namespace paths;

RouteRequest RouteRequests::home() { return RouteRequest(kHome, {}); }
RouteRequest RouteRequests::login() { return RouteRequest(kLogin, {}); }
RouteRequest RouteRequests::signup() { return RouteRequest(kSignup, {}); }
// make() unwraps the optional, so the any holds a plain SignupData or nothing. Storing the
// optional itself would make readSignupData() see a wrong type.
RouteRequest RouteRequests::signupBusiness(std::optional<SignupData> data) { return make(kSignupBusiness, std::move(data)); }
RouteRequest RouteRequests::signupTeam(std::optional<SignupData> data) { return make(kSignupTeam, std::move(data)); }
RouteRequest RouteRequests::signupDone(std::optional<SignupData> data) { return make(kSignupDone, std::move(data)); }
RouteRequest RouteRequests::allOrders(std::optional<OrderStatus> filter) { return make(kAllOrders, filter); }
RouteRequest RouteRequests::orderDetails(std::optional<Order> order) { return make(kOrderDetails, std::move(order)); }
RouteRequest RouteRequests::newOrderCustomer() { return RouteRequest(kNewOrderCustomer, {}); }
RouteRequest RouteRequests::analytics() { return RouteRequest(kAnalytics, {}); }
RouteRequest RouteRequests::settings() { return RouteRequest(kSettings, {}); }
RouteRequest RouteRequests::appearance() { return RouteRequest(kAppearance, {}); }
RouteRequest RouteRequests::branchManagement() { return RouteRequest(kBranchManagement, {}); }
RouteRequest RouteRequests::branchAdd(std::optional<Branch> branch) { return make(kBranchAdd, std::move(branch)); }
RouteRequest RouteRequests::branchDetail(std::optional<Branch> branch) { return make(kBranchDetail, std::move(branch)); }
RouteRequest RouteRequests::staffManagement() { return RouteRequest(kStaffManagement, {}); }
RouteRequest RouteRequests::staffAdd(std::optional<StaffMember> member) { return make(kStaffAdd, std::move(member)); }
RouteRequest RouteRequests::staffAttendance() { return RouteRequest(kStaffAttendance, {}); }
// The map travels as one RouteMap inside the any, and each of its values sits in an any of its
// own, so the reader checks types at both levels.
RouteRequest RouteRequests::staffAttendanceHistory(std::optional<RouteMap> map) {
    return make(kStaffAttendanceHistory, std::move(map));
}
RouteRequest RouteRequests::staffProfile(std::optional<StaffMember> member) { return make(kStaffProfile, std::move(member)); }
RouteRequest RouteRequests::businessProfile() { return RouteRequest(kBusinessProfile, {}); }
RouteRequest RouteRequests::businessProfileEdit() { return RouteRequest(kBusinessProfileEdit, {}); }
RouteRequest RouteRequests::settingsAbout() { return RouteRequest(kSettingsAbout, {}); }
RouteRequest RouteRequests::settingsSupport() { return RouteRequest(kSettingsSupport, {}); }
RouteRequest RouteRequests::settingsNotifications() { return RouteRequest(kSettingsNotifications, {}); }
RouteRequest RouteRequests::notifications() { return RouteRequest(kNotifications, {}); }
RouteRequest RouteRequests::settingsAttendance() { return RouteRequest(kSettingsAttendance, {}); }
RouteRequest RouteRequests::settingsReceipt() { return RouteRequest(kSettingsReceipt, {}); }
RouteRequest RouteRequests::settingsStaffPermissions() { return RouteRequest(kSettingsStaffPermissions, {}); }
RouteRequest RouteRequests::settingsData() { return RouteRequest(kSettingsData, {}); }
RouteRequest RouteRequests::customerProfile(std::optional<Customer> customer) {
    return make(kCustomerProfile, std::move(customer));
}
RouteRequest RouteRequests::newOrderItems(std::optional<Customer> customer) {
    return make(kNewOrderItems, std::move(customer));
}
RouteRequest RouteRequests::newOrderReview(std::optional<RouteMap> map) { return make(kNewOrderReview, std::move(map)); }

namespace {
// The same words stand as this route's title in the route table; the two are separate copies and
// change separately.
const QString kDefaultHistoryTitle = QStringLiteral("Attendance History");
}

std::optional<AttendanceHistoryArgs> readAttendanceHistory(const std::any &extra) {
    // The pointer is never null here; an absent extra shows as an any without a value.
    const ExtraRead<RouteMap> map = readExtra<RouteMap>(&extra);
    if (map.wrongType) return std::nullopt;
    AttendanceHistoryArgs args;
    args.title = kDefaultHistoryTitle;
    if (!map.value) return args;
    // find() gives null for a missing key, which readExtra() reports as absent, not as a wrong
    // type.
    const auto logs = readExtra<QList<AttendanceLog>>(map.value->find(QStringLiteral("logs")));
    const auto title = readExtra<QString>(map.value->find(QStringLiteral("title")));
    // One mistyped key refuses the whole extra. For example, set("title", "Log") stores a const
    // char*, not a QString, so the result is nullopt.
    if (logs.wrongType || title.wrongType) return std::nullopt;
    if (logs.value) args.logs = *logs.value;
    if (title.value) args.title = *title.value;
    // The wrongType flag is left unread on purpose of the rule for this key: an int 1 under "live"
    // gives no value and so counts as false.
    const auto live = readExtra<bool>(map.value->find(QStringLiteral("live")));
    args.live = live.value.value_or(false);
    return args;
}

std::optional<NewOrderReviewArgs> readNewOrderReview(const std::any &extra) {
    const ExtraRead<RouteMap> map = readExtra<RouteMap>(&extra);
    if (map.wrongType) return std::nullopt;
    NewOrderReviewArgs args;
    if (!map.value) return args;
    const auto customer = readExtra<Customer>(map.value->find(QStringLiteral("customer")));
    const auto items = readExtra<QList<OrderItem>>(map.value->find(QStringLiteral("items")));
    if (customer.wrongType || items.wrongType) return std::nullopt;
    // An absent customer stays an empty optional for the screen to handle, while absent items
    // become an empty list.
    args.customer = customer.value;
    if (items.value) args.items = *items.value;
    return args;
}

std::optional<SignupData> readSignupData(const std::any &extra) {
    ExtraRead<SignupData> data = readExtra<SignupData>(&extra);
    if (data.wrongType) return std::nullopt;
    // The local is not const so that the record can be moved out instead of copied.
    if (data.value) return std::move(data.value);
    return SignupData(ShopProfile{});
}

std::optional<Customer> readProfileCustomer(const std::any &extra) {
    ExtraRead<Customer> customer = readExtra<Customer>(&extra);
    if (customer.wrongType) return std::nullopt;
    if (customer.value) return std::move(customer.value);
    // The placeholder keeps "no customer given" apart from nullopt, which here means a wrong type.
    Customer unknown;
    unknown.name = QStringLiteral("Unknown");
    return unknown;
}

} // namespace corvela
