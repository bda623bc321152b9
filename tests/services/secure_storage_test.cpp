#include "core/errors.h"
#include "core/network/auth_token_store.h"
#include "core/network/secure_storage.h"
#include "run_task.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

using namespace corvela;
using namespace corvela::test;

namespace {

// Collects what the secure store logs.
class LogCapture {
public:
    LogCapture() {
        current() = this;
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (type == QtCriticalMsg && QByteArray(context.category) == "corvela.secure")
                current()->errors << text;
        });
    }
    ~LogCapture() {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    QStringList errors;

private:
    static LogCapture *&current() {
        static LogCapture *capture = nullptr;
        return capture;
    }
    QtMessageHandler previous_;
};

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void overwrite(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class SecureStorageTest : public ::testing::Test {
protected:
    void SetUp() override { resetFolders(); }

    void writeSecrets() {
        runTask(tokens.writeTokens(QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJ0ZW5hbnQiOiJ0In0.c2lnbmF0dXJl")));
        runTask(tokens.writeOfflineCredential(QStringLiteral("{\"phone\":\"0240000001\",\"password\":\"Sup3r-Secret!\"}")));
        runTask(tokens.writePendingPin(QStringLiteral("OP-7"), QStringLiteral("482193")));
    }

    // The set-aside copies of the data file.
    QStringList asideCopies() const {
        const QFileInfo data(storage.filePath());
        return QDir(data.absolutePath()).entryList({data.fileName() + QStringLiteral(".corrupt*")}, QDir::Files);
    }

    SecureStorage storage;
    AuthTokenStore tokens;
};

TEST_F(SecureStorageTest, NothingReachesTheDiskInTheClear) {
    writeSecrets();
    const QByteArray data = readAll(storage.filePath());
    const QByteArray key = readAll(storage.keyFilePath());
    ASSERT_FALSE(data.isEmpty());
    ASSERT_FALSE(key.isEmpty());
    for (const QByteArray &secret : {QByteArray("eyJhbGciOiJIUzI1NiJ9"), QByteArray("Sup3r-Secret!"),
                                     QByteArray("482193"), QByteArray("auth_access_token"), QByteArray("staff_pin_")}) {
        EXPECT_FALSE(data.contains(secret)) << secret.constData();
        EXPECT_FALSE(key.contains(secret)) << secret.constData();
        EXPECT_FALSE(data.contains(secret.toBase64())) << secret.constData();
    }
    // Only the user may read either file.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    for (const QString &path : {storage.filePath(), storage.keyFilePath()}) {
        const QFileDevice::Permissions permissions = QFileInfo(path).permissions();
        EXPECT_EQ(permissions & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), ownerOnly) << path.toStdString();
    }

    // Another instance, as after a restart, reads the same values.
    EXPECT_EQ(runTask(SecureStorage().read(QStringLiteral("staff_pin_OP-7"))), QStringLiteral("482193"));
    runTask(SecureStorage().remove(QStringLiteral("staff_pin_OP-7")));
    EXPECT_FALSE(runTask(storage.read(QStringLiteral("staff_pin_OP-7"))));
    EXPECT_FALSE(readAll(storage.filePath()).contains("482193"));
}

TEST_F(SecureStorageTest, DamagedFilesReadAsEmptyAndAreLogged) {
    struct Case {
        const char *name;
        std::function<void(const SecureStorage &)> damage;
    };
    const Case cases[] = {
        {"a flipped byte",
         [](const SecureStorage &s) {
             QByteArray bytes = readAll(s.filePath());
             bytes[bytes.size() - 5] = char(bytes[bytes.size() - 5] ^ 0x40);
             overwrite(s.filePath(), bytes);
         }},
        {"truncated", [](const SecureStorage &s) { overwrite(s.filePath(), readAll(s.filePath()).left(10)); }},
        {"empty", [](const SecureStorage &s) { overwrite(s.filePath(), QByteArray()); }},
        {"another key", [](const SecureStorage &s) { overwrite(s.keyFilePath(), QByteArray(32, 'k')); }},
        {"a damaged key", [](const SecureStorage &s) { overwrite(s.keyFilePath(), QByteArray("short")); }},
        {"a missing key", [](const SecureStorage &s) { QFile::remove(s.keyFilePath()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resetFolders();
        writeSecrets();
        c.damage(storage);
        LogCapture log;
        EXPECT_FALSE(runTask(tokens.readAccessToken()));
        EXPECT_FALSE(runTask(tokens.readOfflineCredential()));
        EXPECT_FALSE(log.errors.isEmpty());

        // The store works again after the next write; the damaged file is kept aside.
        runTask(tokens.writeTokens(QStringLiteral("a.b.c")));
        EXPECT_EQ(runTask(tokens.readAccessToken()), QStringLiteral("a.b.c"));
        EXPECT_EQ(asideCopies().size(), 1);
    }
}

TEST_F(SecureStorageTest, EverySetAsideCopyIsKept) {
    for (int round = 0; round < 3; ++round) {
        writeSecrets();
        QByteArray bytes = readAll(storage.filePath());
        bytes[bytes.size() - 5] = char(bytes[bytes.size() - 5] ^ 0x40);
        overwrite(storage.filePath(), bytes);
        LogCapture log;
        EXPECT_FALSE(runTask(tokens.readAccessToken()));
    }
    writeSecrets();
    EXPECT_EQ(asideCopies().size(), 3) << "a later damage never replaces an earlier copy";
}

// A store that cannot be read now (a locked or unreachable file) is not a damaged one:
// the failure reaches the caller and nothing is set aside or replaced.
TEST_F(SecureStorageTest, AFailureToReadPassesToTheCallerAndLosesNothing) {
    for (const bool keyFile : {true, false}) {
        SCOPED_TRACE(keyFile ? "the key file" : "the data file");
        resetFolders();
        writeSecrets();
        const QString path = keyFile ? storage.keyFilePath() : storage.filePath();
        const QString away = path + QStringLiteral(".away");
        ASSERT_TRUE(QFile::rename(path, away));
        ASSERT_TRUE(QDir().mkdir(path)) << "a directory in its place cannot be opened as a file";

        EXPECT_THROW(runTask(tokens.readAccessToken()), FileSystemError);
        EXPECT_THROW(runTask(tokens.readPendingPin(QStringLiteral("OP-7"))), FileSystemError);
        EXPECT_THROW(runTask(tokens.writePendingPin(QStringLiteral("OP-8"), QStringLiteral("111111"))),
                     FileSystemError);

        ASSERT_TRUE(QDir().rmdir(path));
        ASSERT_TRUE(QFile::rename(away, path));
        EXPECT_TRUE(runTask(tokens.readAccessToken()));
        EXPECT_TRUE(runTask(tokens.readOfflineCredential()));
        EXPECT_EQ(runTask(tokens.readPendingPin(QStringLiteral("OP-7"))), QStringLiteral("482193"));
        EXPECT_TRUE(asideCopies().isEmpty());
    }
}

TEST_F(SecureStorageTest, AKeyFileOpenToOthersIsRestrictedOnOpen) {
    writeSecrets();
    ASSERT_TRUE(QFile::setPermissions(storage.keyFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                 QFileDevice::ReadGroup | QFileDevice::ReadOther));
    EXPECT_EQ(runTask(tokens.readPendingPin(QStringLiteral("OP-7"))), QStringLiteral("482193"));
    const QFileDevice::Permissions permissions = QFileInfo(storage.keyFilePath()).permissions();
    EXPECT_EQ(permissions & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace
