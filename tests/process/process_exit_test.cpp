// The whole application as a process: it must end, with everything it was told stored,
// when its window is closed or it is asked to stop by a signal.

#include "core/data/app_data.h"
#include "fake_shop_server.h"
#include "ui_test.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <functional>

namespace corvela::test {
namespace {

using namespace std::chrono_literals;

// How long the end may take once asked for: only a hang. What could hold the end (the HTTP
// limits of a request the server never answers) is set far beyond it, and how long a
// healthy end takes is recorded as end_ms, not judged: a loaded machine is slow.
constexpr std::chrono::milliseconds kEndDeadline = kHangDeadline;

struct Visit {
    const char *name;
    QStringList arguments;
    // "close": the window is closed after the change; "closeAtSignIn": before signing in;
    // "signal": the signal comes while the changes are being written.
    const char *scenario;
    int changes;
    int signal = SIGTERM;
};

class ProcessExitTest : public ::testing::TestWithParam<Visit> {};

// Runs one statement that yields one text; empty on any error.
QString single(sqlite3 *db, const char *sql) {
    sqlite3_stmt *statement = nullptr;
    QString value;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return value;
}

const QString kOwnerPhone = QStringLiteral("0240000001");
const QString kPassword = QStringLiteral("pass-1234");

// One run of the application in its own home, against the test's server.
struct AppRun {
    QString scenario;
    QStringList arguments;
    int changes = 0;
    int signal = SIGTERM;
    // Extra variables, such as HTTP limits.
    QList<QPair<QString, QString>> extra;
    // Called with each new line of output; may write to the process.
    std::function<void(const QByteArray &line, QProcess &app)> onLine;

    // Filled by run().
    bool ended = false;
    qint64 endTook = -1;
    QString log;
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;

    // Starts the application and waits until it ended after being asked to (the window
    // closed, or a signal sent at "WRITING").
    void run(const FakeShopServer &server, const QString &home) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            environment.insert(QString::fromLatin1(name), home);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("CORVELA_PROCESS_SERVER"), server.baseUrl().toString());
        environment.insert(QStringLiteral("CORVELA_PROCESS_CA"), FakeShopServer::defaultCertificatePath());
        environment.insert(QStringLiteral("CORVELA_PROCESS_SCENARIO"), scenario);
        environment.insert(QStringLiteral("CORVELA_PROCESS_PHONE"), kOwnerPhone);
        environment.insert(QStringLiteral("CORVELA_PROCESS_PASSWORD"), kPassword);
        environment.insert(QStringLiteral("CORVELA_PROCESS_CHANGES"), QString::number(changes));
        for (const auto &[name, value] : extra) environment.insert(name, value);

        QProcess app;
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::SeparateChannels);
        QByteArray output;
        qsizetype seen = 0;
        QElapsedTimer sinceEnd;
        QObject::connect(&app, &QProcess::readyReadStandardOutput, [&] {
            output += app.readAllStandardOutput();
            for (qsizetype end = output.indexOf('\n', seen); end >= 0; end = output.indexOf('\n', seen)) {
                const QByteArray line = output.mid(seen, end - seen);
                seen = end + 1;
                if (onLine) onLine(line, app);
                if (sinceEnd.isValid()) continue;
                if (line == "CLOSING") sinceEnd.start();
                if (line == "WRITING") {
                    sinceEnd.start();
                    ::kill(pid_t(app.processId()), signal);
                }
            }
        });
        app.start(QStringLiteral(CORVELA_PROCESS_APP), arguments);
        if (!app.waitForStarted(kHangDeadlineMs)) {
            log = app.errorString();
            return;
        }
        // Start-up and sign-in under the sanitizers on a busy machine may take long; only
        // the end is measured.
        ended = waitUntil([&] { return sinceEnd.isValid(); }, 180s) &&
                waitUntil([&] { return app.state() == QProcess::NotRunning; }, kEndDeadline);
        endTook = sinceEnd.isValid() ? sinceEnd.elapsed() : -1;
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(10000);
        }
        log = QString::fromUtf8(output + app.readAllStandardError()).right(6000);
        exitCode = app.exitCode();
        exitStatus = app.exitStatus();
    }
};

QString databaseFile(const QString &home, const QString &name) {
    return QDir(home).filePath(QStringLiteral("Documents/") + name + QStringLiteral(".sqlite"));
}

TEST_P(ProcessExitTest, EndsWithEverythingStored) {
    const Visit &visit = GetParam();
    FakeShopServer server;
    ASSERT_NE(server.start(), 0);
    const QString tenant = server.addShop(kOwnerPhone, kPassword);

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    AppRun app;
    app.scenario = QString::fromLatin1(visit.scenario);
    app.arguments = visit.arguments;
    app.changes = visit.changes;
    app.signal = visit.signal;
    app.run(server, home.path());
    RecordProperty("end_ms", int(app.endTook));
    ASSERT_TRUE(app.ended) << "still running " << app.endTook << " ms after the end was asked for\n"
                           << app.log.toStdString();
    EXPECT_EQ(app.exitStatus, QProcess::NormalExit) << app.log.toStdString();
    EXPECT_EQ(app.exitCode, 0) << app.log.toStdString();

    const bool signedIn = visit.changes > 0;
    const QString name = signedIn ? AppData::databaseNameFor(tenant, std::nullopt) : AppData::kDefaultDatabase;
    const QString file = databaseFile(home.path(), name);
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(single(db, "PRAGMA integrity_check"), QStringLiteral("ok"));
    EXPECT_EQ(single(db, "SELECT count(*) FROM customers WHERE name LIKE 'Process Test %'").toInt(), visit.changes)
        << app.log.toStdString();
    sqlite3_close(db);
}

// The shop's server takes the change and never answers. Closing the window ends the
// process at once, not after the HTTP limits (here far beyond the deadline); the change
// stays queued under its key and reaches the server once on the next start.
TEST(ProcessQuit, ClosingWhileTheServerNeverAnswersEndsAtOnceAndTheChangeGoesOnceLater) {
    const QString kCustomers = QStringLiteral("/api/v1/shop/customers");
    FakeShopServer server;
    ASSERT_NE(server.start(), 0);
    const QString tenant = server.addShop(kOwnerPhone, kPassword);
    server.holdNext(QStringLiteral("POST"), kCustomers);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());

    AppRun first;
    first.scenario = QStringLiteral("closeWhenTold");
    first.changes = 1;
    first.extra = {{QStringLiteral("CORVELA_PROCESS_HTTP_LIMIT_MS"), QStringLiteral("600000")}};
    bool toldToClose = false;
    first.onLine = [&](const QByteArray &line, QProcess &app) {
        if (line != "WAITING") return;
        // The change is being sent: the server holds it.
        if (!waitUntil([&] { return server.heldCount() == 1; })) return;
        toldToClose = true;
        app.write("close\n");
    };
    first.run(server, home.path());
    RecordProperty("end_ms", int(first.endTook));
    ASSERT_TRUE(toldToClose) << "the change never reached the server\n" << first.log.toStdString();
    ASSERT_TRUE(first.ended) << "still running " << first.endTook << " ms after the window closed\n"
                             << first.log.toStdString();
    EXPECT_EQ(first.exitStatus, QProcess::NormalExit) << first.log.toStdString();
    EXPECT_EQ(first.exitCode, 0) << first.log.toStdString();

    const QString file = databaseFile(home.path(), AppData::databaseNameFor(tenant, std::nullopt));
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const QString key = single(db, "SELECT op_id FROM op_log WHERE domain = 'customers' AND state = 'pending'");
    sqlite3_close(db);
    ASSERT_FALSE(key.isEmpty()) << "the change is no longer queued\n" << first.log.toStdString();
    ASSERT_EQ(server.requestsTo(QStringLiteral("POST"), kCustomers).size(), 1);
    EXPECT_TRUE(server.shop(tenant)->customers.empty()) << "held, so never applied";

    AppRun second;
    second.scenario = QStringLiteral("closeWhenSent");
    second.run(server, home.path());
    ASSERT_TRUE(second.ended) << second.log.toStdString();
    EXPECT_EQ(second.exitCode, 0) << second.log.toStdString();
    const QList<RecordedRequest> sent = server.requestsTo(QStringLiteral("POST"), kCustomers);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].idempotencyKey, key);
    EXPECT_EQ(sent[1].idempotencyKey, key);
    int named = 0;
    for (const Json &customer : server.shop(tenant)->customers)
        if (customer.value("name", std::string()) == "Process Test 1") ++named;
    EXPECT_EQ(named, 1);
    ASSERT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(single(db, "SELECT count(*) FROM op_log"), QStringLiteral("0"));
    sqlite3_close(db);
}

const Visit kVisits[] = {
    {"desktop_window_closed", {}, "close", 1},
    {"phone_window_closed", {QStringLiteral("--phone")}, "close", 1},
    {"desktop_sigterm_while_writing", {}, "signal", 200},
    {"phone_sigterm_while_writing", {QStringLiteral("--phone")}, "signal", 200},
    {"desktop_sigint_while_writing", {}, "signal", 200, SIGINT},
    {"desktop_window_closed_at_sign_in", {}, "closeAtSignIn", 0},
    {"phone_window_closed_at_sign_in", {QStringLiteral("--phone")}, "closeAtSignIn", 0},
};

INSTANTIATE_TEST_SUITE_P(Visits, ProcessExitTest, ::testing::ValuesIn(kVisits),
                         [](const ::testing::TestParamInfo<Visit> &visit) { return std::string(visit.param.name); });

} // namespace
} // namespace corvela::test
