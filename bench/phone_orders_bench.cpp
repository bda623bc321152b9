// The phone's Orders tab over 100k orders: once the list is loaded (its search keys and
// sort orders built), each keystroke of the search, a status filter and each of the
// five sorts, with the card list taking the new rows and painting.

#include "features/orders/views/order_card_list.h"
#include "features/orders/views/order_list_filter.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

using namespace corvela;

namespace {

const QList<Order> &orders() {
    static const QList<Order> list = [] {
        const bench::PeopleStyle style{.spacedPhones = false, .oneSmallFirstName = true};
        return bench::largeOrderList(bench::kLargeList, style, [](Order &o, int) {
            OrderItem item;
            item.name = QStringLiteral("Shirt");
            item.price = o.amount;
            o.items << item;
        });
    }();
    return list;
}

std::unique_ptr<OrderCardList> makeList() {
    auto list = std::make_unique<OrderCardList>();
    list->orders()->setSource(&orders());
    list->resize(390, 700);
    list->show();
    return list;
}

// What a change of the list costs before the timed steps: search keys and sort orders.
void BM_loadIndex(benchmark::State &state) {
    for (auto _ : state) benchmark::DoNotOptimize(OrderListIndex(orders()));
}
BENCHMARK(BM_loadIndex)->Unit(benchmark::kMillisecond);

void run(benchmark::State &state, const OrderQuery &query) {
    auto list = makeList();
    const OrderListIndex index(orders());
    for (auto _ : state) {
        std::vector<int> rows = index.select(query);
        benchmark::DoNotOptimize(orderCountText(orders(), query, qsizetype(rows.size())));
        list->setRows(std::move(rows));
        QCoreApplication::processEvents(); // the view lays out and paints the visible cards
    }
    state.counters["rows"] = list->orders()->rowCount();
}

void BM_searchKeystroke(benchmark::State &state) { run(state, {QStringLiteral("mensa")}); }
BENCHMARK(BM_searchKeystroke)->Unit(benchmark::kMillisecond);

void BM_searchPhoneDigits(benchmark::State &state) { run(state, {QStringLiteral("0241")}); }
BENCHMARK(BM_searchPhoneDigits)->Unit(benchmark::kMillisecond);

void BM_statusFilter(benchmark::State &state) { run(state, {QString(), OrderStatus::Ready}); }
BENCHMARK(BM_statusFilter)->Unit(benchmark::kMillisecond);

void BM_sort(benchmark::State &state) {
    const OrderSort sort = kOrderSorts[state.range(0)];
    state.SetLabel(orderSortLabel(sort).toStdString());
    run(state, {QString(), std::nullopt, sort});
}
BENCHMARK(BM_sort)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    orders(); // built once, outside the timings
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
