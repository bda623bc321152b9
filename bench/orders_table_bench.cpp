// The orders list over 100k orders: what the Orders page does on a data change (load),
// on each keystroke of its search, on a status filter, and on a header click.

#include "desktop/desktop_theme.h"
#include "desktop/pages/orders/order_filter.h"
#include "desktop/pages/orders/orders_table.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

using namespace corvela;
using namespace corvela::desk;

namespace {

const QList<Order> &orders() {
    static const QList<Order> list = bench::largeOrderList(bench::kLargeList, {}, [](Order &o, int i) {
        const char *items[] = {"Shirt", "Suit", "Duvet", "Curtains", "Dress", "Trousers", "Bedsheet"};
        o.amountPaid = i % 3 ? 0 : o.amount;
        OrderItem item;
        item.name = QString::fromLatin1(items[i % 7]);
        item.price = o.amount;
        o.items << item;
        if (i % 2) o.items << item;
        if (i % 6) o.pickupDate = QStringLiteral("%1 Mar").arg(1 + i % 28);
    });
    return list;
}

std::unique_ptr<OrdersTable> makeTable() {
    auto table = std::make_unique<OrdersTable>();
    table->setColumns(orderColumns());
    table->setRowId([](const Order *const &o) { return o->id; });
    table->resize(1000, 700);
    table->show();
    return table;
}

// A data change: counts and rows.
void BM_load(benchmark::State &state) {
    auto table = makeTable();
    OrderSearchIndex none;
    for (auto _ : state) {
        benchmark::DoNotOptimize(countOrders(orders()));
        table->setRows(visibleOrders(orders(), none, OrderFilter::all, QString()));
        QCoreApplication::processEvents(); // the view lays out and paints
    }
}
BENCHMARK(BM_load)->Unit(benchmark::kMillisecond);

// The first search after a change builds the index.
void BM_loadSearchIndex(benchmark::State &state) {
    OrderSearchIndex index;
    for (auto _ : state) index.rebuild(orders());
}
BENCHMARK(BM_loadSearchIndex)->Unit(benchmark::kMillisecond);

void BM_loadCounts(benchmark::State &state) {
    for (auto _ : state) benchmark::DoNotOptimize(countOrders(orders()));
}
BENCHMARK(BM_loadCounts)->Unit(benchmark::kMillisecond);

void BM_loadRows(benchmark::State &state) {
    auto table = makeTable();
    for (auto _ : state) {
        table->setRows(visibleOrders(orders(), OrderSearchIndex(), OrderFilter::all, QString()));
        QCoreApplication::processEvents(); // the view lays out and paints
    }
}
BENCHMARK(BM_loadRows)->Unit(benchmark::kMillisecond);

void BM_filterBySearch(benchmark::State &state) {
    auto table = makeTable();
    OrderSearchIndex index;
    index.rebuild(orders());
    for (auto _ : state) table->setRows(visibleOrders(orders(), index, OrderFilter::all, QStringLiteral("mensah")));
    state.counters["rows"] = table->rowCount();
}
BENCHMARK(BM_filterBySearch)->Unit(benchmark::kMillisecond);

void BM_statusRowsOnly(benchmark::State &state) {
    OrderSearchIndex index;
    for (auto _ : state) benchmark::DoNotOptimize(visibleOrders(orders(), index, OrderFilter::ready, QString()));
}
BENCHMARK(BM_statusRowsOnly)->Unit(benchmark::kMillisecond);

void BM_filterByStatus(benchmark::State &state) {
    auto table = makeTable();
    OrderSearchIndex index;
    index.rebuild(orders());
    for (auto _ : state) table->setRows(visibleOrders(orders(), index, OrderFilter::ready, QString()));
    state.counters["rows"] = table->rowCount();
}
BENCHMARK(BM_filterByStatus)->Unit(benchmark::kMillisecond);

// One header click on a column (direction alternates between iterations).
void BM_sortByColumn(benchmark::State &state) {
    auto table = makeTable();
    table->setRows(visibleOrders(orders(), OrderSearchIndex(), OrderFilter::all, QString()));
    const int column = int(state.range(0));
    for (auto _ : state) table->sortBy(column);
    state.SetLabel(table->columns()[size_t(column)].label.toStdString());
}
BENCHMARK(BM_sortByColumn)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// The first click on a column after the rows changed: its keys are taken and sorted.
// (Later clicks reuse that column's order until the rows change again.)
void BM_firstSortAfterNewRows(benchmark::State &state) {
    auto table = makeTable();
    const QList<const Order *> rows = visibleOrders(orders(), OrderSearchIndex(), OrderFilter::all, QString());
    const int column = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        table->setInitialSort(std::nullopt);
        table->setRows(rows);
        state.ResumeTiming();
        table->sortBy(column);
    }
    state.SetLabel(table->columns()[size_t(column)].label.toStdString());
}
BENCHMARK(BM_firstSortAfterNewRows)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    desktopTheme(ShopAppearance::defaultAppearance());
    orders(); // built once, outside the timings
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
