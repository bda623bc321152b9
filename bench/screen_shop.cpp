/*
 * Fills a shop database for the benchmarks and measures how long the GUI thread stays away from
 * its event loop. The shop has to be opened first, because the simulated server orders are copied
 * from the orders AppData holds; the resulting list is then applied to AppData one order at a
 * time. The meter sees time pass through a 0 ms timer, so its figures move only while events are
 * processed, which waitTurns and spin do.
 */
#include "screen_shop.h"

#include "core/data/app_data.h"
#include "core/db/app_database.h"
#include "core/db/db_connection.h"
#include "features/orders/data/drift_orders_repository.h"

#include "run_task.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

#include <algorithm>

namespace corvela::bench {

namespace {

QString fillScript(int orders, int items) {
    // The arg calls fill %1, %2 and %3 in turn; the other percent signs belong to SQLite's printf
    // and modulo. Item rows count from 0, so with 3 items per order rows 0 to 2 go to order 1 and
    // row 3 to order 2. Every fiftieth order goes to c00001, which gives that customer 2,000 of
    // 100,000.
    return QStringLiteral(
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
               "INSERT INTO customers (uuid, public_id, name, phone, tier, address, outstanding_balance, total_orders, "
               "last_order_date, updated_at) SELECT printf('c%05d', i), printf('CUS-%08d', i), printf('Customer %d', i), "
               "printf('0244%06d', i), 'Regular', 'Osu, Accra', 0.0, 5, 'Mar 2025', 1741000000 FROM n;"
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
               "INSERT INTO orders (uuid, public_id, customer_uuid, date_str, status, amount, amount_paid, created_by, "
               "progress, pickup_date, pickup_time_slot, notes, updated_at) SELECT printf('o%06d', i), "
               "printf('TR-%08d', i), CASE WHEN i % 50 = 0 THEN 'c00001' ELSE printf('c%05d', i % %1 + 2) END, "
               "'Mar 2025, 14:05pm', 'Washing', i * 1.5, 10.0, 'Ama', 45.0, '2025-03-20', '10:00 - 12:00', 'no starch', "
               "1741000000 + i FROM n;"
               "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %2 * %3 - 1) "
               "INSERT INTO order_items (uuid, order_uuid, name, service, price, quantity_label, icon_code_point, "
               "updated_at) SELECT printf('i%07d', i), printf('o%06d', i / %3 + 1), 'Shirt', 'washAndFold,ironing', "
               "12.5, '3 kg', 59457, 1741000000 FROM n;"
               "INSERT INTO sync_state (key, value) VALUES ('prefs_migrated_v1', '1'), ('demo_cleanup_v1', '1');")
        .arg(orders / 5 - 2)
        .arg(orders)
        .arg(items);
}

} // namespace

void openFilledShop(int orders, int items) {
    AppData::resetForTesting();
    // The -wal and -shm files go too, as SQLite would otherwise find a leftover log beside the new
    // database.
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(AppDatabase::filePathFor(AppData::kDefaultDatabase) + QLatin1String(suffix));
    {
        AppDatabase db(AppData::kDefaultDatabase);
        auto fill = [orders, items](DbConnection &c) { c.execScript(fillScript(orders, items)); };
        test::runTask(db.transaction(fill));
        // Closed before AppData opens the same file.
        test::runTask(db.close());
    }
    test::runTask(AppData::init());
}

QString shopOrderId(int i) { return QStringLiteral("TR-%1").arg(i, 8, 10, QChar('0')); }

StallMeter::StallMeter() {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    since_.start();
    timer_.start();
}

void StallMeter::tick() {
    const double gap = double(since_.nsecsElapsed()) / 1e6;
    // Restarted at once, so the next gap is counted from this tick.
    since_.restart();
    longest = std::max(longest, gap);
    if (gap > 16) ++over16;
    ++ticks;
}

void StallMeter::restart() {
    longest = 0;
    over16 = 0;
    ticks = 0;
    // Without this, time spent before the restart would count in the next gap.
    since_.restart();
}

void StallMeter::waitTurns() {
    // The first tick ends the gap that the caller's blocking work opened, so a 40 ms update shows
    // as at least 40; the second covers the turn after it.
    const int until = ticks + 2;
    while (ticks < until) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void StallMeter::spin(std::chrono::milliseconds span) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < span.count()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

QList<Order> serverOrders(int orders, int count, int round) {
    QList<Order> out;
    for (int k = 0; k < count; ++k) {
        Order o;
        // Every fifth order is new: of 100, 20 are copies of order 1 under fresh identifiers such
        // as TR-N3-0004, and the rest are changed copies of known orders.
        if (k % 5 == 4) {
            o = *AppData::orders().byId(shopOrderId(1));
            o.id = QStringLiteral("TR-N%1-%2").arg(round).arg(k, 4, 10, QChar('0'));
        } else {
            const auto known = AppData::orders().byId(shopOrderId((k * 197 + round * 31) % orders + 1));
            if (!known) continue;
            o = *known;
            advanceOrderStatus(o);
            o.amountPaid += 1;
        }
        out << o;
    }
    return out;
}

QCoro::Task<void> applyServerOrders(QList<Order> fetched) {
    // Filled before the first co_await and extended after each add, so an identifier that comes
    // twice in the list is added once and then updated.
    QSet<QString> known;
    for (const Order &order : fetched)
        if (AppData::orders().contains(order.id)) known.insert(order.id);
    for (const Order &o : fetched) {
        auto check = AppData::canApplyRemote(QStringLiteral("orders"), o.id);
        if (!co_await check) continue;
        if (known.contains(o.id)) {
            AppData::orders().update(o, false);
        } else {
            AppData::orders().addFirst(o, false);
            known.insert(o.id);
        }
    }
}

} // namespace corvela::bench
