#pragma once

#include "features/auth/models/signup_data.h"
#include "features/branch/models/branch.h"
#include "features/orders/models/customer.h"
#include "features/orders/models/order.h"
#include "features/orders/models/order_item.h"
#include "features/orders/models/order_status.h"
#include "features/staff/models/attendance_log.h"
#include "features/staff/models/staff_member.h"

#include <QString>

#include <any>
#include <map>
#include <optional>

namespace corvela {

// A map extra with text keys, read key by key by its route. Holds its values as they
// were given and has no text form: extras may carry secrets.
class RouteMap {
public:
    template <typename T> RouteMap &set(const QString &key, T value) {
        values_[key] = std::any(std::move(value));
        return *this;
    }
    bool contains(const QString &key) const { return values_.count(key) > 0; }
    const std::any *find(const QString &key) const {
        const auto it = values_.find(key);
        return it == values_.end() ? nullptr : &it->second;
    }

private:
    std::map<QString, std::any> values_;
};

// Where a navigation goes and the extra object that travels with it. Made by the typed
// functions below so that a route gets the extra type its table entry names.
class RouteRequest {
public:
    const QString &location() const { return location_; }
    const std::any &extra() const { return extra_; }

    // Any location, with no extra: for a path typed or handed over by the platform.
    static RouteRequest to(QString location) { return RouteRequest(std::move(location), {}); }
    // A location with an extra of a type its route may not take: only for tests of the
    // router's own guard.
    template <typename T> static RouteRequest withUncheckedExtra(QString location, T extra) {
        return RouteRequest(std::move(location), std::any(std::move(extra)));
    }

private:
    friend struct RouteRequests;
    RouteRequest(QString location, std::any extra) : location_(std::move(location)), extra_(std::move(extra)) {}
    QString location_;
    std::any extra_;
};

// One function per route; an optional argument is the table's "or absent".
struct RouteRequests {
    static RouteRequest home();
    static RouteRequest login();
    static RouteRequest signup();
    static RouteRequest signupBusiness(std::optional<SignupData> data = std::nullopt);
    static RouteRequest signupTeam(std::optional<SignupData> data = std::nullopt);
    static RouteRequest signupDone(std::optional<SignupData> data = std::nullopt);
    static RouteRequest allOrders(std::optional<OrderStatus> filter = std::nullopt);
    static RouteRequest orderDetails(std::optional<Order> order);
    static RouteRequest newOrderCustomer();
    static RouteRequest analytics();
    static RouteRequest settings();
    static RouteRequest appearance();
    static RouteRequest branchManagement();
    static RouteRequest branchAdd(std::optional<Branch> branch = std::nullopt);
    static RouteRequest branchDetail(std::optional<Branch> branch);
    static RouteRequest staffManagement();
    static RouteRequest staffAdd(std::optional<StaffMember> member = std::nullopt);
    static RouteRequest staffAttendance();
    // Keys "logs" (QList<AttendanceLog>), "title" (QString), "live" (bool).
    static RouteRequest staffAttendanceHistory(std::optional<RouteMap> map = std::nullopt);
    static RouteRequest staffProfile(std::optional<StaffMember> member);
    static RouteRequest businessProfile();
    static RouteRequest businessProfileEdit();
    static RouteRequest settingsAbout();
    static RouteRequest settingsSupport();
    static RouteRequest settingsNotifications();
    static RouteRequest notifications();
    static RouteRequest settingsAttendance();
    static RouteRequest settingsReceipt();
    static RouteRequest settingsStaffPermissions();
    static RouteRequest settingsData();
    static RouteRequest customerProfile(std::optional<Customer> customer);
    static RouteRequest newOrderItems(std::optional<Customer> customer = std::nullopt);
    // Keys "customer" (Customer), "items" (QList<OrderItem>); others are ignored.
    static RouteRequest newOrderReview(std::optional<RouteMap> map = std::nullopt);

private:
    template <typename T> static RouteRequest make(const QString &path, std::optional<T> extra) {
        return RouteRequest(path, extra ? std::any(std::move(*extra)) : std::any());
    }
};

// An extra as its route reads it: absent, of the route's type, or of another type
// (which the route refuses rather than convert).
template <typename T> struct ExtraRead {
    bool wrongType = false;
    std::optional<T> value;
};

template <typename T> ExtraRead<T> readExtra(const std::any *extra) {
    if (!extra || !extra->has_value()) return {};
    if (const T *value = std::any_cast<T>(extra)) return {false, *value};
    return {true, std::nullopt};
}

struct AttendanceHistoryArgs {
    QList<AttendanceLog> logs;
    QString title;
    bool live = false;
};

struct NewOrderReviewArgs {
    std::optional<Customer> customer;
    QList<OrderItem> items;
};

// The readers of the two map extras: nothing when the extra or one of its read keys has
// another type than the table says ("live" excepted: anything but true is not live).
std::optional<AttendanceHistoryArgs> readAttendanceHistory(const std::any &extra);
std::optional<NewOrderReviewArgs> readNewOrderReview(const std::any &extra);
// The sign-up record of routes 4 to 6; a fresh empty one when absent.
std::optional<SignupData> readSignupData(const std::any &extra);
// "/customerProfile": the given customer, or "Unknown" with empty id and phone.
std::optional<Customer> readProfileCustomer(const std::any &extra);

} // namespace corvela
