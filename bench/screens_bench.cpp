// Open screens while the data changes under them, at 10k and 100k orders: the desktop
// orders page (as it opens, and sorted by customer with a search), the phone order list
// and a phone customer profile with one customer's long history. Each takes 500 orders
// applied as the refresher applies them (a queued-operation check, then an update or an
// addition) and 200 local status moves. A 0 ms timer records the gaps of the GUI
// thread: the longest one and how many exceed 16 ms. "beyond writes" is the burst's time
// less the same burst with no screen open. Arguments, both optional: a part of the
// screens' names to run only those, and one list size.

#include "core/data/app_data.h"
#include "core/db/app_database.h"
#include "core/db/db_connection.h"
#include "desktop/desktop_theme.h"
#include "desktop/pages/orders/orders_page.h"
#include "desktop/pages/orders/orders_table.h"
#include "features/customers/views/customer_profile_view.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/orders/views/all_orders_view.h"

#include "bench_support.h"
#include "run_task.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSet>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace corvela;

namespace {

// Every 50th order is the first customer's: 2,000 of them at 100k orders.
QString fillScript(int orders) {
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
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
               "INSERT INTO order_items (uuid, order_uuid, name, service, price, quantity_label, icon_code_point, "
               "updated_at) SELECT printf('i%06d', i), printf('o%06d', i), 'Shirt', 'washAndFold,ironing', 12.5, "
               "'3 kg', 59457, 1741000000 FROM n;"
               "INSERT INTO sync_state (key, value) VALUES ('prefs_migrated_v1', '1'), ('demo_cleanup_v1', '1');")
        .arg(orders / 5 - 2)
        .arg(orders);
}

void openShop(int orders) {
    AppData::resetForTesting();
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(AppDatabase::filePathFor(AppData::kDefaultDatabase) + QLatin1String(suffix));
    {
        AppDatabase db(AppData::kDefaultDatabase);
        auto fill = [orders](DbConnection &c) { c.execScript(fillScript(orders)); };
        test::runTask(db.transaction(fill));
        test::runTask(db.close());
    }
    test::runTask(AppData::init());
}

// The gaps between turns of the GUI thread's event loop.
class StallMeter {
public:
    StallMeter() {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        since_.start();
        timer_.start();
    }
    void tick() {
        const double gap = double(since_.nsecsElapsed()) / 1e6;
        since_.restart();
        longest = std::max(longest, gap);
        if (gap > 16) ++over16;
    }
    double longest = 0;
    int over16 = 0;

private:
    QTimer timer_;
    QElapsedTimer since_;
};

QString orderId(int i) { return QStringLiteral("TR-%1").arg(i, 8, 10, QChar('0')); }

// 400 changed orders and 100 new ones, as the server sends them.
QList<Order> serverOrders(int orders, int round) {
    QList<Order> out;
    for (int k = 0; k < 500; ++k) {
        Order o;
        if (k % 5 == 4) {
            o = *AppData::orders().byId(orderId(1));
            o.id = QStringLiteral("TR-N%1-%2").arg(round).arg(k, 4, 10, QChar('0'));
        } else {
            const auto known = AppData::orders().byId(orderId((k * 197 + round * 31) % orders + 1));
            if (!known) continue;
            o = *known;
            advanceOrderStatus(o);
            o.amountPaid += 1;
        }
        out << o;
    }
    return out;
}

// Each order after the check the refresher makes, then an update or an addition.
QCoro::Task<void> serverBurst(QList<Order> fetched) {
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

struct BurstFigures {
    double seconds = 0, longest = 0;
    int over16 = 0;
};

BurstFigures runBurst(int orders, int round) {
    QList<Order> fetched = serverOrders(orders, round);
    test::runTask(AppData::flush());
    QElapsedTimer t;
    StallMeter meter;
    t.start();
    test::runTask(serverBurst(std::move(fetched)), std::chrono::minutes(10));
    QCoreApplication::processEvents();
    return {double(t.nsecsElapsed()) / 1e9, meter.longest, meter.over16};
}

struct MoveFigures {
    double maxMs = 0, meanMs = 0, longest = 0;
    int over16 = 0;
};

// Each move as the detail pane makes it; its time is the update and the screen taking
// the notice of it.
MoveFigures runMoves(const std::function<int(int)> &orderOf) {
    QList<Order> moved;
    for (int k = 0; k < 200; ++k) {
        auto o = AppData::orders().byId(orderId(orderOf(k)));
        if (!o) continue;
        setOrderStatus(*o, o->status == OrderStatus::Ready ? OrderStatus::Washing
                                                            : nextOrderStatus(o->status).value_or(OrderStatus::Pending));
        moved << *o;
    }
    test::runTask(AppData::flush());
    MoveFigures f;
    StallMeter meter;
    double total = 0;
    for (int k = 0; k < moved.size(); ++k) {
        QElapsedTimer t;
        t.start();
        AppData::orders().update(moved[k]);
        QCoreApplication::processEvents();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        f.maxMs = std::max(f.maxMs, ms);
        total += ms;
        if (k % 50 == 49) test::runTask(AppData::flush());
    }
    test::runTask(AppData::flush());
    QCoreApplication::processEvents();
    f.meanMs = total / 200;
    f.longest = meter.longest;
    f.over16 = meter.over16;
    return f;
}

// Resident memory in MiB.
double residentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

struct Screen {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> open;
    bool customersOrders = false;
};

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const bench::IsolatedHome home(argc, argv, [](int &c, char **v) { return std::make_unique<QApplication>(c, v); });
    desktopTheme(ShopAppearance::defaultAppearance());
    const std::vector<Screen> screens = {
        {"desktop orders page",
         [] {
             auto page = std::make_unique<desk::OrdersPage>();
             page->resize(1280, 800);
             page->show();
             return page;
         }},
        {"desktop orders page, by customer, searched",
         [] {
             auto page = std::make_unique<desk::OrdersPage>();
             page->resize(1280, 800);
             page->show();
             page->table()->sortBy(1);
             page->searchBox()->setText(QStringLiteral("customer 1"));
             return page;
         }},
        {"phone order list",
         [] {
             auto view = std::make_unique<AllOrdersView>(std::nullopt);
             view->resize(390, 844);
             view->show();
             return view;
         }},
        {"phone customer profile",
         [] {
             auto view = std::make_unique<CustomerProfileView>(*AppData::customers().byId(QStringLiteral("CUS-00000001")));
             view->resize(390, 844);
             view->show();
             return view;
         },
         true},
    };
    std::printf("%-44s %7s %8s | %9s %9s %9s %6s | %8s %8s %9s %6s\n", "screen", "orders", "open ms", "burst s",
                "beyond s", "stall ms", ">16ms", "move max", "mean ms", "stall ms", ">16ms");
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    std::vector<int> sizes = {10'000, bench::kLargeList};
    if (argc > 2) sizes = {std::atoi(argv[2])};
    int round = 0;
    for (const int orders : sizes) {
        openShop(orders);
        const BurstFigures writes = runBurst(orders, ++round);
        std::printf("%-44s %7d %8s | %9.2f %9s %9.1f %6d |\n", "(no screen: the writes)", orders, "-", writes.seconds,
                    "-", writes.longest, writes.over16);
        std::fflush(stdout);
        for (const Screen &screen : screens) {
            if (!QString::fromLatin1(screen.name).contains(only)) continue;
            QElapsedTimer t;
            t.start();
            auto widget = screen.open();
            settle();
            const double openMs = double(t.nsecsElapsed()) / 1e6;
            const BurstFigures burst = runBurst(orders, ++round);
            const int customerOrders = orders / 50;
            const MoveFigures moves = runMoves([&](int k) {
                return screen.customersOrders ? (k * 7 % customerOrders + 1) * 50 : (k * 499) % orders + 1;
            });
            std::printf("%-44s %7d %8.1f | %9.2f %9.2f %9.1f %6d | %8.1f %8.2f %9.1f %6d\n", screen.name, orders, openMs,
                        burst.seconds, burst.seconds - writes.seconds, burst.longest, burst.over16, moves.maxMs,
                        moves.meanMs, moves.longest, moves.over16);
            std::fflush(stdout);
            // A reload of every list with the screen open: resident memory before and after.
            if (orders == sizes.back()) {
                settle();
                const double before = residentMiB();
                test::runTask(AppData::reloadCaches(), std::chrono::minutes(5));
                settle();
                const double after = residentMiB();
                std::printf("%-44s %7d  reload: resident %.0f -> %.0f MiB (%+.1f %%)\n", screen.name, orders, before,
                            after, (after - before) / before * 100);
                std::fflush(stdout);
            }
            widget.reset();
            settle();
        }
        test::runTask(AppData::db().close());
        AppData::resetForTesting();
    }
    return 0;
}
