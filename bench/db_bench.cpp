// The database layer against the sqlite3 shell doing the same work on the same kind of
// file: durable queued writes, and the full read the orders repository does at start.
// Each benchmark reports `shell_ratio` = our wall time / the shell's.

#include "core/db/app_database.h"
#include "core/db/db_queries.h"
#include "core/db/db_repository.h"
#include "core/db/db_write_queue.h"

#include "bench_support.h"
#include "run_task.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdlib>

#include <sys/resource.h>
#include <time.h>

using namespace corvela;

namespace {

// Builds the write for one order without running it: the lambda captures only the number, and the
// queue calls it later with its connection. Each write makes five inserts' worth of work, one
// order, three items and one log entry, which the shell script below repeats.
struct Writer {
    static DbWriteQueue::Action order(int i) {
        return [i](DbConnection &c) {
            const QString id = QStringLiteral("TR-%1").arg(i, 8, 10, QLatin1Char('0'));
            OrdersCompanion order;
            order.uuid = rowUuid();
            order.publicId = id;
            order.status = QStringLiteral("Pending");
            order.amount = 30.0;
            order.updatedAt = QDateTime::currentDateTime();
            c.insert(OrdersTable(), order);
            for (int k = 0; k < 3; ++k) {
                OrderItemsCompanion item;
                item.uuid = rowUuid();
                // The items point at the uuid generated for the order above, so that field has to
                // be set before this loop.
                item.orderUuid = order.uuid.value().value();
                item.name = QStringLiteral("Shirt");
                item.price = 10.0;
                c.insert(OrderItemsTable(), item);
            }
            logOp(c, QStringLiteral("orders"), Json{{"id", id.toStdString()}}, id, QStringLiteral("create"));
        };
    }
};

// CPU time of this process (every thread) and of its finished children: on a shared
// machine these vary far less than wall time, so `cpu_ratio` shows a change that the
// wall-time ratio hides in the noise.
double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}
double childrenCpuSeconds() {
    rusage usage{};
    // Counts only children that have ended and been waited for, as a running total. A caller
    // therefore takes the difference around a shell run that has already finished.
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs a script through the sqlite3 shell; returns its wall time in seconds.
double shellSeconds(const QString &file, const QByteArray &script) {
    QProcess shell;
    QElapsedTimer timer;
    // Started before the process, so the shell's launch is part of its time.
    timer.start();
    shell.start(QStringLiteral("sqlite3"), {file});
    shell.waitForStarted();
    shell.write(script);
    // End of input is what makes the shell exit once the script is done; with the pipe left open
    // the loop below would not end.
    shell.closeWriteChannel();
    while (shell.state() != QProcess::NotRunning) {
        shell.waitForFinished(100);
        shell.readAllStandardOutput(); // drain, as a reader would
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

QString freshFile(const QString &name) {
    // The -wal and -shm files go with the database, since a leftover log belongs to the old file's
    // contents.
    QFile::remove(AppDatabase::filePathFor(name));
    QFile::remove(AppDatabase::filePathFor(name) + QStringLiteral("-wal"));
    QFile::remove(AppDatabase::filePathFor(name) + QStringLiteral("-shm"));
    AppDatabase db(name);
    // The shell scripts insert into this file without creating any tables, so the schema has to be
    // in it on return. One query is run to its end before the database is closed.
    test::runTask(db.opCount());
    test::runTask(db.close());
    return AppDatabase::filePathFor(name);
}

void BM_queuedOrderWrites(benchmark::State &state) {
    const int batch = 100;
    // Runs on across iterations, so public ids do not repeat, and ends as the number of orders the
    // shell has to write.
    int next = 0;
    double ours = 0;
    {
        freshFile(QStringLiteral("bench_writes"));
        AppDatabase db(QStringLiteral("bench_writes"));
        DbWriteQueue queue(db);
        // A query finished before the timer starts keeps the opening of the database out of the
        // measured time.
        test::runTask(db.opCount());
        QElapsedTimer timer;
        timer.start();
        for (auto _ : state) {
            for (int k = 0; k < batch; ++k) {
                // The single write is not waited for here; the flush after the batch is, so each
                // iteration covers 100 orders from queueing to completion.
                auto t = queue.run(Writer::order(next++));
                Q_UNUSED(t);
            }
            test::runTask(queue.flush());
        }
        // Read before the close, which is therefore not counted.
        ours = double(timer.nsecsElapsed()) / 1e9;
        test::runTask(db.close());
    }
    const QString file = freshFile(QStringLiteral("bench_writes_shell"));
    // With a write-ahead log, FULL syncs the log at every commit, so the shell's writes are
    // durable too.
    QByteArray script = "PRAGMA journal_mode = WAL;\nPRAGMA synchronous = FULL;\n";
    for (int i = 0; i < next; ++i) {
        const QByteArray id = QStringLiteral("TR-%1").arg(i, 8, 10, QLatin1Char('0')).toUtf8();
        // Every order gets its own transaction, so 300 orders mean 300 commits. The uuid is made
        // inside SQL and is unknown to the script, which is why the items below carry a plain 'x'
        // instead.
        script += "BEGIN IMMEDIATE;\nINSERT INTO orders (uuid, public_id, status, amount, updated_at) VALUES "
                  "(lower(hex(randomblob(16))), '" + id + "', 'Pending', 30.0, unixepoch());\n";
        for (int k = 0; k < 3; ++k)
            script += "INSERT INTO order_items (uuid, order_uuid, name, price, updated_at) VALUES "
                      "(lower(hex(randomblob(16))), 'x', 'Shirt', 10.0, unixepoch());\n";
        script += "INSERT INTO op_log (op_id, domain, public_id, verb, payload_json) VALUES ('OP-" + id +
                  "', 'orders', '" + id + "', 'create', '{\"id\":\"" + id + "\"}');\nCOMMIT;\n";
    }
    // The script is complete by now, so only running it is timed, not building its text.
    const double shell = shellSeconds(file, script);
    state.SetItemsProcessed(next);
    state.counters["shell_ratio"] = ours / shell;
}
// Wall time sets the iteration count and the item rate, because CPU time would leave out waiting
// for the disk.
BENCHMARK(BM_queuedOrderWrites)->Unit(benchmark::kMillisecond)->UseRealTime();

// Fills 100,000 orders and 300,000 items. Integer division gives each order three items: items 0,
// 1 and 2 go to o000001, and item 299999 goes to o100000. Changing one row count means changing
// the other.
const char kFill[] =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
    "INSERT INTO orders (uuid, public_id, customer_uuid, date_str, status, amount, amount_paid, created_by, progress, "
    "pickup_date, pickup_time_slot, notes, updated_at) SELECT printf('o%06d', i), printf('TR-%08d', i), 'c1', "
    "'Mar 2025, 14:05pm', 'Washing', i * 1.5, 10.0, 'Ama', 45.0, '2025-03-20', '10:00 - 12:00', 'no starch', "
    "1741000000 + i FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299999) "
    "INSERT INTO order_items (uuid, order_uuid, name, service, price, quantity_label, icon_code_point, updated_at) "
    "SELECT printf('i%06d', i), printf('o%06d', i / 3 + 1), 'Shirt', 'washAndFold,ironing', 12.5, '3 kg', 59457, "
    "1741000000 FROM n;";

void BM_fullOrderRead(benchmark::State &state) {
    const QString file = freshFile(QStringLiteral("bench_read"));
    AppDatabase db(QStringLiteral("bench_read"));
    auto fill = [](DbConnection &c) { c.execScript(QString::fromLatin1(kFill)); };
    test::runTask(db.transaction(fill));
    // Reads the live rows of the same two tables, so both sides go through the same data.
    const QByteArray shellRead = "SELECT * FROM orders WHERE deleted = 0;\n"
                                 "SELECT * FROM order_items WHERE deleted = 0 ORDER BY rowid;\n";
    size_t rows = 0;
    int rounds = 0;
    // The bests start far above any real round, so the first round replaces them.
    double ours = 0, shell = 0, ourBest = 1e9, shellBest = 1e9, ourCpu = 0, shellCpu = 0;
    // The first round also maps the heap's fresh pages (on a virtual machine a few
    // microseconds each), as a start-up does; later rounds reuse what the last one freed.
    double firstRatio = 0, firstMs = 0;
    qint64 ordersNs = 0, itemsNs = 0, freeingNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = processCpuSeconds();
        auto orders = test::runTask(db.allOrders());
        const qint64 afterOrders = timer.nsecsElapsed();
        auto items = test::runTask(db.liveItemsByOrder());
        ordersNs += afterOrders;
        itemsNs += timer.nsecsElapsed() - afterOrders;
        rows = orders.size() + size_t(items.size());
        // Keeps the compiler from dropping a read whose records are not otherwise looked at.
        benchmark::DoNotOptimize(orders.data());
        // Still inside the measured time; shown apart as what the read's records cost to free.
        const qint64 beforeFreeing = timer.nsecsElapsed();
        // Swapping with an empty temporary frees the buffer at the end of this statement, whereas
        // clear() would keep its capacity and leave that cost out.
        std::vector<OrderRow>().swap(orders);
        items = {};
        // One reading serves both the total and the freeing share, so the three parts add up to
        // the round's time.
        const qint64 took = timer.nsecsElapsed();
        freeingNs += took - beforeFreeing;
        ourCpu += processCpuSeconds() - cpuBefore;
        ours += double(took) / 1e9;
        ourBest = std::min(ourBest, double(took) / 1e9);
        // The shell reads the same file right after, so both meet the same load.
        state.PauseTiming();
        // The children's total also holds the shells of earlier rounds, so only the growth over
        // this run is added.
        const double childrenBefore = childrenCpuSeconds();
        const double shellTook = shellSeconds(file, shellRead);
        shellCpu += childrenCpuSeconds() - childrenBefore;
        shell += shellTook;
        shellBest = std::min(shellBest, shellTook);
        state.ResumeTiming();
        // Kept apart because the averages below would hide the dearer first round.
        if (rounds == 0) {
            firstRatio = double(took) / 1e9 / shellTook;
            firstMs = double(took) / 1e6;
        }
        ++rounds;
    }
    test::runTask(db.close());
    state.counters["orders_plus_item_lists"] = double(rows);
    // A ratio of sums, so long rounds weigh more than they would in a mean of per-round ratios;
    // best_ratio beside it compares the quickest round of each side, which need not be the same
    // round.
    state.counters["shell_ratio"] = ours / shell;
    state.counters["best_ratio"] = ourBest / shellBest;
    state.counters["first_ratio"] = firstRatio;
    state.counters["first_ms"] = firstMs;
    state.counters["cpu_ratio"] = ourCpu / shellCpu;
    state.counters["shell_ms"] = shell / rounds * 1e3;
    state.counters["orders_ms"] = double(ordersNs) / 1e6 / rounds;
    state.counters["items_ms"] = double(itemsNs) / 1e6 / rounds;
    state.counters["freeing_ms"] = double(freeingNs) / 1e6 / rounds;
}
// The count is fixed because each round also pays for an untimed shell run; it also keeps the
// divisor `rounds` above zero.
BENCHMARK(BM_fullOrderRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char **argv) {
    // Comes first so that the environment points at the scratch folder before any database path is
    // asked for. The application object keeps a reference to argc, which must outlive it.
    const bench::IsolatedHome home(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
