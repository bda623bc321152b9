/*
 * Checks that changes queued on a device reach a fake server completely and once each, whatever
 * goes wrong on the way. One fixed set of changes is queued, the log is drained, and the server's
 * records are compared with the device's repositories. A clean run first counts the requests this
 * takes; the sweep then repeats the day from a fresh client for each request position, with one
 * fault placed there. The amounts and identifiers in queueShopDay and those expected in
 * expectConverged belong together and must be changed together.
 */
#include "sync_fixture.h"

#include "core/formatters/formatters.h"
#include "fake_routes.h"

#include "features/branch/data/drift_branches_repository.h"
#include "features/orders/data/remote_orders_service.h"
#include "features/settings/data/appearance_repository.h"
#include "features/settings/data/drift_shop_profile_repository.h"
#include "features/staff/data/attendance_settings_repository.h"
#include "features/staff/data/drift_staff_repository.h"

#include <QSet>

using namespace corvela;
using namespace corvela::test;
using namespace std::chrono_literals;

namespace {

// What can befall a single request. After the first four the change has to get through on a later
// try; after refused it stays in the log as failed.
enum class Fault { serverError, closedBeforeRequest, answerLost, timeOut, refused };

const char *faultName(Fault fault) {
    switch (fault) {
    case Fault::serverError: return "500";
    case Fault::closedBeforeRequest: return "connection closed";
    case Fault::answerLost: return "answer lost";
    case Fault::timeOut: return "time-out";
    case Fault::refused: return "422";
    }
    return "";
}

// A set hides duplicates, so the callers that must notice a record stored twice also compare the
// sizes of the lists. A record without an id enters as an empty string and so spoils the
// comparison.
QSet<QString> idsOf(const Json &records) {
    QSet<QString> ids;
    for (const Json &record : records) ids.insert(QString::fromStdString(record.value("id", std::string())));
    return ids;
}

class ConvergenceTest : public SyncTest {
protected:
    // A morning at the counter: every kind of change the log carries.
    void queueShopDay() {
        Customer regular = customer(QStringLiteral("CUS-1"));
        AppData::customers().add(regular);
        // The edit is queued right behind the create, so the address must arrive on the server as
        // well as the name.
        regular.address = QStringLiteral("Osu, Accra");
        AppData::customers().update(regular);

        AppData::recordNewOrder(order(QStringLiteral("TR-1"), 60, QStringLiteral("CUS-1")));
        // Two separate payments, 10 and 15, make the 25 that expectConverged looks for on TR-1.
        AppData::orders().recordPayment(QStringLiteral("TR-1"), 10);
        AppData::orders().recordPayment(QStringLiteral("TR-1"), 15);
        // CUS-2 is never added by hand; this customer comes into being with the order alone.
        AppData::recordNewOrder(order(QStringLiteral("TR-2"), 30, QStringLiteral("CUS-2")));
        Order washing = *AppData::orders().byId(QStringLiteral("TR-2"));
        setOrderStatus(washing, OrderStatus::Washing);
        AppData::orders().update(washing);
        // Created and deleted before anything is sent: neither side may list TR-3 in the end, nor
        // may CUS-1 owe its 20.
        AppData::recordNewOrder(order(QStringLiteral("TR-3"), 20, QStringLiteral("CUS-1")));
        AppData::orders().deleteOrder(QStringLiteral("TR-3"));

        StaffMember member;
        member.id = QStringLiteral("ST-1");
        member.name = QStringLiteral("Kofi Boateng");
        member.phone = QStringLiteral("0209000111");
        StaffWriteOptions withPin;
        withPin.tempPin = QStringLiteral("2580");
        AppData::staff().add(member, withPin);
        Branch branch;
        branch.id = QStringLiteral("BR-1");
        branch.name = QStringLiteral("Osu");
        AppData::branches().add(branch);
        flush();
        AttendanceSettings settings;
        settings.shiftStart = QStringLiteral("08:00");
        settings.shiftEnd = QStringLiteral("17:00");
        runTask(AppData::attendanceSettings().save(settings));
        runTask(AppData::staff().clockIn(QStringLiteral("ST-1"), settings, QDateTime::currentDateTimeUtc()));
        // This preset is the one whose presetId the server must report as "sage".
        runTask(AppData::appearance().save(ShopAppearance::presets().at(3).second));
        ShopProfile profile;
        profile.shopName = QStringLiteral("Bright Laundry");
        profile.phone = QStringLiteral("0240000001");
        AppData::shop().save(profile);

        // The notice is put straight into the server's data, so that the read mark queued below
        // has something to mark.
        Json notice = Json::object();
        notice["id"] = "N-1";
        notice["title"] = "Order ready";
        notice["message"] = "TR-1 is ready.";
        shop().notifications.push_back(notice);
        const QString user = json::anyToText(owner.id);
        Json marks = Json::object();
        marks["userId"] = user.toStdString();
        marks["ids"] = Json::array({"N-1"});
        queueRaw(QStringLiteral("OP-READ"), QStringLiteral("notifications"), user, QStringLiteral("read"), marks);
        flush();
    }

    // Later rounds send again what a fault left pending. Failed rows count as settled, since
    // waiting does not help them. If something is still pending after eight rounds this returns
    // without a word, and expectConverged reports the rows left over.
    void drainUntilSettled() {
        for (int round = 0; round < 8; ++round) {
            drain();
            bool pending = false;
            for (const OpLogEntry &row : ops()) pending = pending || row.state == QLatin1String("pending");
            if (!pending) return;
        }
    }

    // The server's state equals the device's, record by record, every change once;
    // `refused` names the one record whose change the server refused on purpose.
    void expectConverged(const std::optional<OpLogEntry> &refused = std::nullopt) {
        // True for the one record whose change was refused, which may differ between the two
        // sides. A refused row without an identifier excuses its whole domain.
        const auto skip = [&](const char *domain, const QString &id) {
            return refused && refused->domain == QLatin1String(domain) &&
                   (!refused->publicId || *refused->publicId == id);
        };
        // Without a refusal the log must be empty, so the first row found ends the check. With
        // one, each row left must concern the refused record, which allows later changes of that
        // same record to wait behind it.
        for (const OpLogEntry &row : ops()) {
            ASSERT_TRUE(refused) << "left in the log: " << row.domain.toStdString() << " " << row.verb.toStdString();
            EXPECT_TRUE(skip(row.domain.toUtf8().constData(), row.publicId.value_or(QString())))
                << "only the refused record waits";
        }
        // An order missing from this table is looked up as -1, an amount that no order has paid,
        // so an unexpected order such as TR-3 fails the comparison.
        const QHash<QString, double> paid{{QStringLiteral("TR-1"), 25.0}, {QStringLiteral("TR-2"), 0.0}};
        QSet<QString> localOrders;
        for (const Order &local : AppData::orders().orders()) {
            if (skip("orders", local.id)) continue;
            localOrders.insert(local.id);
            const Json stored = serverRecord(shop().orders, local.id);
            ASSERT_TRUE(stored.is_object()) << local.id.toStdString();
            const Order server = RemoteOrdersService::orderFromBackend(stored);
            EXPECT_EQ(server.status, local.status) << local.id.toStdString();
            EXPECT_DOUBLE_EQ(server.amount, local.amount);
            EXPECT_EQ(server.customer->id, local.customer->id);
            EXPECT_EQ(server.items.size(), local.items.size());
            EXPECT_DOUBLE_EQ(server.amountPaid, paid.value(local.id, -1)) << "each payment once";
            EXPECT_DOUBLE_EQ(local.amountPaid, paid.value(local.id, -1));
        }
        QSet<QString> serverOrders = idsOf(shop().orders);
        // Walks over a copy because the loop removes from the set itself.
        for (const QString &id : QSet<QString>(serverOrders))
            if (skip("orders", id)) serverOrders.remove(id);
        EXPECT_EQ(localOrders, serverOrders);

        for (const Customer &c : AppData::customers().customers()) {
            if (skip("customers", c.id)) continue;
            const Json stored = serverRecord(shop().customers, c.id);
            ASSERT_TRUE(stored.is_object()) << c.id.toStdString();
            EXPECT_EQ(QString::fromStdString(stored.value("name", std::string())), c.name);
            // An absent address counts as JSON null on both sides, so a device without one matches
            // a server that has no such field.
            EXPECT_EQ(stored.value("address", Json()), c.address ? json::str(*c.address) : Json()) << c.id.toStdString();
        }
        // Identifiers were matched from the device's side only; the equal count rules out extra
        // customers on the server.
        EXPECT_EQ(shop().customers.size(), size_t(AppData::customers().customers().size()));
        // What each customer owes is the server's sum of their orders, on screen and stored,
        // however the answers fell: a change not yet answered (the delete) moved it here too.
        if (!refused) {
            // Worked out from the server's orders: CUS-1 owes 60 - 25 = 35 on TR-1, and CUS-2 owes
            // the full 30 of TR-2. After a refusal this part is left out, as the two sides may
            // then rightly differ.
            const routes::CustomerFigures figures(shop());
            for (const Customer &c : AppData::customers().customers()) {
                const std::optional<CustomerRow> row = runTask(AppData::db().customerByPublicId(c.id));
                ASSERT_TRUE(row) << c.id.toStdString();
                EXPECT_EQ(formatAmount(c.outstandingBalance.value_or(0)), formatAmount(figures.owedBy(c.id)))
                    << c.id.toStdString();
                // The database row is compared with the list in memory too, since a figure right
                // on screen could still be stale in storage.
                EXPECT_EQ(row->outstandingBalance, c.outstandingBalance) << c.id.toStdString();
            }
        }

        if (!skip("staff", QStringLiteral("ST-1"))) {
            QSet<QString> localStaff;
            for (const StaffMember &m : AppData::staff().members()) localStaff.insert(m.id);
            EXPECT_EQ(localStaff, idsOf(shop().staff));
            // The temporary PIN given with the new member must have led to a hash in the server's
            // record.
            EXPECT_TRUE(serverRecord(shop().staff, QStringLiteral("ST-1")).contains("pinHash"));
        }
        if (!skip("branches", QStringLiteral("BR-1"))) {
            EXPECT_FALSE(serverRecord(shop().branches, QStringLiteral("BR-1")).is_null());
        }
        for (const AttendanceLog &log : AppData::staff().attendance()) {
            if (!skip("attendance", log.id)) {
                EXPECT_EQ(serverRecord(shop().attendance, log.id).value("staffId", std::string()), "ST-1");
            }
        }
        // A refused clock-in leaves the server one record short, so the counts are compared only
        // when attendance was not what it refused.
        if (!refused || refused->domain != QLatin1String("attendance")) {
            EXPECT_EQ(shop().attendance.size(), size_t(AppData::staff().attendance().size()));
        }
        if (!skip("attendanceSettings", QStringLiteral("attendance_settings_v1"))) {
            EXPECT_EQ(shop().attendanceSettings["shiftStart"], "08:00");
        }
        if (!skip("appearance", QStringLiteral("shop_appearance_v1"))) {
            EXPECT_EQ(shop().appearance["presetId"], "sage");
        }
        if (!skip("shop", QString())) {
            EXPECT_EQ(shop().profile["shopName"], "Bright Laundry");
        }
        if (!skip("notifications", json::anyToText(owner.id))) {
            EXPECT_FALSE(shop().notifications[0].value("readAt", Json()).is_null());
        }
    }

    // Returns how many requests a day without faults takes, which sets the range of positions for
    // the sweep.
    int cleanRunRequests() {
        queueShopDay();
        drainUntilSettled();
        expectConverged();
        return int(server.requests().size());
    }

    void inject(Fault fault, int at) {
        Json refusal = Json::object();
        refusal["message"] = "Refused on purpose";
        switch (fault) {
        case Fault::serverError: server.failAt(at, 500); break;
        case Fault::closedBeforeRequest: server.closeAt(at); break;
        case Fault::answerLost: server.dropAnswerAt(at); break;
        case Fault::timeOut: server.holdAt(at); break;
        case Fault::refused: server.failAt(at, 422, refusal); break;
        }
    }

    // The fault at every position of the request stream; once it stops, the log drains
    // and the server holds every change exactly once.
    void faultAtEveryPosition(Fault fault) {
        // A held request ends through the client's time-out, and the sweep meets one at each
        // position, so the wait is kept short.
        receiveTimeout = 700ms;
        const int requests = cleanRunRequests();
        // With few or no requests the loop below would pass while testing next to nothing.
        ASSERT_GT(requests, 15);
        for (int at = 0; at < requests; ++at) {
            SCOPED_TRACE(std::string(faultName(fault)) + " at request " + std::to_string(at));
            // Each position starts from a new client, so nothing left by the previous fault can
            // mask or cause a failure here.
            closeClient();
            openClient();
            queueShopDay();
            // Positions count from here, which is why the same index finds the faulted request in
            // server.requests() further down.
            server.clearRequests();
            inject(fault, at);
            drainUntilSettled();
            std::optional<OpLogEntry> refused;
            if (fault == Fault::refused) {
                const std::vector<OpLogEntry> left = ops();
                // A refused create of a customer whom the next order brought to the server
                // under an identifier of its own leaves nothing to retry: the server's copy
                // takes its place, and the edits queued behind it follow.
                const QList<RecordedRequest> sent = server.requests();
                if (left.empty() && at < sent.size() && sent[at].method == QStringLiteral("POST") &&
                    sent[at].path == QStringLiteral("/api/v1/shop/customers")) {
                    expectConverged();
                    continue;
                }
                ASSERT_FALSE(left.empty());
                // The first row left is taken as the refused one; expectConverged then checks that
                // the others concern the same record.
                refused = left.front();
                EXPECT_EQ(refused->state, QStringLiteral("failed"));
                EXPECT_EQ(refused->lastError, std::optional(QStringLiteral("Refused on purpose")));
            }
            expectConverged(refused);
            // A failed ASSERT leaves only the helper it stands in, so the sweep has to look for it
            // and stop here.
            if (HasFatalFailure()) return;
        }
    }
};

TEST_F(ConvergenceTest, AShopDayDrainsToTheServerRecordByRecord) {
    cleanRunRequests();
    EXPECT_EQ(OpLogSync::lastError(), std::nullopt);
}

// An answer to a change sent ahead of a delete tells the customer as the server had them
// before the delete, and the delete's own answer tells nothing: what the customer owes stays
// as the delete moved it here, which is what the server then holds too.
TEST_F(ConvergenceTest, WhatACustomerOwesKeepsADeleteQueuedBehindAnAnsweredPayment) {
    // Both orders are settled on the server first, so the second drain carries just the payment
    // and the delete.
    AppData::recordNewOrder(order(QStringLiteral("TR-1"), 60, QStringLiteral("CUS-1")));
    AppData::recordNewOrder(order(QStringLiteral("TR-2"), 30, QStringLiteral("CUS-1")));
    drainUntilSettled();
    ASSERT_TRUE(ops().empty());
    const auto owed = [] { return AppData::customers().byId(QStringLiteral("CUS-1"))->outstandingBalance.value_or(0); };
    ASSERT_DOUBLE_EQ(owed(), 90);

    AppData::orders().recordPayment(QStringLiteral("TR-1"), 10);
    AppData::orders().deleteOrder(QStringLiteral("TR-2"));
    // 90 less the payment of 10 and the 30 of the deleted TR-2, already before anything is sent.
    EXPECT_DOUBLE_EQ(owed(), 50);
    drainUntilSettled();
    ASSERT_TRUE(ops().empty());
    const routes::CustomerFigures figures(shop());
    EXPECT_DOUBLE_EQ(figures.owedBy(QStringLiteral("CUS-1")), 50);
    EXPECT_DOUBLE_EQ(owed(), 50);
    // The stored row must hold the same 50, or a restart would bring an older figure back.
    const std::optional<CustomerRow> row = runTask(AppData::db().customerByPublicId(QStringLiteral("CUS-1")));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->outstandingBalance, std::optional<double>(50));
}

TEST_F(ConvergenceTest, ServerErrorAtEveryPosition) { faultAtEveryPosition(Fault::serverError); }
TEST_F(ConvergenceTest, ConnectionClosedAtEveryPosition) { faultAtEveryPosition(Fault::closedBeforeRequest); }
// The lost answer makes the device send a change again that the server has already made. Were it
// counted twice, TR-1 would show 35 or 40 paid instead of 25.
TEST_F(ConvergenceTest, AnswerLostAfterTheChangeAtEveryPosition) { faultAtEveryPosition(Fault::answerLost); }
TEST_F(ConvergenceTest, TimeOutAtEveryPosition) { faultAtEveryPosition(Fault::timeOut); }
TEST_F(ConvergenceTest, RefusalAtEveryPosition) { faultAtEveryPosition(Fault::refused); }

} // namespace
