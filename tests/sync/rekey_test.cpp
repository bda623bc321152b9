// The server gives a customer first named inside an order its own identifier while the
// user goes on working: whatever is saved under the identifier still shown lands on that
// customer. Each seed delays the database worker and the user's next step by its own
// amounts after the answer; what the user saved is checked after every step.

#include "scripted_customer_ids.h"
#include "sync_fixture.h"

#include "features/orders/models/order_status.h"

#include <functional>

using namespace corvela;
using namespace corvela::test;
using namespace std::chrono_literals;

namespace {

const QString kOrderPost = QStringLiteral("/api/v1/shop/orders/mobile");

class RekeyTest : public SyncTest {
protected:
    struct Session {
        const char *name;
        bool staff;
    };
    static constexpr Session kSessions[] = {{"owner", false}, {"staff", true}};

    // The session's facts, as a sign-in or a start-up sets them.
    static void signIn(const Session &session) {
        if (session.staff) AppData::setStaffSessionFacts(QStringLiteral("U-9"), QStringLiteral("manager"));
    }
    void openDevice(const Session &session) {
        closeClient();
        openClient();
        signIn(session);
    }

    // Each session on a fresh device, and in it each seed.
    void forEachSessionAndSeed(const std::function<void(const Session &, unsigned)> &step) {
        for (const Session &session : kSessions) {
            SCOPED_TRACE(session.name);
            openDevice(session);
            for (unsigned seed = 1; seed <= 12; ++seed) {
                SCOPED_TRACE(testing::Message() << "seed " << seed);
                step(session, seed);
            }
        }
    }

    // A customer this device knows and the server does not (its create was discarded),
    // and a first order for them queued.
    static Customer newCustomerWithOrder(unsigned seed, const QString &orderId) {
        Customer c = customer(QStringLiteral("CUS-L%1").arg(seed), QStringLiteral("Kofi %1").arg(seed));
        c.phone = QStringLiteral("02450%1").arg(seed, 5, 10, QLatin1Char('0'));
        AppData::customers().add(c, false);
        Order first = order(orderId);
        first.customer = c;
        AppData::recordNewOrder(first);
        flush();
        return c;
    }

    // Holds the order's create, drains, and answers it once the worker is delayed by the
    // seed's amount; the user's next step comes the seed's time after the answer.
    QCoro::Task<void> answerWhileTheUserWaits(std::mt19937 &rng) {
        server.holdNext(QStringLiteral("POST"), kOrderPost);
        auto running = OpLogSync::drainAll();
        EXPECT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
        delayWorker(rng(), 120ms);
        const auto stepAfter = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 150)(rng));
        server.releaseHeld();
        pause(stepAfter);
        return running;
    }

    static std::vector<CustomerRow> liveRowsWithPhone(const QString &phone) {
        return runTask(AppData::db().read([phone](DbConnection &c) {
            return c.selectRows<CustomerRow>(
                QStringLiteral("SELECT * FROM \"customers\" WHERE \"phone\" = ? AND \"deleted\" = 0"), {phone});
        }));
    }

    // One customer with that phone, listed and stored alike, with the name the user saved
    // last, and every order named is theirs in the table. Once the drain has ended the
    // list has heard of the new identifier: it and the orders listed name the customer
    // by the stored one.
    static void expectOneCustomer(const QString &phone, const QString &name, const QStringList &orderIds,
                                  const char *step, bool settled = true) {
        SCOPED_TRACE(step);
        flush();
        QList<Customer> listed;
        for (const Customer &c : AppData::customers().customers())
            if (c.phone == phone) listed << c;
        const std::vector<CustomerRow> stored = liveRowsWithPhone(phone);
        ASSERT_EQ(listed.size(), 1) << "customers listed with the phone";
        ASSERT_EQ(stored.size(), 1u) << "customers stored with the phone";
        EXPECT_EQ(stored[0].name, listed[0].name) << "the list and the database disagree";
        EXPECT_EQ(listed[0].name, name) << "the list lost what the user saved";
        EXPECT_EQ(stored[0].name, name) << "the database lost what the user saved";
        if (settled) EXPECT_EQ(stored[0].publicId.value_or(QString()), listed[0].id);
        for (const QString &id : orderIds) {
            if (settled) EXPECT_EQ(AppData::orders().byId(id)->customer->id, listed[0].id) << id.toStdString() << " as listed";
            EXPECT_EQ(runTask(AppData::db().orderByPublicId(id))->customerUuid, stored[0].uuid)
                << id.toStdString() << " as stored";
        }
    }

    // A second order saved from a form that still holds the customer under the old identifier.
    static void secondOrderFromOldForm(const Session &session, const Customer &inForm, const QString &first,
                                       const QString &second) {
        Order next = order(second, 25);
        next.customer = inForm;
        AppData::recordNewOrder(next);
        expectOneCustomer(inForm.phone, inForm.name, {first, second}, "a second order from an old form");
        if (!session.staff) EXPECT_EQ(AppData::customers().byPhone(inForm.phone)->totalOrders, 2);
    }

    // What the server holds once everything went out: one customer with that phone, named
    // by every order, under the identifier this device lists; and no order went out under
    // the old identifier after the first (a server without a phone match would have made
    // a second customer of it).
    void expectServerAgrees(const QString &phone, const std::optional<QString> &name, const QStringList &orderIds,
                            const QString &oldId) {
        EXPECT_TRUE(ops().empty());
        int sentUnderOld = 0;
        for (const RecordedRequest &r : server.requests())
            if (r.path.startsWith(kOrderPost) && r.json().is_object() && r.json().contains("customer") &&
                r.json()["customer"].value("id", std::string()) == oldId.toStdString())
                ++sentUnderOld;
        EXPECT_EQ(sentUnderOld, 1) << "orders sent under the old identifier";
        Json found = Json::array();
        for (const Json &c : shop().customers)
            if (c.value("phone", std::string()) == phone.toStdString()) found.push_back(c);
        ASSERT_EQ(found.size(), 1u) << "customers with the phone on the server";
        const QString id = QString::fromStdString(found[0].value("id", std::string()));
        EXPECT_EQ(AppData::customers().byPhone(phone)->id, id);
        if (name) EXPECT_EQ(found[0]["name"], name->toStdString());
        for (const QString &orderId : orderIds)
            EXPECT_EQ(serverRecord(shop().orders, orderId)["customer"]["id"], id.toStdString()) << orderId.toStdString();
    }
};

// An edit made from the list while it may still show the old identifier, and one saved
// later from a copy opened before the answer (a dialog or a sheet left open), are both
// kept, here and on the server, in a manager's session as in the owner's.
TEST_F(RekeyTest, EditsUnderTheOldIdentifierLandOnTheReKeyedCustomer) {
    forEachSessionAndSeed([&](const Session &, unsigned seed) {
        const QString orderId = QStringLiteral("RK-%1").arg(seed);
        const Customer opened = newCustomerWithOrder(seed, orderId);
        std::mt19937 rng(seed);
        auto running = answerWhileTheUserWaits(rng);

        Customer shown = *AppData::customers().byPhone(opened.phone);
        shown.name = QStringLiteral("Kofi %1 from the list").arg(seed);
        AppData::customers().update(shown);
        expectOneCustomer(opened.phone, shown.name, {orderId}, "edited from the list during the answer", false);
        runTask(std::move(running));
        setWorkerJobDelayForTesting({});
        expectOneCustomer(opened.phone, shown.name, {orderId}, "the drain ended");

        Customer late = opened;
        late.name = QStringLiteral("Kofi %1 from an old copy").arg(seed);
        late.address = QStringLiteral("Osu");
        AppData::customers().update(late);
        expectOneCustomer(opened.phone, late.name, {orderId}, "saved from a copy opened before the answer");
        drain();
        expectOneCustomer(opened.phone, late.name, {orderId}, "sent");
        expectServerAgrees(opened.phone, late.name, {orderId}, opened.id);
    });
}

// A status move and a payment of the order from a screen's copy made before the answer,
// and a second order from a new-order form opened before it, all name the one customer:
// no second customer here or on the server.
TEST_F(RekeyTest, OrdersUnderTheOldIdentifierKeepOneCustomer) {
    forEachSessionAndSeed([&](const Session &session, unsigned seed) {
        const QString first = QStringLiteral("RK-%1-A").arg(seed);
        const QString second = QStringLiteral("RK-%1-B").arg(seed);
        const Customer inForm = newCustomerWithOrder(seed, first);
        Order onScreen = *AppData::orders().byId(first);
        std::mt19937 rng(seed);
        auto running = answerWhileTheUserWaits(rng);

        setOrderStatus(onScreen, OrderStatus::Washing);
        AppData::orders().update(onScreen);
        expectOneCustomer(inForm.phone, inForm.name, {first}, "status moved during the answer", false);
        AppData::orders().recordPayment(first, 10);
        expectOneCustomer(inForm.phone, inForm.name, {first}, "paid during the answer", false);
        runTask(std::move(running));
        setWorkerJobDelayForTesting({});
        expectOneCustomer(inForm.phone, inForm.name, {first}, "the drain ended");

        secondOrderFromOldForm(session, inForm, first, second);
        drain();
        expectOneCustomer(inForm.phone, inForm.name, {first, second}, "sent");
        expectServerAgrees(inForm.phone, std::nullopt, {first, second}, inForm.id);
    });
}

// The app quits after the answer while a new-order form and a customer sheet opened
// before it stay as they were (a window restored, a draft kept): saved after the restart,
// they still land on the one re-keyed customer.
TEST_F(RekeyTest, FormsOpenedBeforeARestartKeepOneCustomer) {
    for (const Session &session : kSessions) {
        SCOPED_TRACE(session.name);
        openDevice(session);
        const QString first = QStringLiteral("RS-A");
        const QString second = QStringLiteral("RS-B");
        const Customer opened = newCustomerWithOrder(1, first);
        drain();
        ASSERT_NE(AppData::customers().byPhone(opened.phone)->id, opened.id) << "the server kept the identifier";

        runTask(AppData::shutdown());
        AppData::restartForTesting();
        runTask(AppData::init());
        signIn(session);
        expectOneCustomer(opened.phone, opened.name, {first}, "restarted");

        secondOrderFromOldForm(session, opened, first, second);

        Customer late = opened;
        late.name = QStringLiteral("Kofi from a sheet opened before");
        EXPECT_TRUE(AppData::customers().update(late));
        expectOneCustomer(opened.phone, late.name, {first, second}, "saved from a sheet opened before");
        drain();
        expectOneCustomer(opened.phone, late.name, {first, second}, "sent");
        expectServerAgrees(opened.phone, late.name, {first, second}, opened.id);
    }
}

// A new customer drawn the identifier that a re-keyed customer had (or that a listed one
// has) is not that customer: the identifier is drawn again, and the two stay apart here
// and on the server.
TEST_F(RekeyTest, ANewCustomerNeverTakesAKnownIdentifier) {
    for (const Session &session : kSessions) {
        SCOPED_TRACE(session.name);
        openDevice(session);
        const QString known = QStringLiteral("CUS-0000000A");
        ScriptedIds ids({known, known, QStringLiteral("CUS-0000000B")});
        auto newCustomerWithOrder = [](const QString &name, const QString &phone, const QString &orderId) {
            Customer c;
            c.id = runTask(AppData::customers().newCustomerId());
            c.name = name;
            c.phone = phone;
            Order o = order(orderId);
            o.customer = c;
            AppData::recordNewOrder(o);
            flush();
            return c;
        };
        const Customer first = newCustomerWithOrder(QStringLiteral("Kofi"), QStringLiteral("0245000001"), QStringLiteral("RT-A"));
        ASSERT_EQ(first.id.toStdString(), known.toStdString());
        drain();
        if (session.staff)
            ASSERT_NE(AppData::customers().byPhone(first.phone)->id, known) << "the server kept the identifier";

        const Customer second = newCustomerWithOrder(QStringLiteral("Esi"), QStringLiteral("0245000002"), QStringLiteral("RT-B"));
        EXPECT_EQ(second.id.toStdString(), "CUS-0000000B");
        expectOneCustomer(first.phone, first.name, {QStringLiteral("RT-A")}, "the first, after the second came");
        expectOneCustomer(second.phone, second.name, {QStringLiteral("RT-B")}, "the second");
        drain();
        expectOneCustomer(first.phone, first.name, {QStringLiteral("RT-A")}, "the first, sent");
        expectOneCustomer(second.phone, second.name, {QStringLiteral("RT-B")}, "the second, sent");
        expectServerAgrees(first.phone, first.name, {QStringLiteral("RT-A")}, first.id);
        expectServerAgrees(second.phone, second.name, {QStringLiteral("RT-B")}, second.id);
    }
}

} // namespace
