// Memory of a 100,000-order spreadsheet export: the growth of this process's resident
// set while the file downloads, sampled at every chunk. The fake shop server runs in a
// child process (this program with --serve), so its own copy of the body is not counted.
// Reports `peak_growth_MB` and `body_MB` for the export streamed to its file, beside the
// same body taken into memory.

#include "core/files/file_delivery.h"
#include "core/network/auth_token_store.h"
#include "fake_shop_server.h"
#include "features/settings/data/csv_export.h"

#include "bench_support.h"
#include "run_task.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace corvela;

namespace {

constexpr qsizetype kOrders = 100'000;

qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : 0;
}

// The highest resident set seen since the last start(), sampled every millisecond while
// the event loop runs and whenever sample() is called.
struct PeakWatch {
    qint64 base = 0;
    qint64 peak = 0;
    QTimer timer;
    PeakWatch() {
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] { sample(); });
    }
    void start() {
        base = peak = residentBytes();
        timer.start();
    }
    void stop() {
        sample();
        timer.stop();
    }
    void sample() { peak = std::max(peak, residentBytes()); }
    double growthMB() const { return double(peak - base) / (1024.0 * 1024.0); }
};

QString savedPath(const QString &message) { return message.mid(QStringLiteral("Saved to ").size()); }

struct ChildServer {
    QProcess process;
    HttpOptions options;

    bool start() {
        process.setProgram(QCoreApplication::applicationFilePath());
        process.setArguments({QStringLiteral("--serve")});
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        if (!process.waitForStarted() || !process.waitForReadyRead(60000)) return false;
        const QList<QByteArray> fields = process.readLine().trimmed().split(' ');
        if (fields.size() != 2) return false;
        options.baseUrl = QUrl(QStringLiteral("https://127.0.0.1:") + QString::fromLatin1(fields[0]));
        options.extraCaCertPath = test::FakeShopServer::defaultCertificatePath();
        test::runTask(AuthTokenStore().writeTokens(QString::fromLatin1(fields[1])));
        return true;
    }
    ~ChildServer() {
        if (process.state() == QProcess::NotRunning) return;
        process.kill();
        process.waitForFinished(5000);
    }
};

ChildServer *server = nullptr;

// A small export first, so that the connection, TLS and the network thread are set up
// before anything is measured.
void warmUp() {
    const QString message = test::runTask(CsvExport::exportAndDeliver(CsvExportKind::customers, CsvExportPeriod::all));
    QFile::remove(savedPath(message));
}

void BM_exportStreamedToFile(benchmark::State &state) {
    const HttpOptions options = server->options;
    CsvExport::setClientFactory([options] { return ApiClient(options); });
    setFolderOpenerForTesting([](const QString &) {});
    PeakWatch watch;
    QObject context;
    QObject::connect(&CsvExportProgress::instance(), &CsvExportProgress::changed, &context, [&watch] { watch.sample(); });
    double growth = 0;
    qint64 body = 0;
    warmUp();
    for (auto _ : state) {
        watch.start();
        const QString message = test::runTask(CsvExport::exportAndDeliver(CsvExportKind::orders, CsvExportPeriod::all),
                                              std::chrono::minutes(5));
        watch.stop();
        growth = std::max(growth, watch.growthMB());
        const QString path = savedPath(message);
        body = QFileInfo(path).size();
        QFile::remove(path);
    }
    state.counters["peak_growth_MB"] = growth;
    state.counters["body_MB"] = double(body) / (1024.0 * 1024.0);
}
BENCHMARK(BM_exportStreamedToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same file taken whole into memory, then written out.
void BM_exportHeldInMemory(benchmark::State &state) {
    const HttpOptions options = server->options;
    CsvExport::setClientFactory([options] { return ApiClient(options); });
    setFolderOpenerForTesting([](const QString &) {});
    PeakWatch watch;
    double growth = 0;
    qint64 body = 0;
    warmUp();
    for (auto _ : state) {
        watch.start();
        QByteArray bytes = test::runTask(CsvExport::download(CsvExportKind::orders, CsvExportPeriod::all),
                                         std::chrono::minutes(5));
        body = bytes.size();
        const QString path = savedPath(test::runTask(deliverFile(std::move(bytes), QStringLiteral("held.csv"))));
        watch.stop();
        growth = std::max(growth, watch.growthMB());
        QFile::remove(path);
    }
    state.counters["peak_growth_MB"] = growth;
    state.counters["body_MB"] = double(body) / (1024.0 * 1024.0);
}
BENCHMARK(BM_exportHeldInMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The child: a shop whose orders export holds 100,000 rows; prints "<port> <token>" and
// serves until it is stopped.
int serve(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    test::FakeShopServer fake;
    const quint16 port = fake.start();
    if (port == 0) return 1;
    const QString tenant = fake.addShop(QStringLiteral("0240000001"), QStringLiteral("pass-1234"));
    fake.shop(tenant)->exportFillerOrders = kOrders;
    const QString token = fake.tokenFor(tenant, fake.shop(tenant)->users.first(), std::chrono::hours(2));
    std::printf("%u %s\n", unsigned(port), token.toLatin1().constData());
    std::fflush(stdout);
    // Ends with its parent, should the parent not get to stop it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [] {
        if (::getppid() == 1) QCoreApplication::quit();
    });
    poll.start(200);
    return app.exec();
}

} // namespace

int main(int argc, char **argv) {
    if (argc > 1 && std::strcmp(argv[1], "--serve") == 0) return serve(argc, argv);
    const bench::IsolatedHome home(argc, argv);
    ChildServer child;
    if (!child.start()) {
        std::fprintf(stderr, "export bench: the fake server did not start\n");
        return 1;
    }
    server = &child;
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    server = nullptr;
    return 0;
}
