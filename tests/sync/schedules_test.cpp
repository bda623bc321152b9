#include "schedule_shop.h"

#include <iostream>

using namespace corvela;
using namespace corvela::test;

namespace {

// The seeds every build runs, in batches that ctest runs side by side.
constexpr quint64 kBatchSize = 6;
// Seeds of a soak that once showed a fault, after each batch's own.
const QList<quint64> kFoundBySoak[] = {{1263, 96}, {1288}, {1053, 143}, {1182}};

class SeededSchedule : public ScheduleShop, public ::testing::WithParamInterface<quint64> {};

TEST_P(SeededSchedule, EveryEditKeptAndTheServerAgrees) {
    QList<quint64> seeds;
    for (quint64 seed = GetParam(); seed < GetParam() + kBatchSize; ++seed) seeds << seed;
    seeds << kFoundBySoak[(GetParam() - 1) / kBatchSize];
    for (const quint64 seed : std::as_const(seeds)) {
        const SeedReport report = runSeed(seed);
        EXPECT_TRUE(report.ok()) << "seed " << seed << ":\n" << report.text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Batch1, SeededSchedule, ::testing::Values(quint64(1)));
INSTANTIATE_TEST_SUITE_P(Batch2, SeededSchedule, ::testing::Values(quint64(1 + kBatchSize)));
INSTANTIATE_TEST_SUITE_P(Batch3, SeededSchedule, ::testing::Values(quint64(1 + 2 * kBatchSize)));
INSTANTIATE_TEST_SUITE_P(Batch4, SeededSchedule, ::testing::Values(quint64(1 + 3 * kBatchSize)));

quint64 envNumber(const char *name, quint64 fallback) {
    bool ok = false;
    const quint64 value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

class ScheduleSoak : public ScheduleShop {};

// Thousands of seeds, stopping at the first that fails:
//   CORVELA_SOAK_SEEDS=2000 CORVELA_SOAK_FIRST=1000 sync_tests --gtest_also_run_disabled_tests
//     --gtest_filter=ScheduleSoak.*
// and one seed again with CORVELA_SOAK_FIRST=<seed> CORVELA_SOAK_SEEDS=1. With
// CORVELA_SOAK_ALL=1 it goes on and lists every failing seed.
TEST_F(ScheduleSoak, DISABLED_UntilTheFirstFailingSeed) {
    const quint64 first = envNumber("CORVELA_SOAK_FIRST", 1000);
    const quint64 count = envNumber("CORVELA_SOAK_SEEDS", 200);
    const bool all = envNumber("CORVELA_SOAK_ALL", 0) != 0;
    QList<quint64> failing;
    for (quint64 seed = first; seed < first + count; ++seed) {
        const SeedReport report = runSeed(seed);
        if (report.ok()) {
            if ((seed - first + 1) % 25 == 0) std::cout << "seeds " << first << " to " << seed << " ran" << std::endl;
            continue;
        }
        failing << seed;
        std::cout << (failing.size() == 1 ? "first failing seed: " : "failing seed: ") << seed << "\n"
                  << report.text().toStdString() << std::endl;
        ADD_FAILURE() << "seed " << seed << " fails; replay it with CORVELA_SOAK_FIRST=" << seed
                      << " CORVELA_SOAK_SEEDS=1";
        if (!all) return;
    }
    std::cout << failing.size() << " of " << count << " seeds from " << first << " failed" << std::endl;
}

} // namespace
