/*
 * Runs the analytics controller against the fake server and a local database, and checks which
 * figures it shows, caches and fetches. A refresh calls the drain, asks for its period's figures,
 * and takes the answer only if no order changed here meanwhile, nothing is left queued and the
 * period is still the chosen one. An accepted answer is stored under the period's key and its
 * orders go into the local list. Orders changed here later are laid over those figures until a
 * newer answer is accepted. Tests steer this with deliverOnDrain, held requests and injected
 * faults.
 */
#include "api_paths.h"
#include "remote_fixture.h"

#include "core/data/local_store.h"
#include "core/db/app_database.h"
#include "core/network/api_error.h"
#include "core/sync/op_log_sync.h"
#include "core/sync/op_log_sync_notifier.h"
#include "features/analytics/data/analytics_controller.h"
#include "features/orders/data/drift_orders_repository.h"

#include <QLocale>

using namespace corvela;
using namespace corvela::test;

namespace {

const QString kAnalytics = QStringLiteral("/api/v1/shop/analytics");

// A date in the current month, as orders are dated.
QString thisMonthDate() {
    // The C locale gives English month names on any machine, as in "Mar 2025, 10:05am". The month
    // is the machine's real one, not that of a clock fixed by a test.
    return QLocale::c().toString(QDate::currentDate(), QStringLiteral("MMM yyyy")) + QStringLiteral(", 10:05am");
}

// The owner signed in against the fake server, with the default database open and
// bound to the shop. The drain stands in for the sync engine: it sends nothing unless
// a test makes it deliver the queued operations.
class AnalyticsControllerTest : public RemoteTest {
protected:
    void SetUp() override {
        RemoteTest::SetUp();
        LocalStore::resetForTesting();
        runTask(LocalStore::init());
        openDatabase();
    }
    // Closes the database first, while the store and the base fixture it was opened on are still
    // up.
    void TearDown() override {
        closeDatabase();
        LocalStore::resetForTesting();
        RemoteTest::TearDown();
    }

    // Apart from SetUp so that a test can close and open again to act out a restart of the app.
    void openDatabase() {
        runTask(AppData::init());
        AppData::setCacheOwner(tenant);
    }
    // The flush comes before the close so that writes still waiting reach the database, where a
    // reopened one can find them. With no database, or one already closed, only the reset is done.
    void closeDatabase() {
        if (AppData::hasDatabase() && !AppData::db().isClosed()) {
            runTask(AppData::flush());
            runTask(AppData::db().close());
        }
        AppData::resetForTesting();
    }

    // The drain reads deliverOnDrain each time it runs, not when the controller is made, so a test
    // can switch delivery on between two refreshes. It also holds this fixture, which therefore
    // has to outlive the controller.
    std::unique_ptr<AnalyticsController> controller(AnalyticsPeriod period = AnalyticsPeriod::allTime,
                                                    std::chrono::milliseconds debounce = std::chrono::milliseconds(20)) {
        AnalyticsController::Options o;
        o.client = client();
        o.debounce = debounce;
        o.drain = [this]() -> QCoro::Task<void> { return drain(deliverOnDrain); };
        return std::make_unique<AnalyticsController>(period, std::move(o));
    }

    // Delivers every queued order operation to the server, as the sync engine would.
    static QCoro::Task<void> drain(bool deliver) {
        if (!deliver) co_return;
        auto reading = AppData::db().pendingOps();
        const std::vector<OpLogEntry> ops = co_await reading;
        // Delivery here is only the removal from the log, whatever kind the operation is. Nothing
        // reaches the fake server, so a test that needs the server to have the change writes it
        // there itself.
        for (const OpLogEntry &op : ops) {
            auto deleting = AppData::db().deleteOp(op.opId);
            co_await deleting;
        }
    }

    // An order on the server, in the client's own form.
    void serverOrder(const Order &o) { shop().orders.push_back(o.toJson()); }
    // Overwrites the stored order with the same id; an id the server does not hold changes
    // nothing.
    void replaceServerOrder(const Order &o) {
        for (Json &stored : shop().orders)
            if (stored["id"] == o.id.toStdString()) stored = o.toJson();
    }

    // Delivered, because only then does an amount count as revenue: with this at 100 and a plain
    // order of 40, the revenue is 100 and the volume 2. The default date in March 2025 keeps the
    // order out of the current month's figures.
    static Order delivered(const QString &id, double amount, const QString &date = QStringLiteral("Mar 2025, 14:05pm")) {
        Order o = order(id, amount);
        o.date = date;
        setOrderStatus(o, OrderStatus::Delivered);
        return o;
    }

    // No test here clears the request log, so the expected counts add up over the whole test.
    int fetches() const { return int(server.requestsTo(kGet, kAnalytics).size()); }
    // Reads the database and not the controller, so it shows what was really stored; empty when
    // the key has no entry.
    std::optional<QString> cached(const QString &key) { return runTask(AppData::db().stateValue(key)); }

    bool deliverOnDrain = false;
};

// Keeps the order of the list, so comparing the result checks the sorting too.
QStringList ids(const QList<Order> &orders) {
    QStringList out;
    for (const Order &o : orders) out << o.id;
    return out;
}

} // namespace

// The all-time key ignores the date. The month's key takes the year and the month without a
// leading zero and drops the day, so 31 March 2025 gives 2025_3 and one entry serves the whole
// month.
TEST_F(AnalyticsControllerTest, CacheKeys) {
    EXPECT_EQ(AnalyticsController::cacheKey(AnalyticsPeriod::allTime, QDate(2025, 3, 9)),
              QStringLiteral("analytics_v1_allTime"));
    EXPECT_EQ(AnalyticsController::cacheKey(AnalyticsPeriod::thisMonth, QDate(2025, 3, 31)),
              QStringLiteral("analytics_v1_thisMonth_2025_3"));
    EXPECT_EQ(AnalyticsController::cacheKey(AnalyticsPeriod::thisMonth, QDate(2025, 12, 1)),
              QStringLiteral("analytics_v1_thisMonth_2025_12"));
}

TEST_F(AnalyticsControllerTest, AnAcceptedAnswerIsShownWrittenLocallyAndSurvivesARestart) {
    serverOrder(delivered(QStringLiteral("TR-SRV00001"), 100));
    serverOrder(order(QStringLiteral("TR-SRV00002"), 40));
    auto c = controller();
    runTask(c->refresh());
    ASSERT_TRUE(c->snapshot());
    EXPECT_EQ(c->snapshot()->summary.totalRevenue, 100);
    EXPECT_EQ(c->snapshot()->summary.orderVolume, 2);
    EXPECT_FALSE(c->loading());
    EXPECT_FALSE(c->error());
    EXPECT_FALSE(c->hasLocalChanges());
    EXPECT_EQ(c->pendingCount(), 0);
    // The server's recent orders reach the local list without queueing anything.
    EXPECT_TRUE(AppData::orders().byId(QStringLiteral("TR-SRV00001")));
    EXPECT_TRUE(AppData::orders().byId(QStringLiteral("TR-SRV00002")));
    EXPECT_TRUE(runTask(AppData::db().pendingOps()).empty());
    const Json entry = json::parseObjectText(*cached(QStringLiteral("analytics_v1_allTime")), QStringLiteral("entry"));
    EXPECT_EQ(entry["totalRevenue"], 100);
    // Next to the server's figures the entry keeps orders, keyed by their id.
    EXPECT_TRUE(entry["_localOrders"].contains("TR-SRV00001"));

    // The refresh it caused finds the orders equal and writes nothing.
    const int revision = AppData::revision();
    runTask(c->refresh());
    // A write-back that wrote equal orders again would raise the revision, and as a change leads
    // to another refresh, the two could keep each other going.
    EXPECT_EQ(AppData::revision(), revision);

    // A restart without the server: the cached figures, and the failure's message.
    c.reset();
    // The controller is gone before its database closes, so the figures the next one shows come
    // from the stored entry and not from memory.
    closeDatabase();
    openDatabase();
    server.failNext(kGet, kAnalytics, 500);
    c = controller();
    runTask(c->refresh());
    ASSERT_TRUE(c->snapshot());
    EXPECT_EQ(c->snapshot()->summary.totalRevenue, 100);
    EXPECT_EQ(c->error(), QStringLiteral("Could not update dashboard. Tap retry."));
    EXPECT_FALSE(c->loading());
}

TEST_F(AnalyticsControllerTest, FailuresKeepTheFiguresAndSayWhy) {
    serverOrder(delivered(QStringLiteral("TR-SRV00001"), 100));
    auto c = controller();
    runTask(c->refresh());
    ASSERT_TRUE(c->snapshot());

    struct Case {
        const char *name;
        std::function<void()> fault;
        QString message;
    };
    // The closed connection is set for every request, so a repeated one fails as well. The bad
    // payload is valid JSON with status 200 but lacks the other figures, and its 5 must not
    // replace the 100. The sign-out comes last because it would make the cases after it fail for
    // lack of a token.
    const Case cases[] = {
        {"closed", [&] { server.closeNext(kGet, kAnalytics, FakeShopServer::kAlways); },
         QStringLiteral("Offline \u2014 showing saved data")},
        {"server error", [&] { server.failNext(kGet, kAnalytics, 503); },
         QStringLiteral("Could not update dashboard. Tap retry.")},
        {"bad payload", [&] { server.respondNext(kGet, kAnalytics, 200, R"({"data": {"totalRevenue": 5}})"); },
         QStringLiteral("Could not update dashboard. Tap retry.")},
        {"no sign-in", [&] { runTask(AuthTokenStore().clear()); },
         QStringLiteral("Sign in online to update dashboard totals.")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        k.fault();
        runTask(c->refresh());
        EXPECT_EQ(c->error(), k.message);
        EXPECT_FALSE(c->loading());
        ASSERT_TRUE(c->snapshot());
        EXPECT_EQ(c->snapshot()->summary.totalRevenue, 100);
        // The closed connection would otherwise go on into the next case. This does not bring back
        // the token, which is why the owner signs in again after the loop.
        server.clearFaults();
    }
    // The next good answer clears the message.
    signInOwner();
    runTask(c->refresh());
    EXPECT_FALSE(c->error());
}

TEST_F(AnalyticsControllerTest, QueuedChangesKeepTheCachedFiguresWithTheirOverlay) {
    const Order ready = [] {
        Order o = order(QStringLiteral("TR-SRV00001"), 80);
        setOrderStatus(o, OrderStatus::Ready);
        return o;
    }();
    serverOrder(ready);
    auto c = controller();
    runTask(c->refresh());
    // An order that is only Ready adds nothing to the revenue, so the 80 seen later can only come
    // from its delivery.
    ASSERT_EQ(c->snapshot()->summary.totalRevenue, 0);

    // Delivered offline: the figures move at once.
    Order done = ready;
    setOrderStatus(done, OrderStatus::Delivered);
    AppData::orders().update(done);
    EXPECT_TRUE(c->hasLocalChanges());
    // No refresh has run since the change: the overlay alone takes revenue from 0 to 80 and moves
    // the order from Ready to Delivered.
    EXPECT_EQ(c->snapshot()->summary.totalRevenue, 80);
    EXPECT_EQ(c->snapshot()->statusCounts.at(OrderStatus::Delivered), 1);
    EXPECT_EQ(c->snapshot()->statusCounts.at(OrderStatus::Ready), 0);

    // The drain sends nothing: the answer is dropped silently.
    runTask(AppData::flush());
    // Taken after the flush, so the update is already in the log and the entry can be compared
    // with what the next refresh leaves.
    const QString before = *cached(QStringLiteral("analytics_v1_allTime"));
    runTask(c->refresh());
    // The request goes out although a change is queued. Its answer still has the order as Ready,
    // and taking it would put the revenue back to 0.
    EXPECT_EQ(fetches(), 2);
    EXPECT_FALSE(c->error());
    EXPECT_EQ(c->pendingCount(), 1);
    EXPECT_EQ(*cached(QStringLiteral("analytics_v1_allTime")), before);
    EXPECT_EQ(c->snapshot()->summary.totalRevenue, 80);

    // Sent, and the server has it: the server's figures, with nothing laid over.
    deliverOnDrain = true;
    replaceServerOrder(done);
    runTask(c->refresh());
    EXPECT_FALSE(c->hasLocalChanges());
    EXPECT_EQ(c->pendingCount(), 0);
    // 80 and not 160: the server's figures now include the delivery, so the overlay must no longer
    // add it.
    EXPECT_EQ(c->snapshot()->summary.totalRevenue, 80);
    EXPECT_EQ(c->snapshot()->summary.orderVolume, 1);
    EXPECT_NE(*cached(QStringLiteral("analytics_v1_allTime")), before);
}

TEST_F(AnalyticsControllerTest, ALocalChangeDuringTheRequestDropsTheAnswer) {
    serverOrder(delivered(QStringLiteral("TR-SRV00001"), 100));
    auto c = controller();
    runTask(c->refresh());
    // Makes the next answer differ from the first, 150 against 100, so that taking it would show.
    shop().orders.push_back(delivered(QStringLiteral("TR-SRV00002"), 50).toJson());

    deliverOnDrain = true;
    server.holdNext(kGet, kAnalytics);
    bool finished = false;
    // The controller and the flag are passed as parameters, which live in the coroutine's frame.
    // Captures would belong to the lambda, a temporary that is gone after this statement while the
    // coroutine is still waiting for the held answer.
    auto running = [](AnalyticsController *ctl, bool &flag) -> QCoro::Task<void> {
        co_await ctl->refresh();
        flag = true;
    }(c.get(), finished);
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    EXPECT_TRUE(c->loading());
    // Changed while the answer is on its way; the engine sends it before the next read.
    Order mine = *AppData::orders().byId(QStringLiteral("TR-SRV00001"));
    // A note moves no figure, yet any change to an order during the request is enough to drop the
    // answer.
    mine.notes = QStringLiteral("Extra starch");
    AppData::orders().update(mine);
    runTask(AppData::flush());
    // Empties the queue before the answer arrives, so the log no longer shows that anything
    // changed; the controller must have noticed the change itself.
    runTask(drain(true));
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_EQ(c->snapshot()->summary.totalRevenue, 100); // the answer with 150 was not taken
    // Still true with nothing queued, because the figures underneath are those of the first
    // answer, from before the change.
    EXPECT_TRUE(c->hasLocalChanges());
    EXPECT_FALSE(c->error());
}

TEST_F(AnalyticsControllerTest, NewAndDeletedLocalOrdersInRecentOrders) {
    serverOrder(delivered(QStringLiteral("TR-SRV00001"), 100));
    serverOrder(order(QStringLiteral("TR-SRV00002"), 40));
    auto c = controller();
    runTask(c->refresh());
    EXPECT_EQ(ids(c->recentOrders()), (QStringList{QStringLiteral("TR-SRV00001"), QStringLiteral("TR-SRV00002")}));

    // A new order not yet sent: counted and listed first, also after a refresh.
    AppData::recordNewOrder(delivered(QStringLiteral("TR-NEW00001"), 30));
    AppData::orders().deleteOrder(QStringLiteral("TR-SRV00002"));
    runTask(AppData::flush());
    runTask(c->refresh());
    // A lower bound: what matters is that both changes are still queued, not how many operations
    // they make.
    EXPECT_GE(c->pendingCount(), 2);
    EXPECT_EQ(ids(c->recentOrders()), (QStringList{QStringLiteral("TR-NEW00001"), QStringLiteral("TR-SRV00001")}));
    const DashboardSnapshot s = *c->snapshot();
    // 100 from the server and 30 from the new order. The deleted order of 40 was never delivered,
    // so removing it takes nothing off.
    EXPECT_EQ(s.summary.totalRevenue, 130);
    EXPECT_EQ(s.summary.orderVolume, 2); // one new, one deleted
}

// The figures follow each change of a laid-over order as it comes (the same order twice
// in a turn, a new one, a removal, the server's copy of a changed one) and end where
// laying all of them over the server's figures at once ends.
TEST_F(AnalyticsControllerTest, TheOverlayKeptFromEachChangeEndsAsAWholeRecount) {
    serverOrder(delivered(QStringLiteral("TR-SRV00001"), 100));
    serverOrder(order(QStringLiteral("TR-SRV00002"), 40));
    serverOrder(order(QStringLiteral("TR-SRV00003"), 25));
    auto c = controller();
    runTask(c->refresh());
    // The figures with nothing laid over them: revenue 100 from the one delivered order of three.
    const DashboardSnapshot base = *c->snapshot();
    // The orders as they were when the base figures were accepted. The recount at the end needs
    // them to take each order's old share out before adding its new one.
    QHash<QString, Order> before;
    for (const Order &o : appdata::orders()) before.insert(o.id, o);

    Order two = *AppData::orders().byId(QStringLiteral("TR-SRV00002"));
    setOrderStatus(two, OrderStatus::Delivered);
    AppData::orders().update(two);
    EXPECT_EQ(c->snapshot()->summary.totalRevenue, 140) << "at once, before the turn's notice";
    // Lets the notice of this turn's changes arrive; the changes between two such calls belong to
    // one turn.
    QCoreApplication::processEvents();
    setOrderStatus(two, OrderStatus::Ready);
    AppData::orders().update(two);
    AppData::recordNewOrder(delivered(QStringLiteral("TR-NEW00001"), 30));
    AppData::orders().deleteOrder(QStringLiteral("TR-SRV00001"));
    QCoreApplication::processEvents();
    Order three = *AppData::orders().byId(QStringLiteral("TR-SRV00003"));
    three.amount = 60;
    setOrderStatus(three, OrderStatus::Delivered);
    AppData::orders().update(three);
    Order fromServer = two;
    setOrderStatus(fromServer, OrderStatus::Delivered);
    fromServer.amount = 45;
    // Stands for a copy from the server: it is not queued, but it still differs from the order the
    // base figures counted and so belongs in the overlay.
    AppData::orders().update(fromServer, false);
    QCoreApplication::processEvents();

    QHash<QString, Order> after;
    for (const Order &o : appdata::orders()) after.insert(o.id, o);
    // Names each order that differs, including the deleted one, found only in before, and the new
    // one, found only in after.
    const QSet<QString> changed{QStringLiteral("TR-SRV00001"), QStringLiteral("TR-SRV00002"),
                                QStringLiteral("TR-SRV00003"), QStringLiteral("TR-NEW00001")};
    const DashboardSnapshot whole = base.withLocalOrders(before, after, changed, AnalyticsPeriod::allTime);
    // The steps add up as 100, 140 with the second order delivered, 100 with it Ready again, 130
    // with the new order, 30 without the deleted one, 90 with the third at 60, and 135 with the
    // second back as delivered at 45.
    EXPECT_EQ(c->snapshot()->summary.totalRevenue, 135);
    // Compares the whole snapshots, so a status count or list that drifted in the step-by-step
    // upkeep fails too, even with the revenue right.
    EXPECT_TRUE(*c->snapshot() == whole);
    EXPECT_EQ(ids(c->recentOrders()).first(), QStringLiteral("TR-NEW00001"));
}

TEST_F(AnalyticsControllerTest, AStaleAnswerAfterAPeriodChangeIsDropped) {
    serverOrder(delivered(QStringLiteral("TR-OLD00001"), 100, QStringLiteral("Mar 2025, 14:05pm")));
    serverOrder(delivered(QStringLiteral("TR-NOW00001"), 25, thisMonthDate()));
    auto c = controller(AnalyticsPeriod::allTime);
    server.holdNext(kGet, kAnalytics);
    auto stale = c->refresh();
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));

    // Only one request is held, so this period's own fetch runs to its end while the all-time one
    // still waits.
    runTask(c->selectPeriod(AnalyticsPeriod::thisMonth));
    EXPECT_EQ(c->period(), AnalyticsPeriod::thisMonth);
    EXPECT_EQ(c->snapshot()->summary.totalRevenue, 25);
    server.releaseHeld();
    runTask(std::move(stale));
    // The late all-time answer counts both orders, 125, and must not replace the month's 25.
    EXPECT_EQ(c->snapshot()->summary.totalRevenue, 25);
    EXPECT_FALSE(c->loading());
    // The dropped answer is not stored under its own period's key either.
    EXPECT_FALSE(cached(QStringLiteral("analytics_v1_allTime")));
    EXPECT_TRUE(cached(AnalyticsController::cacheKey(AnalyticsPeriod::thisMonth, QDate::currentDate())));
    const auto periods = server.requestsTo(kGet, kAnalytics);
    ASSERT_EQ(periods.size(), 2);
    EXPECT_EQ(periods[0].queryValue(QStringLiteral("period")), QStringLiteral("allTime"));
    EXPECT_EQ(periods[1].queryValue(QStringLiteral("period")), QStringLiteral("thisMonth"));
}

TEST_F(AnalyticsControllerTest, RequestsDuringARefreshLeadToExactlyOneMore) {
    serverOrder(delivered(QStringLiteral("TR-SRV00001"), 100));
    auto c = controller();
    server.holdNext(kGet, kAnalytics);
    auto first = c->refresh();
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    // These three start while the first is held and together ask for one more refresh, so the
    // total is 2 fetches and not 4.
    auto second = c->refresh();
    auto third = c->refresh();
    auto fourth = c->refresh();
    server.releaseHeld();
    // The joined calls end with the refresh they joined.
    runTask(std::move(fourth));
    runTask(std::move(first));
    runTask(std::move(second));
    runTask(std::move(third));
    // The follow-up belongs to none of the four tasks, so it has to be waited for through the
    // request count and the loading state.
    ASSERT_TRUE(waitUntil([&] { return fetches() == 2 && !c->loading(); }));
    EXPECT_EQ(fetches(), 2);
    // Watches for 300 ms, far longer than the 20 ms debounce, so a further refresh would have time
    // to show.
    EXPECT_FALSE(waitUntil([&] { return fetches() > 2; }, std::chrono::milliseconds(300)));
}

TEST_F(AnalyticsControllerTest, StartRefreshesAndBurstsOfChangesAreDebounced) {
    serverOrder(delivered(QStringLiteral("TR-SRV00001"), 100));
    // Long enough that the write-back's changes fall into one quiet period.
    auto c = controller(AnalyticsPeriod::allTime, std::chrono::milliseconds(250));
    int notified = 0;
    QObject::connect(c.get(), &AnalyticsController::changed, [&] { ++notified; });
    c->start();
    // The first answer, then one more for the change its write-back made.
    ASSERT_TRUE(waitUntil([&] { return fetches() == 2 && !c->loading(); }));
    // Read only once the start has settled, so the notices counted from here come from the three
    // calls below.
    const int seen = notified;
    emit OpLogSync::notifier()->completedRevisionChanged(1);
    emit OpLogSync::notifier()->completedRevisionChanged(2);
    c->didChangeAppLifecycleState(Qt::ApplicationActive);
    EXPECT_EQ(notified, seen + 3); // screens recompute at once
    // Two finished sync rounds and a return to the foreground fall into one quiet period of 250 ms
    // and cost a single fetch, the third.
    ASSERT_TRUE(waitUntil([&] { return fetches() == 3 && !c->loading(); }));
    EXPECT_FALSE(waitUntil([&] { return fetches() > 3; }, std::chrono::milliseconds(300)));

    // Disposed: nothing more.
    c->dispose();
    emit OpLogSync::notifier()->completedRevisionChanged(3);
    // A refresh asked for after disposal must still finish, or this would not return, but it sends
    // no request.
    runTask(c->refresh());
    EXPECT_FALSE(waitUntil([&] { return fetches() > 3; }, std::chrono::milliseconds(200)));
}

TEST_F(AnalyticsControllerTest, ANewMonthDoesNotUseTheLastMonthsEntry) {
    serverOrder(delivered(QStringLiteral("TR-SRV00001"), 100, thisMonthDate()));
    auto c = controller(AnalyticsPeriod::thisMonth);
    {
        const QDate today = QDate::currentDate();
        const QDate lastMonth = today.addMonths(-1);
        // The 28th exists in every month, so the date is valid whichever month comes before. The
        // year is taken from lastMonth as well, since in January that is December of the year
        // before. The block ends this clock before the second one is set.
        ScopedFixedClock clock(QDateTime(QDate(lastMonth.year(), lastMonth.month(), 28), QTime(12, 0)));
        runTask(c->refresh());
        EXPECT_TRUE(cached(AnalyticsController::cacheKey(AnalyticsPeriod::thisMonth, lastMonth)));
    }
    // A new controller, so last month's figures could only come back through the stored entry.
    c = controller(AnalyticsPeriod::thisMonth);
    server.failNext(kGet, kAnalytics, 500);
    const QDate today = QDate::currentDate();
    // Five minutes into the first day of the month, when last month's entry is at its most recent
    // but already has another key.
    ScopedFixedClock clock(QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 5)));
    runTask(c->refresh());
    // No figures at all, rather than last month's shown as this month's.
    EXPECT_FALSE(c->snapshot());
    EXPECT_EQ(c->error(), QStringLiteral("Could not update dashboard. Tap retry."));
}
