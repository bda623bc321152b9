// Start-up of the application-data facade over a large shop: from AppData::init (and
// from the switch to an account's database) until every repository holds its records,
// beside the sqlite3 shell reading the same tables of the same file in the same run;
// and the orders repository's full read beside the shell printing the same rows.
// Reports `shell_ratio` (ours / the shell's), the resident memory after loading and the
// database file size.

#include "core/data/app_data.h"
#include "core/data/local_store.h"
#include "core/db/app_database.h"
#include "core/db/db_connection.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/drift_orders_repository.h"

#include "bench_support.h"
#include "run_task.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace corvela;

namespace {

const char kFill[] =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
    "INSERT INTO customers (uuid, public_id, name, phone, tier, address, outstanding_balance, total_orders, "
    "last_order_date, updated_at) SELECT printf('c%05d', i), printf('CUS-%08d', i), printf('Customer %d', i), "
    "printf('0244%06d', i), 'Regular', 'Osu, Accra', 0.0, 5, 'Mar 2025', 1741000000 FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
    "INSERT INTO orders (uuid, public_id, customer_uuid, date_str, status, amount, amount_paid, created_by, progress, "
    "pickup_date, pickup_time_slot, notes, updated_at) SELECT printf('o%06d', i), printf('TR-%08d', i), "
    "printf('c%05d', i % 20000 + 1), 'Mar 2025, 14:05pm', 'Washing', i * 1.5, 10.0, 'Ama', 45.0, '2025-03-20', "
    "'10:00 - 12:00', 'no starch', 1741000000 + i FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299999) "
    "INSERT INTO order_items (uuid, order_uuid, name, service, price, quantity_label, icon_code_point, updated_at) "
    "SELECT printf('i%06d', i), printf('o%06d', i / 3 + 1), 'Shirt', 'washAndFold,ironing', 12.5, '3 kg', 59457, "
    "1741000000 FROM n;"
    "INSERT INTO sync_state (key, value) VALUES ('prefs_migrated_v1', '1'), ('demo_cleanup_v1', '1');";

const char kShellRead[] = "SELECT * FROM orders WHERE deleted = 0;\n"
                          "SELECT * FROM order_items WHERE deleted = 0 ORDER BY rowid;\n"
                          "SELECT * FROM customers WHERE deleted = 0;\n"
                          "SELECT * FROM branches WHERE deleted = 0;\n"
                          "SELECT * FROM staff_members WHERE deleted = 0;\n"
                          "SELECT * FROM attendance_logs;\n"
                          "SELECT * FROM shop_profile_table;\n"
                          "SELECT * FROM sync_state;\n";

// The rows the orders repository reads into its list.
const char kShellOrderRead[] = "SELECT * FROM orders WHERE deleted = 0;\n"
                               "SELECT * FROM order_items WHERE deleted = 0 ORDER BY rowid;\n"
                               "SELECT * FROM customers;\n";

double shellSeconds(const QString &file, const QByteArray &script) {
    QProcess shell;
    QElapsedTimer timer;
    timer.start();
    shell.start(QStringLiteral("sqlite3"), {file});
    shell.waitForStarted();
    shell.write(script);
    shell.closeWriteChannel();
    while (shell.state() != QProcess::NotRunning) {
        shell.waitForFinished(100);
        shell.readAllStandardOutput(); // drain, as a reader would
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

void removeFile(const QString &name) {
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(AppDatabase::filePathFor(name) + QLatin1String(suffix));
}

QString filledFile(const QString &name) {
    removeFile(name);
    AppDatabase db(name);
    auto fill = [](DbConnection &c) { c.execScript(QString::fromLatin1(kFill)); };
    test::runTask(db.transaction(fill));
    test::runTask(db.close());
    return AppDatabase::filePathFor(name);
}

// A line of /proc/self/status in MiB: "VmRSS", or its "RssAnon" (heap, stacks) and
// "RssFile" (code and mapped files) parts.
double statusMiB(const QByteArray &key = "VmRSS") {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key + ':')) return line.mid(key.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}
double residentMiB() { return statusMiB(); }

void report(benchmark::State &state, const QString &file, double ours, double rssBefore) {
    state.counters["rss_before_init_MiB"] = rssBefore;
    const double shell = shellSeconds(file, kShellRead);
    state.counters["orders"] = double(AppData::orders().orders().size());
    state.counters["customers"] = double(AppData::customers().customers().size());
    state.counters["shell_ms"] = shell * 1e3;
    state.counters["shell_ratio"] = ours / shell;
    const double rss = residentMiB();
    const double fileMiB = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
    state.counters["rss_MiB"] = rss;
    state.counters["rss_anon_MiB"] = statusMiB("RssAnon");
    state.counters["file_MiB"] = fileMiB;
    state.counters["rss_per_file"] = rss / fileMiB; // the ratio of the same reading, not a second one
#if defined(__GLIBC__)
    // What the resident memory holds: blocks in use, and freed memory the heap keeps.
    const struct mallinfo2 heap = mallinfo2();
    state.counters["heap_used_MiB"] = double(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
    state.counters["heap_free_MiB"] = double(heap.fordblks) / (1024.0 * 1024.0);
#endif
}

// Start-up on the default database, chores and the reload after them included.
void BM_initDefaultDatabase(benchmark::State &state) {
    const QString file = filledFile(AppData::kDefaultDatabase);
    double total = 0;
    double rssBefore = 0;
    int rounds = 0;
    for (auto _ : state) {
        AppData::resetForTesting();
        rssBefore = residentMiB();
        QElapsedTimer timer;
        timer.start();
        test::runTask(AppData::init());
        total += double(timer.nsecsElapsed()) / 1e9;
        ++rounds;
        state.PauseTiming();
        if (rounds < int(state.max_iterations)) test::runTask(AppData::db().close());
        state.ResumeTiming();
    }
    report(state, file, total / rounds, rssBefore);
    test::runTask(AppData::db().close());
    AppData::resetForTesting();
}
BENCHMARK(BM_initDefaultDatabase)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The switch from an empty default database to the shop's: the start-up of a signed-in
// user, whose data lives in the account's file.
void BM_bindAccountDatabase(benchmark::State &state) {
    removeFile(AppData::kDefaultDatabase);
    const QString name = AppData::databaseNameFor(QStringLiteral("bench-shop"), std::nullopt);
    const QString file = filledFile(name);
    double total = 0;
    double rssBefore = 0;
    int rounds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        AppData::resetForTesting();
        test::runTask(AppData::init());
        rssBefore = residentMiB();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        test::runTask(AppData::bindAccount(QStringLiteral("bench-shop"), QString(), std::nullopt));
        total += double(timer.nsecsElapsed()) / 1e9;
        ++rounds;
        state.PauseTiming();
        if (rounds < int(state.max_iterations)) test::runTask(AppData::db().close());
        state.ResumeTiming();
    }
    report(state, file, total / rounds, rssBefore);
    test::runTask(AppData::db().close());
    AppData::resetForTesting();
}
BENCHMARK(BM_bindAccountDatabase)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The full read of the orders repository (orders, their items and their customers into
// the live list), as every reload does it.
void BM_fullOrderRead(benchmark::State &state) {
    const QString file = filledFile(AppData::kDefaultDatabase);
    AppData::resetForTesting();
    test::runTask(AppData::init());
    double total = 0;
    double best = 1e9;
    int rounds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        test::runTask(AppData::orders().reload());
        const double took = double(timer.nsecsElapsed()) / 1e9;
        total += took;
        best = std::min(best, took);
        ++rounds;
    }
    // A loaded machine shows in both: compare the best of each side as well as the means.
    double shellTotal = 0;
    double shellBest = 1e9;
    for (int i = 0; i < 3; ++i) {
        const double took = shellSeconds(file, kShellOrderRead);
        shellTotal += took;
        shellBest = std::min(shellBest, took);
    }
    state.counters["orders"] = double(AppData::orders().orders().size());
    state.counters["shell_ms"] = shellTotal / 3 * 1e3;
    state.counters["shell_ratio"] = (total / rounds) / (shellTotal / 3);
    state.counters["best_ms"] = best * 1e3;
    state.counters["shell_best_ms"] = shellBest * 1e3;
    state.counters["best_ratio"] = best / shellBest;
    test::runTask(AppData::db().close());
    AppData::resetForTesting();
}
BENCHMARK(BM_fullOrderRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char **argv) {
    const bench::IsolatedHome home(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
