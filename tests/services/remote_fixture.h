#pragma once

// A signed-in owner against the fake server, with small builders of the records that
// the remote-service tests send and seed.

#include "server_fixture.h"

#include "features/branch/models/branch.h"
#include "features/orders/models/order.h"
#include "features/staff/models/attendance_log.h"
#include "features/staff/models/staff_member.h"

namespace corvela::test {

class RemoteTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        signInOwner();
    }

    FakeShop &shop() { return *server.shop(tenant); }

    static Customer customer(const QString &id, const QString &name = QStringLiteral("Ama Mensah")) {
        Customer c;
        c.id = id;
        c.name = name;
        c.phone = QStringLiteral("0244000111");
        c.tier = QStringLiteral("Gold");
        c.totalOrders = 2;
        return c;
    }

    // The customer as the server keeps them: its figures come from the shop's orders,
    // whatever a body said; the last order's month is that of order() unless given.
    static Customer asKept(Customer c, double owed, int orders,
                           std::optional<QString> lastOrder = QStringLiteral("Mar 2025")) {
        c.outstandingBalance = owed;
        c.totalOrders = orders;
        c.lastOrderDate = orders > 0 ? lastOrder : std::nullopt;
        return c;
    }

    static Order order(const QString &id, double amount = 40) {
        Order o;
        o.id = id;
        o.customer = customer(QStringLiteral("CUS-00000001"));
        o.date = QStringLiteral("Mar 2025, 14:05pm");
        o.status = OrderStatus::Washing;
        o.amount = amount;
        o.progress = 45;
        OrderItem item;
        item.name = QStringLiteral("Shirt");
        item.price = amount;
        o.items << item;
        o.notes = QStringLiteral("No starch");
        return o;
    }

    static StaffMember member(const QString &id, const QString &name = QStringLiteral("Kofi Boateng")) {
        StaffMember m;
        m.id = id;
        m.name = name;
        m.role = StaffRole::manager;
        m.phone = QStringLiteral("0209000111");
        m.shiftReliability = 90;
        return m;
    }

    static Branch branch(const QString &id, const QString &name = QStringLiteral("Osu")) {
        Branch b;
        b.id = id;
        b.name = name;
        b.address = QStringLiteral("Oxford Street");
        b.capacity = 12;
        return b;
    }

    static AttendanceLog record(const QString &id, const QString &staffId) {
        AttendanceLog r;
        r.id = id;
        r.staffId = staffId;
        r.staffName = QStringLiteral("Kofi Boateng");
        r.clockInAt = QDateTime::fromSecsSinceEpoch(1741000000, Qt::UTC);
        r.checkIn = QStringLiteral("8:00 AM");
        return r;
    }

    static Json notice(const QString &id) {
        Json n = Json::object();
        n["id"] = id.toStdString();
        n["title"] = "Order ready";
        n["message"] = "Order TR-1 is ready.";
        n["category"] = "order";
        return n;
    }

    // Seeds `count` records made by `make(i)` into a list of the shop.
    template <typename Make>
    static void seed(Json &list, int count, Make make) {
        for (int i = 0; i < count; ++i) list.push_back(make(i));
    }
};

// The error a task throws, whatever its type; fails the test when it throws nothing.
template <typename Error, typename T>
std::optional<Error> errorOf(QCoro::Task<T> task) {
    try {
        runTask(std::move(task));
    } catch (const Error &e) {
        return e;
    }
    ADD_FAILURE() << "expected an error";
    return std::nullopt;
}

} // namespace corvela::test
