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
#include "screen_shop.h"
#include "run_task.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace corvela;

namespace {

using bench::StallMeter;

void openShop(int orders) { bench::openFilledShop(orders, 1); }

QString orderId(int i) { return bench::shopOrderId(i); }

struct BurstFigures {
    double seconds = 0, longest = 0;
    int over16 = 0;
};

BurstFigures runBurst(int orders, int round) {
    QList<Order> fetched = bench::serverOrders(orders, 500, round);
    test::runTask(AppData::flush());
    QElapsedTimer t;
    StallMeter meter;
    t.start();
    test::runTask(bench::applyServerOrders(std::move(fetched)), std::chrono::minutes(10));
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
