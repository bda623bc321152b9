// Every screen that follows the data, open on its own at a shop's size (100k orders of
// three items, 20k customers), while the data changes under it: 50 status moves made as
// the screens make them (the refresh after the last one included), 100 and 500 orders
// from the server applied as the refresher applies them, a customer adopted by the
// drain and a reload. The server is out of reach (a port nothing listens on), so every
// change stays unsent: "unsent" starts with 10,000 unsent changes, "clean" with none.
// A 0 ms timer times the GUI thread: each line gives a screen's median and longest
// stall. Also the analytics snapshot read with 10,000 unsent changes. Arguments, all
// optional: parts of the screens' names, separated by commas, to run only those, the
// number of orders, and "unsent" or "clean" to run only that state.

#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "core/db/app_database.h"
#include "core/db/db_connection.h"
#include "core/sync/op_log_sync.h"
#include "desktop/desktop_theme.h"
#include "desktop/pages/customers/customers_page.h"
#include "desktop/pages/dashboard/dashboard_page.h"
#include "desktop/pages/orders/orders_page.h"
#include "desktop/pages/reports/reports_page.h"
#include "desktop/pages/settings/settings_page.h"
#include "desktop/pages/staff/staff_page.h"
#include "features/analytics/data/analytics_controller.h"
#include "features/analytics/views/analytics_view.h"
#include "features/customers/views/customer_profile_view.h"
#include "features/customers/views/customers_view.h"
#include "features/home/views/home_view.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/orders/views/all_orders_view.h"
#include "features/orders/views/order_view.h"
#include "features/staff/views/attendance_view.h"
#include "phone_widgets/phone_api.h"

#include "bench_support.h"
#include "screen_shop.h"
#include "run_task.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using namespace corvela;

namespace {

constexpr int kMoves = 50;
constexpr int kUnsent = 10'000;
constexpr std::chrono::milliseconds kDebounce{800};

using bench::StallMeter;

QString orderId(int i) { return bench::shopOrderId(i); }

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Opens the shop; with `unsent`, `kUnsent` status changes wait in the operation log.
void openShop(int orders, bool unsent) {
    bench::openFilledShop(orders, 3);
    if (!unsent) return;
    for (int k = 0; k < kUnsent; ++k) {
        auto o = AppData::orders().byId(orderId((k * 7) % orders + 1));
        if (!o) continue;
        o->status = OrderStatus::Drying;
        AppData::orders().update(*o);
    }
    test::runTask(AppData::flush(), std::chrono::minutes(5));
    settle();
}

struct Stalls {
    double median = 0, longest = 0;
};

Stalls of(std::vector<double> stalls) {
    if (stalls.empty()) return {};
    std::sort(stalls.begin(), stalls.end());
    return {stalls[stalls.size() / 2], stalls.back()};
}

// Each move as the order details make it: one update, then the turns that take its notice.
Stalls runMoves(int orders, int round, double *afterLast) {
    std::vector<Order> moved;
    for (int k = 0; k < kMoves; ++k) {
        auto o = AppData::orders().byId(orderId((k * 499 + round * 13) % orders + 1));
        if (!o) continue;
        setOrderStatus(*o, o->status == OrderStatus::Ready ? OrderStatus::Washing
                                                            : nextOrderStatus(o->status).value_or(OrderStatus::Pending));
        moved.push_back(*o);
    }
    StallMeter meter;
    std::vector<double> stalls;
    for (const Order &o : moved) {
        meter.restart();
        AppData::orders().update(o);
        meter.waitTurns();
        stalls.push_back(meter.longest);
    }
    // The refreshes that follow the last change.
    meter.restart();
    meter.spin(kDebounce * 2);
    *afterLast = meter.longest;
    test::runTask(AppData::flush());
    return of(std::move(stalls));
}

double longestWhile(const std::function<void()> &work) {
    StallMeter meter;
    work();
    meter.waitTurns();
    return meter.longest;
}

double serverBurst(int orders, int count, int round) {
    QList<Order> fetched = bench::serverOrders(orders, count, round);
    test::runTask(AppData::flush());
    return longestWhile([&] { test::runTask(bench::applyServerOrders(std::move(fetched)), std::chrono::minutes(10)); });
}

// A customer made here with an order, which the drain's answer gives the server's identifier.
double adoption(int round) {
    const QString local = QStringLiteral("CUS-LOCAL%1").arg(round);
    Order o = *AppData::orders().byId(orderId(2));
    o.id = QStringLiteral("TR-ADOPT%1").arg(round);
    Customer customer = *o.customer;
    customer.id = local;
    customer.name = QStringLiteral("Walk-in %1").arg(round);
    o.customer = customer;
    AppData::recordNewOrder(o);
    test::runTask(AppData::flush());
    auto findOp = [id = o.id](DbConnection &c) {
        return c.scalar(QStringLiteral("SELECT op_id FROM op_log WHERE domain = 'orders' AND public_id = ?"), {id});
    };
    const std::optional<SqlValue> op = test::runTask(AppData::db().read(std::move(findOp)));
    const QString opId = op && std::holds_alternative<QString>(*op) ? std::get<QString>(*op) : QString();
    settle();
    Customer server = customer;
    server.id = QStringLiteral("%1").arg(900000 + round);
    return longestWhile([&] { test::runTask(AppData::adoptOrderCustomer(local, server, opId, HeardAt::now())); });
}

double reload() {
    return longestWhile([] { test::runTask(AppData::reloadCaches(), std::chrono::minutes(5)); });
}

// A port nothing listens on: every request fails at once, as offline.
QUrl nowhere() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

struct Screen {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> open;
};

template <typename W> std::unique_ptr<QWidget> shown(std::unique_ptr<W> w, QSize size) {
    w->resize(size);
    w->show();
    return w;
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const bench::IsolatedHome home(argc, argv, [](int &c, char **v) { return std::make_unique<QApplication>(c, v); });
    desktopTheme(ShopAppearance::defaultAppearance());
    const QStringList only =
        argc > 1 ? QString::fromLocal8Bit(argv[1]).split(QLatin1Char(','), Qt::SkipEmptyParts) : QStringList();
    const int orders = argc > 2 ? std::atoi(argv[2]) : bench::kLargeList;
    const QString state = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();

    HttpOptions http;
    http.baseUrl = nowhere();
    http.connectTimeout = std::chrono::milliseconds(500);
    const auto client = [http] { return ApiClient(http); };
    PhoneApi::setClientFactory(client);
    OpLogSync::setClientFactory(client);
    AnalyticsControllerOptions desktopOptions;
    desktopOptions.client = client();

    const QSize phone(390, 844), desktop(1280, 800);
    const std::vector<Screen> screens = {
        {"phone Orders tab", [&] { return shown(std::make_unique<OrderView>(), phone); }},
        {"phone Home", [&] { return shown(std::make_unique<HomeView>(), phone); }},
        {"phone Analytics", [&] { return shown(std::make_unique<AnalyticsView>(), phone); }},
        {"phone All Orders", [&] { return shown(std::make_unique<AllOrdersView>(std::nullopt), phone); }},
        {"phone customer profile",
         [&] {
             return shown(std::make_unique<CustomerProfileView>(*AppData::customers().byId(QStringLiteral("CUS-00000001"))),
                          phone);
         }},
        {"phone Customers", [&] { return shown(std::make_unique<CustomersView>(), phone); }},
        {"phone Attendance", [&] { return shown(std::make_unique<AttendanceView>(), phone); }},
        {"desktop Orders", [&] { return shown(std::make_unique<desk::OrdersPage>(), desktop); }},
        {"desktop Dashboard",
         [&] { return shown(std::make_unique<desk::DashboardPage>(nullptr, desktopOptions), desktop); }},
        {"desktop Reports", [&] { return shown(std::make_unique<desk::ReportsPage>(nullptr, desktopOptions), desktop); }},
        {"desktop Customers", [&] { return shown(std::make_unique<desk::CustomersPage>(), desktop); }},
        {"desktop Staff", [&] { return shown(std::make_unique<desk::StaffPage>(), desktop); }},
        {"desktop Settings", [&] { return shown(std::make_unique<desk::SettingsPage>(), desktop); }},
    };

    std::printf("%d orders; stalls of the GUI thread in ms (median / longest)\n", orders);
    std::printf("%-24s %-8s %8s | %15s %10s | %8s %8s %8s %8s\n", "screen", "state", "open", "50 moves", "after last",
                "100 srv", "500 srv", "adopt", "reload");
    int round = 0;
    for (const bool unsent : {true, false}) {
        if (!state.isEmpty() && state != (unsent ? QLatin1String("unsent") : QLatin1String("clean"))) continue;
        openShop(orders, unsent);
        if (unsent) {
            // The figures the screens read, with every change laid over.
            AnalyticsController controller(AnalyticsPeriod::allTime, desktopOptions);
            test::runTask(controller.refresh(), std::chrono::minutes(5));
            controller.snapshot();
            std::vector<double> reads;
            for (int k = 0; k < 200; ++k) {
                QElapsedTimer t;
                t.start();
                const auto figures = controller.snapshot();
                reads.push_back(double(t.nsecsElapsed()) / 1e6);
                if (!figures) break;
            }
            const Stalls read = of(reads);
            std::printf("analytics snapshot read with %d unsent changes: median %.3f ms, longest %.3f ms%s\n",
                        kUnsent, read.median, read.longest, reads.size() < 200 ? " (no figures)" : "");
        }
        for (const Screen &screen : screens) {
            const QString name = QString::fromLatin1(screen.name);
            if (!only.isEmpty() &&
                std::none_of(only.cbegin(), only.cend(), [&](const QString &part) { return name.contains(part); }))
                continue;
            QElapsedTimer t;
            t.start();
            auto widget = screen.open();
            settle();
            const double openMs = double(t.nsecsElapsed()) / 1e6;
            {
                // Whatever the opening started (a refresh) is over before the measures.
                StallMeter quiet;
                quiet.spin(kDebounce * 2);
            }
            double afterLast = 0;
            const Stalls moves = runMoves(orders, ++round, &afterLast);
            const double s100 = serverBurst(orders, 100, ++round);
            const double s500 = serverBurst(orders, 500, ++round);
            const double adopted = adoption(++round);
            const double reloaded = reload();
            std::printf("%-24s %-8s %8.0f | %6.1f / %6.1f %10.1f | %8.1f %8.1f %8.1f %8.1f\n", screen.name,
                        unsent ? "unsent" : "clean", openMs, moves.median, moves.longest, afterLast, s100, s500,
                        adopted, reloaded);
            std::fflush(stdout);
            widget.reset();
            settle();
        }
        test::runTask(AppData::db().close());
        AppData::resetForTesting();
    }
    return 0;
}
