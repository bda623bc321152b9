#pragma once

#include <QString>

class QObject;
class QProcess;

namespace corvela::test {

// The process's private home: app data, Documents and Downloads all live under it.
QString homeDir();
QString appDataDir();
QString documentsDir();
QString downloadsDir();

// Empties app data, Documents and Downloads (between tests that share a process).
void resetFolders();

// The time zone every test runs in: not UTC, with a half-hour offset, so code that
// mixes up local and UTC times fails.
inline constexpr const char kTestTimeZone[] = "Asia/Kolkata";

// Child processes for crash tests: the child runs one test of the same executable
// (usually a DISABLED_ one, which ctest never runs on its own) in the parent's home.
inline constexpr const char kInheritedHomeVar[] = "CORVELA_TEST_HOME";
bool isChildProcess();
QProcess *startChild(const QString &testName, QObject *parent = nullptr);

// Sets up the process before QApplication exists: private home, folders, time zone.
void prepareProcess();

} // namespace corvela::test
