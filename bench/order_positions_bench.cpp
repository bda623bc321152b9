// What the GUI thread pays to find orders again after the list changed under it, at a
// shop's size: after a reload of the orders repository, and after a delete of an order
// in the middle of the list. A 0 ms timer records the gaps of the GUI thread while the
// change and the lookups a screen makes after it run; "lookup ms" is the first lookup
// alone. Argument, optional: the number of orders (100k by default).

#include "core/db/app_database.h"
#include "core/db/db_connection.h"
#include "core/db/db_write_queue.h"
#include "features/orders/data/drift_orders_repository.h"

#include "bench_support.h"
#include "run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace corvela;

namespace {

QString fill(int orders) {
    return QStringLiteral(
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
               "INSERT INTO customers (uuid, public_id, name, phone, tier, address, outstanding_balance, "
               "total_orders, last_order_date, updated_at) SELECT printf('c%05d', i), printf('CUS-%08d', i), "
               "printf('Customer %d', i), printf('0244%06d', i), 'Regular', 'Osu, Accra', 0.0, 5, 'Mar 2025', "
               "1741000000 FROM n;"
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
               "INSERT INTO orders (uuid, public_id, customer_uuid, date_str, status, amount, amount_paid, "
               "created_by, progress, pickup_date, pickup_time_slot, notes, updated_at) SELECT printf('o%06d', i), "
               "printf('TR-%08d', i), printf('c%05d', i % 2000 + 1), 'Mar 2025, 14:05pm', 'Washing', i * 1.5, 10.0, "
               "'Ama', 45.0, '2025-03-20', '10:00 - 12:00', 'no starch', 1741000000 + i FROM n;"
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
               "INSERT INTO order_items (uuid, order_uuid, name, service, price, quantity_label, icon_code_point, "
               "updated_at) SELECT printf('i%06d', i), printf('o%06d', i), 'Shirt', 'washAndFold,ironing', 12.5, "
               "'3 kg', 59457, 1741000000 FROM n;"
               "INSERT INTO sync_state (key, value) VALUES ('prefs_migrated_v1', '1'), ('demo_cleanup_v1', '1');")
        .arg(orders);
}

QString orderId(int i) { return QStringLiteral("TR-%1").arg(i, 8, 10, QChar('0')); }

// The longest gap between two turns of the GUI thread's event loop while it runs.
class StallMeter {
public:
    StallMeter() {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest = std::max(longest, double(since_.nsecsElapsed()) / 1e6);
            since_.restart();
        });
        since_.start();
        timer_.start();
    }
    double longest = 0;

private:
    QTimer timer_;
    QElapsedTimer since_;
};

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A screen's lookups after a change: the first one alone, then a few more.
double lookUp(DriftOrdersRepository &repo, int orders, int round) {
    QElapsedTimer t;
    t.start();
    const bool found = repo.byId(orderId(orders / 3 + round)).has_value();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    for (int k = 1; k <= 20; ++k) (void)repo.byId(orderId((k * 4999 + round) % orders + 1));
    if (!found) std::fprintf(stderr, "order not found\n");
    return ms;
}

} // namespace

int main(int argc, char **argv) {
    bench::IsolatedHome home(argc, argv);
    const int orders = argc > 1 ? std::atoi(argv[1]) : bench::kLargeList;
    const QString name = QStringLiteral("order_positions_bench");
    for (const char *suffix : {"", "-wal", "-shm"}) QFile::remove(AppDatabase::filePathFor(name) + QLatin1String(suffix));
    AppDatabase db(name);
    auto filled = [orders](DbConnection &c) { c.execScript(fill(orders)); };
    test::runTask(db.transaction(filled));
    DbWriteQueue queue(db);
    auto repo = test::runTask(DriftOrdersRepository::load(db, queue), std::chrono::minutes(5));
    lookUp(*repo, orders, 0);

    std::printf("%-24s %7s %10s %10s\n", "change", "orders", "stall ms", "lookup ms");
    for (int round = 1; round <= 3; ++round) {
        double lookup = 0;
        StallMeter meter;
        test::runTask(repo->reload(), std::chrono::minutes(5));
        QTimer::singleShot(0, [&] { lookup = lookUp(*repo, orders, round); });
        settle(50);
        std::printf("%-24s %7d %10.2f %10.3f\n", "reload", orders, meter.longest, lookup);
    }
    for (int round = 1; round <= 5; ++round) {
        double lookup = 0;
        settle(20);
        StallMeter meter;
        QTimer::singleShot(0, [&] {
            repo->deleteOrder(orderId(orders / 2 + round * 7));
            lookup = lookUp(*repo, orders, round);
        });
        settle(50);
        std::printf("%-24s %7d %10.2f %10.3f\n", "delete in the middle", orders, meter.longest, lookup);
    }
    test::runTask(repo->flush());
    repo.reset();
    test::runTask(db.close());
    return 0;
}
