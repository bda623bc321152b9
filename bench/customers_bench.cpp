// The phone's customer lists over 100k customers, per keystroke: the new-order customer
// step's results (server matches, then local ones) and the Customers tab's filter and
// search, each with the list view taking the rows.

#include "features/customers/data/customer_search.h"
#include "features/customers/views/customer_card_list.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

using namespace corvela;

namespace {

const QList<Customer> &customers() {
    static const QList<Customer> list = bench::largeCustomerList(bench::kLargeList, [](Customer &c, int i) {
        if (i % 3 == 0) c.tier = QStringLiteral("Gold");
        if (i % 4 == 0) c.outstandingBalance = 12.5;
        if (i % 5 == 0) c.lastOrderDate = QStringLiteral("Mar 2025");
    });
    return list;
}

// What a user types, one keystroke after another.
const QStringList kTyping{QStringLiteral("a"), QStringLiteral("am"), QStringLiteral("ama"), QStringLiteral("ama "),
                          QStringLiteral("ama m"), QStringLiteral("024"), QStringLiteral("0241")};

void CustomerStepPerKeystroke(benchmark::State &state) {
    CustomerCardList list(CustomerCardList::Look::orderStep);
    list.resize(390, 500);
    const QList<Customer> remote = customers().mid(0, 20);
    qsizetype i = 0;
    for (auto _ : state) {
        const QString &query = kTyping[i++ % kTyping.size()];
        list.setRows(customerStepRows(remote, customers(), query));
        benchmark::DoNotOptimize(list.count());
    }
}
BENCHMARK(CustomerStepPerKeystroke)->Unit(benchmark::kMillisecond);

void CustomersTabPerKeystroke(benchmark::State &state) {
    CustomerCardList list(CustomerCardList::Look::directory);
    list.resize(390, 600);
    const auto filter = CustomerFilter(state.range(0));
    qsizetype i = 0;
    for (auto _ : state) {
        const QString &query = kTyping[i++ % kTyping.size()];
        list.setRows(customerRows(customers(), filter, query));
        benchmark::DoNotOptimize(list.count());
    }
}
BENCHMARK(CustomersTabPerKeystroke)->Arg(int(CustomerFilter::all))->Arg(int(CustomerFilter::outstanding))->Unit(benchmark::kMillisecond);

// The tab with no search text: every customer listed.
void CustomersTabUnfiltered(benchmark::State &state) {
    CustomerCardList list(CustomerCardList::Look::directory);
    list.resize(390, 600);
    for (auto _ : state) {
        list.setRows(customerRows(customers(), CustomerFilter::all, QString()));
        benchmark::DoNotOptimize(list.count());
    }
}
BENCHMARK(CustomersTabUnfiltered)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    customers();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
