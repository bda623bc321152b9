// Drain throughput: 2,000 queued order creations sent by the sync engine to the fake
// shop server on loopback TLS, beside a bare loop of the same requests (same bodies,
// idempotency keys and network manager) in the same run. Reports `vs_bare`, the
// engine's throughput as a fraction of the bare loop's.

#include "core/data/app_data.h"
#include "core/data/local_store.h"
#include "core/db/app_database.h"
#include "core/network/auth_token_store.h"
#include "core/sync/op_log_sync.h"
#include "fake_shop_server.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/orders/data/remote_orders_service.h"

#include "bench_support.h"
#include "run_task.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

using namespace corvela;

namespace {

constexpr int kOrders = 2000;

// Startup chores that finish at once, so that AppData::init() spends nothing on an import or a
// cleanup.
QCoro::Task<bool> noImport(AppDatabase &, LocalStore &) { co_return true; }
QCoro::Task<void> noCleanup(AppDatabase &) { co_return; }

// Orders differ only in their identifier, padded to eight digits: 7 gives "TR-00000007". All name
// the same customer, and the amount equals the price of the single item.
Order benchOrder(int i) {
    Order o;
    o.id = QStringLiteral("TR-%1").arg(i, 8, 10, QLatin1Char('0'));
    o.customer.edit().id = QStringLiteral("CUS-BENCH");
    o.customer.edit().name = QStringLiteral("Ama Mensah");
    o.customer.edit().phone = QStringLiteral("0244000111");
    o.date = QStringLiteral("Mar 2025, 14:05pm");
    o.amount = 40;
    o.progress = 5;
    OrderItem item;
    item.name = QStringLiteral("Shirt");
    item.price = 40;
    o.items << item;
    return o;
}

// Client and orders are taken by value, so the coroutine's frame keeps them alive across each
// suspension. A request goes out only after the one before it has been answered.
QCoro::Task<void> bareLoop(ApiClient client, QList<Order> orders) {
    RemoteOrdersService remote(std::move(client));
    for (const Order &order : orders) {
        // The key follows from the order's identifier, so it is distinct within a run:
        // "KEY-TR-00000007".
        auto send = remote.create(order, QStringLiteral("KEY-") + order.id);
        co_await send;
    }
}

struct Server {
    test::FakeShopServer server;
    HttpOptions options;
    // Reads the options as they stand at the call, so the address and certificate must be filled
    // in first.
    ApiClient client() const { return ApiClient(options); }
    // A shop of its own for each phase, signed in.
    void newShop() {
        const QString tenant = server.addShop(QStringLiteral("0240000001"), QStringLiteral("pass-1234"));
        test::runTask(AuthTokenStore().writeTokens(server.tokenFor(tenant, server.shop(tenant)->users.first())));
        AppData::setCacheOwner(tenant);
    }
};

void BM_drainVersusBareLoop(benchmark::State &state) {
    Server s;
    // Started before its address is read into the options below.
    s.server.start();
    s.options.baseUrl = s.server.baseUrl();
    s.options.extraCaCertPath = test::FakeShopServer::defaultCertificatePath();
    // Set before init(), which would otherwise run with the chores already in place.
    AppData::setStartupChores(noImport, noCleanup);
    test::runTask(AppData::init());
    OpLogSync::setClientFactory([&s] { return s.client(); });
    QList<Order> orders;
    for (int i = 0; i < kOrders; ++i) orders << benchOrder(i);

    double drainSeconds = 0;
    double bareSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.newShop();
        AppData::customers().add(orders.first().customer, false);
        for (const Order &order : orders) AppData::orders().addFirst(order);
        // Waits for the queued creations to be stored, so the drain's time holds none of these
        // local writes.
        test::runTask(AppData::flush());
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        test::runTask(OpLogSync::drainAll(), std::chrono::minutes(10));
        drainSeconds += double(timer.nsecsElapsed()) / 1e9;

        state.PauseTiming();
        // SkipWithError marks the run as failed but does not leave the loop body; the bare loop
        // below still runs.
        if (test::runTask(AppData::db().opCount()) != 0) state.SkipWithError("the log did not drain");
        // The same orders are sent again, so they need a shop that has not received them.
        s.newShop();
        timer.restart();
        test::runTask(bareLoop(s.client(), orders), std::chrono::minutes(10));
        bareSeconds += double(timer.nsecsElapsed()) / 1e9;
        // The library expects its timer to be running when an iteration ends.
        state.ResumeTiming();
    }
    const double rounds = double(state.iterations());
    state.counters["drain_per_s"] = kOrders * rounds / drainSeconds;
    state.counters["bare_per_s"] = kOrders * rounds / bareSeconds;
    // Both phases send the same count, so the times alone give the ratio: 4 s drained against 2 s
    // bare is 0.5, or 500 against 1,000 orders a second.
    state.counters["vs_bare"] = bareSeconds / drainSeconds;
    test::runTask(AppData::db().close());
    AppData::resetForTesting();
}
BENCHMARK(BM_drainVersusBareLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv) {
    const bench::IsolatedHome home(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
