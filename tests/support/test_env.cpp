/*
 * Gives a test process a temporary home of its own and points the environment at it, so that the
 * folder getters resolve inside it. prepareProcess has to run first, since it fills the static
 * string that homeDir returns and startChild passes on. A child finds that path in its environment
 * and uses the same folders.
 */
#include "test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>

namespace corvela::test {

namespace {
QString &home() {
    static QString h;
    return h;
}

// Leaves an existing, empty folder even where there was none before.
void wipe(const QString &path) {
    QDir dir(path);
    dir.removeRecursively();
    QDir().mkpath(path);
}
} // namespace

QString homeDir() { return home(); }
QString appDataDir() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }
QString documentsDir() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }
QString downloadsDir() { return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation); }

// A variable that is set but empty counts as not set.
bool isChildProcess() {
    const char *inherited = std::getenv(kInheritedHomeVar);
    return inherited && *inherited;
}

QProcess *startChild(const QString &testName, QObject *parent) {
    auto *process = new QProcess(parent);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kInheritedHomeVar), homeDir());
    process->setProcessEnvironment(env);
    // Errors show in the parent's own output, while standard output stays in the process object
    // for the caller to read.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=") + testName, QStringLiteral("--gtest_also_run_disabled_tests")});
    return process;
}

void resetFolders() {
    wipe(appDataDir());
    wipe(documentsDir());
    wipe(downloadsDir());
}

void prepareProcess() {
    // A child process started by a test shares its parent's home.
    const char *inherited = std::getenv(kInheritedHomeVar);
    const bool child = inherited && *inherited;
    std::string pattern;
    if (child) {
        pattern = inherited;
    } else {
        const char *tmp = std::getenv("TMPDIR");
        pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/corvela-test-XXXXXX";
        // mkdtemp writes the unique name over the X's in place, so pattern holds the real path
        // afterwards.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    }
    home() = QString::fromStdString(pattern);
    ::setenv("HOME", pattern.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (pattern + "/.local/share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (pattern + "/.cache").c_str(), 1);
    ::setenv("TZ", kTestTimeZone, 1);
    ::tzset();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QStandardPaths::setTestModeEnabled(true);
    // Only the process that made the home removes it; a child doing so would take it from its
    // parent. The static string in home() was built before this handler is registered, so it still
    // exists when the handler runs.
    if (!child) std::atexit([] { QDir(home()).removeRecursively(); });
}

} // namespace corvela::test
