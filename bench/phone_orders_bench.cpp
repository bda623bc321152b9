// The phone's Orders tab over 100k orders: once the list is loaded (its search keys and
// sort orders built), each keystroke of the search, a status filter and each of the
// five sorts, with the card list taking the new rows and painting.

#include "features/orders/views/order_card_list.h"
#include "features/orders/views/order_list_filter.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

using namespace corvela;

namespace {

constexpr int kOrders = 100'000;

const QList<Order> &orders() {
    static const QList<Order> list = [] {
        const char *first[] = {"Ama", "Kofi", "Esi", "Yaw", "Abena", "Kwame", "Efua", "Kojo", "akosua", "Nana"};
        const char *last[] = {"Mensah", "Boateng", "Appiah", "Darko", "Owusu", "Asante", "Quaye", "Ansah"};
        QList<Order> out;
        out.reserve(kOrders);
        for (int i = 0; i < kOrders; ++i) {
            Order o;
            o.id = QStringLiteral("TR-%1").arg(i * 7919 % 99999989, 8, 36, QChar('0')).toUpper();
            o.customer.name = QStringLiteral("%1 %2").arg(first[i % 10], last[(i / 10) % 8]);
            o.customer.phone = i % 4 ? QStringLiteral("024%1").arg(1000000 + i * 13 % 8999999) : QString();
            o.date = QStringLiteral("Mar 2025, 14:05pm");
            o.status = kOrderStatuses[size_t(i % 5)];
            o.amount = 10 + (i * 37 % 50000) / 100.0;
            OrderItem item;
            item.name = QStringLiteral("Shirt");
            item.price = o.amount;
            o.items << item;
            out << o;
        }
        return out;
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
