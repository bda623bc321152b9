/*
 * Tests when the sync engine drains its queue, waits, pauses and stops, against the fake shop
 * server. Each test queues orders through AppData, flushes them to the database and then drains,
 * either by starting the engine or by an explicit drain. Holding or failing the order POST fixes
 * the moment at which a write, stop, pause or cancel lands inside a drain. The outcome is read
 * from the armed delay, the rows left queued and the requests the server recorded. The engine and
 * AppData are global, so each test relies on the fixture's reset and on flushing before it drains.
 */
#include "sync_fixture.h"

#include "core/sync/sync_quit.h"

#include <QCoro/QCoroSignal>

using namespace corvela;
using namespace corvela::test;
using namespace std::chrono_literals;

namespace {

const QString kCreate = QStringLiteral("/api/v1/shop/orders/mobile");

// Opens once; actions wait for it.
class Latch : public QObject {
    Q_OBJECT
public:
    // Set before the signal goes out, so a waiter that arrives after the release sees it and does
    // not wait for a signal already sent.
    bool open = false;
    void release() {
        open = true;
        emit opened();
    }
signals:
    void opened();
};

// The count rises only once the latch is open, so it tells whether a paused action ran to its end.
// The latch and the counter are held by pointer and must outlive the task.
QCoro::Task<void> waitFor(Latch *latch, int *ran) {
    if (!latch->open) co_await qCoro(latch, &Latch::opened);
    ++*ran;
}

class SchedulingTest : public SyncTest {
protected:
    void SetUp() override {
        SyncTest::SetUp();
        // Must follow the base SetUp, which sets timings of its own. 5 ms is the short delay
        // before a requested drain, 30 s the first back-off wait and 900 s its ceiling. The long
        // two are asserted as armed values and not waited out.
        OpLogSync::setTimings({5ms, 30s, 900s});
    }
    // Counts the drains that sent something.
    int drainsStarted = 0;
    // Call it before the engine starts, or the first drain goes uncounted. Only the change to
    // syncing adds one; the change back adds nothing.
    void countDrains() {
        QObject::connect(OpLogSync::notifier(), &OpLogSyncNotifier::isSyncingChanged, &context,
                         [this](bool on) { drainsStarted += on ? 1 : 0; });
    }
    // Receiver of the connection above: its destruction with the fixture disconnects the lambda,
    // which captures this.
    QObject context;
};

TEST_F(SchedulingTest, BackOffDoublesToFifteenMinutesAndASuccessResetsIt) {
    AppData::recordNewOrder(order(QStringLiteral("TR-1")));
    flush();
    server.failNext(QStringLiteral("POST"), kCreate, 500, Json::object(), FakeShopServer::kAlways);
    OpLogSync::start();
    ASSERT_TRUE(waitUntil([] { return OpLogSync::isBackingOff(); }));
    // The first wait comes from the engine's own drain, the other six from explicit drains, which
    // run even while backing off. 30 s doubles to 480 s; the next doubling would give 960 s and is
    // cut to 900 s, where it stays. That makes seven attempts in all.
    QList<qint64> waits{OpLogSync::armedDelay().value_or(0ms).count()};
    for (int i = 0; i < 6; ++i) {
        drain();
        waits << OpLogSync::armedDelay().value_or(0ms).count();
    }
    EXPECT_EQ(waits, (QList<qint64>{30000, 60000, 120000, 240000, 480000, 900000, 900000}));
    EXPECT_EQ(ops().front().state, QStringLiteral("pending"));
    EXPECT_EQ(ops().front().attempts, 7);

    // While backing off, neither a request nor a local write starts a drain.
    OpLogSync::requestDrain();
    // The payment queues behind the order that keeps failing, and gives the drain after the faults
    // are cleared a second request to make.
    AppData::orders().recordPayment(QStringLiteral("TR-1"), 5);
    flush();
    QCoreApplication::processEvents();
    EXPECT_EQ(OpLogSync::armedDelay(), std::optional(900000ms));

    // One success resets the next wait to 30 s.
    server.clearFaults();
    // In the next drain the order succeeds and then the payment fails, so a wait of 30 s instead
    // of 900 s shows that the success in between reset the back-off.
    server.failNext(QStringLiteral("POST"), QStringLiteral("/api/v1/shop/orders/TR-1/payments"), 503);
    drain();
    EXPECT_EQ(OpLogSync::armedDelay(), std::optional(30000ms));
    drain();
    EXPECT_TRUE(ops().empty());
    EXPECT_FALSE(OpLogSync::isBackingOff());
    EXPECT_EQ(OpLogSync::armedDelay(), std::optional(30000ms)) << "the idle re-drain";
}

TEST_F(SchedulingTest, GoingOnlineEndsTheBackOffWait) {
    AppData::recordNewOrder(order(QStringLiteral("TR-2")));
    flush();
    // Fails one request only, so the drain that going online brings forward can empty the queue.
    server.failNext(QStringLiteral("POST"), kCreate, 500);
    OpLogSync::start();
    ASSERT_TRUE(waitUntil([] { return OpLogSync::isBackingOff(); }));
    monitor.send({ConnectionKind::none});
    EXPECT_TRUE(OpLogSync::isBackingOff()) << "going offline changes nothing";
    monitor.send({ConnectionKind::wifi});
    EXPECT_FALSE(OpLogSync::isBackingOff());
    // The 30 s wait has given way to the short delay. The queue then empties from that timer, with
    // no explicit drain.
    EXPECT_EQ(OpLogSync::armedDelay(), std::optional(5ms));
    ASSERT_TRUE(waitUntil([] { return runTask(AppData::db().opCount()) == 0; }));
}

TEST_F(SchedulingTest, AWriteDuringADrainCausesExactlyOneFollowUpDrain) {
    countDrains();
    AppData::recordNewOrder(order(QStringLiteral("TR-3")));
    flush();
    // Holding the first order keeps the drain under way while the other two are written and
    // flushed.
    server.holdNext(QStringLiteral("POST"), kCreate);
    OpLogSync::start();
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    AppData::recordNewOrder(order(QStringLiteral("TR-4"), 20, QStringLiteral("CUS-0002")));
    AppData::recordNewOrder(order(QStringLiteral("TR-5"), 20, QStringLiteral("CUS-0003")));
    flush();
    QCoreApplication::processEvents();
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([] { return runTask(AppData::db().opCount()) == 0 && !OpLogSync::isSyncing(); }));
    // The idle delay being armed means no short follow-up is still due, so the count of drains is
    // final: one for the first order and one for the two written meanwhile.
    ASSERT_TRUE(waitUntil([] { return OpLogSync::armedDelay() == std::optional(30000ms); }));
    EXPECT_EQ(drainsStarted, 2);
    EXPECT_EQ(shop().orders.size(), 3u);
}

TEST_F(SchedulingTest, UnauthorisedAndShopChangeEndTheDrainWithoutBackOff) {
    AppData::recordNewOrder(order(QStringLiteral("TR-6")));
    AppData::recordNewOrder(order(QStringLiteral("TR-7"), 20, QStringLiteral("CUS-0002")));
    flush();
    OpLogSync::start();
    OpLogSync::stop();
    server.failNext(QStringLiteral("POST"), kCreate, 401);
    OpLogSync::start();
    ASSERT_TRUE(waitUntil([] { return OpLogSync::lastError().has_value(); }));
    ASSERT_TRUE(waitUntil([] { return !OpLogSync::isSyncing(); }));
    EXPECT_FALSE(OpLogSync::isBackingOff());
    EXPECT_EQ(OpLogSync::armedDelay(), std::optional(30000ms));
    // Two orders are queued, so a single request shows that the second was not tried after the
    // refusal. It also shows that the start and stop before the fault was set sent no order.
    EXPECT_EQ(server.requestsTo(QStringLiteral("POST"), kCreate).size(), 1) << "the drain ended at the 401";
    const std::vector<OpLogEntry> rows = ops();
    EXPECT_EQ(rows.front().state, QStringLiteral("pending"));
    // The refused token is gone: later drains end at the sign-in check and change nothing.
    drain();
    EXPECT_EQ(server.requestsTo(QStringLiteral("POST"), kCreate).size(), 1);

    // -2: the bound shop changed while the request was out.
    const size_t queued = ops().size();
    // A new token lets the drain past the sign-in check, so that it gets as far as a held request.
    runTask(AuthTokenStore().writeTokens(server.tokenFor(tenant, owner)));
    server.holdNext(QStringLiteral("POST"), kCreate);
    auto running = OpLogSync::drainAll();
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    // The owner changes before the answer is released, so the drain finds a different shop when
    // the answer arrives.
    AppData::setCacheOwner(QStringLiteral("another-shop"));
    server.releaseHeld();
    runTask(std::move(running));
    EXPECT_EQ(OpLogSync::lastError(), std::optional(QStringLiteral("Shop changed while loading data.")));
    EXPECT_EQ(ops().front().state, QStringLiteral("pending"));
    EXPECT_EQ(ops().front().lastError, std::optional(QStringLiteral("Shop changed while loading data.")));
    EXPECT_FALSE(OpLogSync::isBackingOff());
    EXPECT_EQ(ops().size(), queued) << "nothing after it was sent";
}

TEST_F(SchedulingTest, StopDuringAHeldRequestLeavesNoTimerAndNoFollowUp) {
    countDrains();
    AppData::recordNewOrder(order(QStringLiteral("TR-8")));
    flush();
    server.holdNext(QStringLiteral("POST"), kCreate);
    OpLogSync::start();
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    OpLogSync::stop();
    AppData::orders().recordPayment(QStringLiteral("TR-8"), 5);
    flush();
    // A 500 would normally arm a back-off wait, and the payment written meanwhile a follow-up
    // drain. After the stop neither may happen, and both rows stay queued.
    server.failHeld(500);
    ASSERT_TRUE(waitUntil([] { return !OpLogSync::isSyncing(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(OpLogSync::armedDelay(), std::nullopt);
    EXPECT_FALSE(OpLogSync::isRunning());
    EXPECT_EQ(drainsStarted, 1);
    EXPECT_EQ(ops().size(), 2u);
}

TEST_F(SchedulingTest, OverlappingPausesRestartOnlyAfterTheLastEnds) {
    OpLogSync::start();
    Latch first;
    Latch second;
    int ran = 0;
    // Both pauses begin before either latch opens, which makes them overlap. The tasks are kept
    // and awaited only after their own latch is released.
    auto a = OpLogSync::withPaused(std::function<QCoro::Task<void>()>([&] { return waitFor(&first, &ran); }));
    auto b = OpLogSync::withPaused(std::function<QCoro::Task<void>()>([&] { return waitFor(&second, &ran); }));
    EXPECT_FALSE(OpLogSync::isRunning());
    first.release();
    runTask(std::move(a));
    EXPECT_FALSE(OpLogSync::isRunning()) << "the other pause still runs";
    second.release();
    runTask(std::move(b));
    EXPECT_EQ(ran, 2);
    EXPECT_TRUE(OpLogSync::isRunning());

    // A failing action still restarts the engine, and its error reaches the caller.
    auto failing = [] () -> QCoro::Task<int> {
        throw StateError(QStringLiteral("boom"));
        // Never reached, but it makes the lambda a coroutine, so the exception travels inside the
        // task instead of leaving the call directly.
        co_return 1;
    };
    EXPECT_THROW(runTask(OpLogSync::withPaused<int>(failing)), StateError);
    EXPECT_TRUE(OpLogSync::isRunning());
    EXPECT_EQ(runTask(OpLogSync::withPaused<int>([]() -> QCoro::Task<int> { co_return 7; })), 7);
}

// The quit stops the engine while a sign-in holds it paused, then pauses it itself: which
// ever pause ends last, nothing starts the engine again after the database closed.
TEST_F(SchedulingTest, AStopDuringAPauseHoldsWhicheverPauseEndsLast) {
    for (const bool signInEndsFirst : {true, false}) {
        SCOPED_TRACE(signInEndsFirst ? "the sign-in ends first" : "the quit's pause ends first");
        OpLogSync::start();
        Latch signIn;
        Latch quit;
        int ran = 0;
        auto a = OpLogSync::withPaused(std::function<QCoro::Task<void>()>([&] { return waitFor(&signIn, &ran); }));
        // The stop has to fall between the two pauses: the first began with the engine running,
        // the second with it stopped, and neither may bring it back.
        OpLogSync::stop();
        auto b = OpLogSync::withPaused(std::function<QCoro::Task<void>()>([&] { return waitFor(&quit, &ran); }));
        (signInEndsFirst ? signIn : quit).release();
        // Awaits the task whose latch has just opened; the other one is still waiting on a closed
        // latch. Both finish within the round, before the latches they point to are destroyed.
        runTask(signInEndsFirst ? std::move(a) : std::move(b));
        (signInEndsFirst ? quit : signIn).release();
        runTask(signInEndsFirst ? std::move(b) : std::move(a));
        EXPECT_EQ(ran, 2);
        EXPECT_FALSE(OpLogSync::isRunning());
        EXPECT_EQ(OpLogSync::armedDelay(), std::nullopt);
    }
}

// On quit the request in flight is cancelled at once, however long the HTTP limits: its
// row stays queued with its key and goes once on the next start.
TEST_F(SchedulingTest, CancelledRequestsEndTheDrainAndTheRowGoesOnceLater) {
    // Far longer than the test, so the drain can end only through the cancel and not through a
    // timeout. Clients read this value when they are made, so it is set before the drain.
    receiveTimeout = std::chrono::minutes(10);
    AppData::recordNewOrder(order(QStringLiteral("TR-Q1"), 10, QStringLiteral("CUS-Q1")));
    flush();
    const auto orderRow = [] {
        for (const OpLogEntry &row : ops())
            if (row.domain == QLatin1String("orders")) return std::optional(row);
        return std::optional<OpLogEntry>();
    };
    const std::optional<OpLogEntry> queued = orderRow();
    ASSERT_TRUE(queued);
    server.holdNext(QStringLiteral("POST"), kCreate);
    auto running = OpLogSync::drainAll();
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    cancelSyncRequests();
    runTask(std::move(running));
    const std::optional<OpLogEntry> left = orderRow();
    ASSERT_TRUE(left);
    EXPECT_EQ(left->opId, queued->opId);
    EXPECT_EQ(left->state, QStringLiteral("pending"));
    // The cancelled request counts as an attempt, though the row stays pending.
    EXPECT_EQ(left->attempts, 1);
    EXPECT_TRUE(shop().orders.empty()) << "held, so never applied";

    // The next start.
    OpLogSync::resetForTesting();
    // The engine was reset but the database stayed open, so the row and its key come from storage.
    // The engine needs its client factory again after a reset.
    OpLogSync::setClientFactory([this] { return client(); });
    drain();
    EXPECT_TRUE(ops().empty());
    ASSERT_EQ(shop().orders.size(), 1u);
    const QList<RecordedRequest> sent = server.requestsTo(QStringLiteral("POST"), kCreate);
    // The held request was recorded although never applied, so there are two sends of the one
    // operation, under the same key.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].idempotencyKey, sent[1].idempotencyKey);
}

TEST_F(SchedulingTest, PauseStopsALongDrainAfterTheOperationInProgress) {
    for (int i = 0; i < 4; ++i)
        AppData::recordNewOrder(order(QStringLiteral("TR-P%1").arg(i), 10, QStringLiteral("CUS-P%1").arg(i)));
    flush();
    const int queued = int(ops().size());
    server.holdNext(QStringLiteral("POST"), kCreate);
    auto running = OpLogSync::drainAll();
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    int ran = 0;
    // Stays at -1 if the action never runs, which no real request count can equal.
    int sentWhenActionRan = -1;
    auto action = [&]() -> QCoro::Task<void> {
        sentWhenActionRan = int(server.requests().size());
        ++ran;
        co_return;
    };
    auto paused = OpLogSync::withPaused(std::function<QCoro::Task<void>()>(action));
    // Taken while the request is still held. An equal count inside the action shows that the drain
    // sent nothing more between the release and the action.
    const int sentBeforePause = int(server.requests().size());
    server.releaseHeld();
    runTask(std::move(paused));
    runTask(std::move(running));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(sentWhenActionRan, sentBeforePause) << "the drain visited no further rows";
    // Each request sent removes one row: with 4 rows queued and 1 sent, 3 would remain.
    EXPECT_EQ(int(ops().size()), queued - sentBeforePause);
}

} // namespace

#include "scheduling_test.moc"
