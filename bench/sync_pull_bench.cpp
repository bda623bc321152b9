// What storing a pulled page of orders costs as the shop grows: a page of 20 orders as a
// refresh reads it from the server (ten known here, each with a new status and payment,
// and ten new ones), their customers carrying the server's figures, taken into a shop of
// 1k, 10k and 100k orders until its writes are stored. The time should follow the page,
// not the shop: 100k within noise of 1k.
//
// Most of the time is the disk's: each order and each customer's figures is a commit of
// its own. Under `valgrind --tool=callgrind --instr-atstart=no` a dump per size ("page into
// N orders") counts the instructions of the timed rounds alone, which a busy machine does
// not move.
//
// Each shop is filled and loaded once per size. The page's new orders leave again
// between the rounds (as orders the server no longer holds), outside the timing, so
// each round adds new ones to a shop of the same size; the known orders' status and
// their customers' figures alternate, so each round changes them.

#include "core/data/app_data.h"
#include "core/db/app_database.h"
#include "core/db/db_connection.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/orders/data/server_orders.h"
#include "features/orders/models/order_status.h"

#include "bench_support.h"
#include "run_task.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <vector>

#include "callgrind_marks.h"

using namespace corvela;

namespace {

constexpr int kKnown = 10;
constexpr int kNew = 10;

QCoro::Task<bool> noImport(AppDatabase &, LocalStore &) { co_return true; }
QCoro::Task<void> noCleanup(AppDatabase &) { co_return; }

// As the sync scale bench fills a shop: `orders` orders of 3 items, a fifth as many customers.
QString fillScript(int orders) {
    const int customers = std::max(orders / 5, 1);
    return QStringLiteral(
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
               "INSERT INTO customers (uuid, public_id, name, phone, tier, address, outstanding_balance, "
               "total_orders, last_order_date, updated_at) SELECT printf('c%06d', i), printf('CUS-%08d', i), "
               "printf('Customer %d', i), printf('0244%06d', i), 'Regular', 'Osu, Accra', 0.0, 5, 'Mar 2025', "
               "1741000000 FROM n;"
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
               "INSERT INTO orders (uuid, public_id, customer_uuid, date_str, status, amount, amount_paid, "
               "created_by, progress, pickup_date, pickup_time_slot, notes, updated_at) SELECT printf('o%06d', i), "
               "printf('TR-%08d', i), printf('c%06d', i % %2 + 1), 'Mar 2025, 14:05pm', 'Washing', i * 1.5, 10.0, "
               "'Ama', 45.0, '2025-03-20', '10:00 - 12:00', 'no starch', 1741000000 + i FROM n;"
               "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %3) "
               "INSERT INTO order_items (uuid, order_uuid, name, service, price, quantity_label, icon_code_point, "
               "updated_at) SELECT printf('i%06d', i), printf('o%06d', i / 3 + 1), 'Shirt', "
               "'washAndFold,ironing', 12.5, '3 kg', 59457, 1741000000 FROM n;"
               "INSERT INTO sync_state (key, value) VALUES ('prefs_migrated_v1', '1'), ('demo_cleanup_v1', '1');")
        .arg(orders)
        .arg(customers)
        .arg(orders * 3 - 1);
}

void removeFile(const QString &path) {
    for (const char *suffix : {"", "-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
}

// The shop loaded now, kept across the benchmark's calls for one size.
struct Shop {
    int size = -1;
    QList<Order> known; // the newest orders listed, as the server's page repeats them
    QStringList customerIds;
};

Shop &shop() {
    static Shop s;
    return s;
}

void openShop(int orders) {
    Shop &s = shop();
    if (s.size == orders) return;
    if (s.size >= 0) test::runTask(AppData::db().close());
    AppData::resetForTesting();
    const QString path = AppDatabase::filePathFor(AppData::kDefaultDatabase);
    removeFile(path);
    {
        AppDatabase db(AppData::kDefaultDatabase);
        const QString script = fillScript(orders);
        auto fill = [script](DbConnection &c) { c.execScript(script); };
        test::runTask(db.transaction(fill), std::chrono::minutes(10));
        test::runTask(db.close());
    }
    AppData::setStartupChores(noImport, noCleanup);
    test::runTask(AppData::init(), std::chrono::minutes(10));
    s = Shop{};
    s.size = orders;
    const QList<Order> &listed = AppData::orders().orders();
    for (qsizetype i = 0; i < listed.size() && s.known.size() < kKnown; ++i)
        if (!listed[i].customer->id.isEmpty()) s.known << listed[i];
    for (const Customer &c : AppData::customers().customers())
        if (!c.id.isEmpty()) s.customerIds << c.id;
}

// The customer as the server names it in an order, with figures that differ from the
// listed ones every other round.
Customer serverCustomer(const QString &id, int round) {
    Customer c = AppData::customers().byId(id).value_or(Customer{id});
    c.outstandingBalance = 20.0 + round % 2;
    c.totalOrders = 6 + round % 2;
    c.lastOrderDate = QStringLiteral("Apr 2025");
    return c;
}

ServerOrdersRead page(int round, int &serial) {
    const Shop &s = shop();
    ServerOrdersRead read;
    // Newest first: the new orders head the page.
    for (int k = 0; k < kNew; ++k) {
        Order o;
        o.id = QStringLiteral("TR-P%1").arg(++serial, 7, 10, QLatin1Char('0'));
        o.customer = serverCustomer(s.customerIds[(serial * 7919) % s.customerIds.size()], round);
        o.date = QStringLiteral("Apr 2025, 09:15am");
        o.amount = 37.5;
        o.amountPaid = 10;
        setOrderStatus(o, OrderStatus::Pending);
        for (int item = 0; item < 3; ++item) {
            OrderItem shirt;
            shirt.name = QStringLiteral("Shirt");
            shirt.price = 12.5;
            o.items << shirt;
        }
        read.orders << o;
    }
    for (const Order &listed : s.known) {
        Order o = listed;
        o.customer = serverCustomer(listed.customer->id, round);
        setOrderStatus(o, round % 2 ? OrderStatus::Ready : OrderStatus::Washing);
        o.amountPaid = listed.amountPaid + round % 2 * 5;
        read.orders << o;
    }
    return read;
}

void BM_storePulledPage(benchmark::State &state) {
    const int orders = int(state.range(0));
    openShop(orders);
    static int serial = 0;
    int round = 0;
    std::vector<double> pages;
    for (auto _ : state) {
        state.PauseTiming();
        ServerOrdersRead read = page(++round, serial);
        QStringList added;
        for (qsizetype k = 0; k < kNew; ++k) added << read.orders[k].id;
        const AppData::Generation started = AppData::generation();
        const quint64 changesBefore = AppData::orders().localWrites();
        QElapsedTimer timer;
        state.ResumeTiming();
        timer.start();
        CALLGRIND_START_INSTRUMENTATION;
        test::runTask(takeServerOrders(std::move(read), started, changesBefore, [] { return ApiClient(); }));
        test::runTask(AppData::flush());
        CALLGRIND_STOP_INSTRUMENTATION;
        pages.push_back(double(timer.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        // What the page brought must have landed, or the bench times nothing.
        for (const QString &id : std::as_const(added))
            if (!AppData::orders().contains(id)) state.SkipWithError("a new order was not listed");
        const Order &first = shop().known.first();
        if (AppData::orders().byId(first.id)->status != (round % 2 ? OrderStatus::Ready : OrderStatus::Washing))
            state.SkipWithError("a known order did not take the server's copy");
        if (AppData::customers().byId(first.customer->id)->outstandingBalance != 20.0 + round % 2)
            state.SkipWithError("a customer did not take the server's figures");
        // Gone again, as orders the server no longer holds, so the shop keeps its size.
        for (const QString &id : std::as_const(added)) AppData::orders().dropGoneFromServer(id);
        test::runTask(AppData::flush());
        state.ResumeTiming();
    }
    CALLGRIND_DUMP_STATS_AT(qPrintable(QStringLiteral("page into %1 orders").arg(orders)));
    // The median beside the mean: a shared machine slows a round now and then.
    std::sort(pages.begin(), pages.end());
    state.counters["shop"] = double(AppData::orders().orders().size());
    state.counters["page_ms_median"] = pages.empty() ? 0 : pages[pages.size() / 2];
}

} // namespace

BENCHMARK(BM_storePulledPage)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(60);

int main(int argc, char **argv) {
    const bench::IsolatedHome home(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    if (shop().size >= 0) test::runTask(AppData::db().close());
    AppData::resetForTesting();
    return 0;
}
