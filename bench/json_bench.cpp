// Reading server answers: one object of many keys must parse in time linear in its size
// (the stock ordered parse inserts each key by a linear search), and a typical page of
// orders must stay cheap.

#include "core/json/json_parse.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string manyKeys(int count) {
    std::string text = "{";
    for (int i = 0; i < count; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    return text + "}";
}

std::string orderPage(int orders) {
    std::string text = R"({"data": {"content": [)";
    for (int i = 0; i < orders; ++i) {
        if (i) text += ',';
        text += R"({"id": "TR-)" + std::to_string(i) +
                R"(", "customer": {"id": "C-1", "name": "Ama", "phone": "0244000111"}, "date": "Mar 2025",
                "status": "Washing", "amount": 40.5, "amountPaid": 10, "items": [{"name": "Shirt", "price": 20,
                "service": "Wash,Iron", "quantityLabel": "2 pcs"}], "branchId": "BR-MAIN"})";
    }
    return text + R"(], "last": false, "totalPages": 9}})";
}

void BM_parseManyKeys(benchmark::State &state) {
    const std::string text = manyKeys(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(corvela::json::parseBounded(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_parseManyKeys)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

void BM_parseOrderPage(benchmark::State &state) {
    const std::string text = orderPage(20);
    for (auto _ : state) benchmark::DoNotOptimize(corvela::json::parseBounded(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_parseOrderPage);

} // namespace

BENCHMARK_MAIN();
