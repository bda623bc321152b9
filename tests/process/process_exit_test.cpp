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

namespace corvela::test {
namespace {

using namespace std::chrono_literals;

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

TEST_P(ProcessExitTest, EndsWithEverythingStored) {
    const Visit &visit = GetParam();
    FakeShopServer server;
    ASSERT_NE(server.start(), 0);
    const QString ownerPhone = QStringLiteral("0240000001");
    const QString password = QStringLiteral("pass-1234");
    const QString tenant = server.addShop(ownerPhone, password);

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        environment.insert(QString::fromLatin1(name), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("CORVELA_PROCESS_SERVER"), server.baseUrl().toString());
    environment.insert(QStringLiteral("CORVELA_PROCESS_CA"), FakeShopServer::defaultCertificatePath());
    environment.insert(QStringLiteral("CORVELA_PROCESS_SCENARIO"), QString::fromLatin1(visit.scenario));
    environment.insert(QStringLiteral("CORVELA_PROCESS_PHONE"), ownerPhone);
    environment.insert(QStringLiteral("CORVELA_PROCESS_PASSWORD"), password);
    environment.insert(QStringLiteral("CORVELA_PROCESS_CHANGES"), QString::number(visit.changes));

    QProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::SeparateChannels);
    QByteArray output;
    QElapsedTimer sinceEnd;
    QObject::connect(&app, &QProcess::readyReadStandardOutput, [&] {
        output += app.readAllStandardOutput();
        if (sinceEnd.isValid()) return;
        if (output.contains("CLOSING\n")) sinceEnd.start();
        if (output.contains("WRITING\n")) {
            sinceEnd.start();
            ::kill(pid_t(app.processId()), visit.signal);
        }
    });
    app.start(QStringLiteral(CORVELA_PROCESS_APP), visit.arguments);
    ASSERT_TRUE(app.waitForStarted(30000)) << app.errorString().toStdString();

    // Start-up and sign-in under the sanitizers on a busy machine may take long; only the
    // end is measured.
    const bool ended = waitUntil([&] { return sinceEnd.isValid(); }, 180s) &&
                       waitUntil([&] { return app.state() == QProcess::NotRunning; }, 5s);
    const qint64 endTook = sinceEnd.isValid() ? sinceEnd.elapsed() : -1;
    RecordProperty("end_ms", int(endTook));
    if (app.state() != QProcess::NotRunning) {
        app.kill();
        app.waitForFinished(10000);
    }
    const QString log = QString::fromUtf8(output + app.readAllStandardError()).right(6000);
    ASSERT_TRUE(ended) << "still running " << endTook << " ms after the end was asked for\n" << log.toStdString();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << log.toStdString();
    EXPECT_EQ(app.exitCode(), 0) << log.toStdString();

    const bool signedIn = visit.changes > 0;
    const QString name = signedIn ? AppData::databaseNameFor(tenant, std::nullopt) : AppData::kDefaultDatabase;
    const QString file = QDir(home.path()).filePath(QStringLiteral("Documents/") + name + QStringLiteral(".sqlite"));
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(single(db, "PRAGMA integrity_check"), QStringLiteral("ok"));
    EXPECT_EQ(single(db, "SELECT count(*) FROM customers WHERE name LIKE 'Process Test %'").toInt(), visit.changes)
        << log.toStdString();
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
