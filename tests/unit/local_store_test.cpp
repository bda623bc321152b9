/*
 * Tests the key-value store that keeps settings and cached lists in one local file. Most tests
 * write through the store, drop it, initialise it again and read, so that what they see comes from
 * the file and not from memory. Others put damaged content in the file, or block its folder,
 * before initialising. The last test kills a child process while it is writing and checks what it
 * left behind. In each case the store has to be reset before init() so that it loads the file
 * anew.
 */
#include "core/data/local_store.h"

#include "core/json/json_read.h"
#include "run_task.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <memory>
#include <QThread>

using namespace corvela;
using corvela::test::runTask;

namespace {

class LocalStoreTest : public ::testing::Test {
protected:
    // The order matters: the folders are cleared before init() so that it finds no file from an
    // earlier test, and the old store is dropped so that none of its values carry over.
    void SetUp() override {
        test::resetFolders();
        LocalStore::resetForTesting();
        runTask(LocalStore::init());
    }
    void TearDown() override { LocalStore::resetForTesting(); }

    // Stands in for quitting and starting the program: values held in memory are dropped, then
    // loaded from the file. Folders are left alone.
    static void restart() {
        LocalStore::resetForTesting();
        runTask(LocalStore::init());
    }
    static LocalStore &store() { return LocalStore::instance(); }
    // Stores the text as it is, without checking that it is JSON, so tests can also use it to
    // plant unreadable values.
    static void put(const char *key, const char *text) {
        runTask(store().setText(QString::fromUtf8(key), QString::fromUtf8(text)));
    }
};

TEST_F(LocalStoreTest, ValuesSurviveARestart) {
    runTask(store().setBool(QStringLiteral("notif_order_updates"), false));
    runTask(store().setText(QStringLiteral("receipt_paper"), QStringLiteral("a4")));
    restart();
    // The fallback is the opposite of the stored value, so false can only come from the file.
    EXPECT_FALSE(store().getBool(QStringLiteral("notif_order_updates"), true));
    EXPECT_EQ(store().getText(QStringLiteral("receipt_paper")), QStringLiteral("a4"));
}

// A stored false must win over a fallback of true. Without a second argument the fallback is
// false.
TEST_F(LocalStoreTest, GetBoolFallbackOnlyWhenMissing) {
    EXPECT_TRUE(store().getBool(QStringLiteral("notif_order_updates"), true));
    EXPECT_FALSE(store().getBool(QStringLiteral("notif_order_updates")));
    runTask(store().setBool(QStringLiteral("notif_order_updates"), false));
    EXPECT_FALSE(store().getBool(QStringLiteral("notif_order_updates"), true));
}

// Of the six elements only the two objects are kept, in their order; the number, string, null and
// nested array are skipped. A value that is not a JSON array, or a missing key, gives an empty
// list and no error.
TEST_F(LocalStoreTest, ReadListKeepsOnlyObjects) {
    put("orders", R"([{"id":"a"}, 3, "x", {"id":"b"}, null, []])");
    put("customers", R"({"id":"a"})");
    put("branches", "not json");
    const auto orders = store().readList(QStringLiteral("orders"));
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0]["id"], "a");
    EXPECT_EQ(orders[1]["id"], "b");
    EXPECT_TRUE(store().readList(QStringLiteral("customers")).empty());
    EXPECT_TRUE(store().readList(QStringLiteral("branches")).empty());
    EXPECT_TRUE(store().readList(QStringLiteral("missing")).empty());
}

TEST_F(LocalStoreTest, ReadMapOnlyForObjects) {
    put("shop_profile", R"({"shopName":"Sparkle"})");
    EXPECT_EQ((*store().readMap(QStringLiteral("shop_profile")))["shopName"], "Sparkle");
    // An array is not accepted as a map, even if it holds a single object.
    put("shop_profile", R"([{"shopName":"Sparkle"}])");
    EXPECT_FALSE(store().readMap(QStringLiteral("shop_profile")).has_value());
    put("shop_profile", "{broken");
    EXPECT_FALSE(store().readMap(QStringLiteral("shop_profile")).has_value());
}

TEST_F(LocalStoreTest, ClearAllKeepsTheLegacyOutbox) {
    const char *keys[] = {"orders", "customers", "branches", "staff", "attendance", "shop_profile",
                          "receipt_paper", "receipt_show_logo", "permission_edit_settings"};
    for (const char *k : keys) put(k, "[]");
    runTask(store().setBool(QStringLiteral("notif_system_alerts"), false));
    runTask(store().setBool(QStringLiteral("receipt_auto_print"), true));
    put("sync_outbox_orders", R"([{"id":"TR-1"}])");
    runTask(store().clearAll());
    // Reading after a restart shows that the keys are gone from the file too, not just from
    // memory.
    restart();
    for (const char *k : keys) EXPECT_FALSE(store().getText(QString::fromUtf8(k)).has_value()) << k;
    // Both flags were stored as the opposite of these fallbacks, so getting the fallback back
    // means the stored value was removed.
    EXPECT_TRUE(store().getBool(QStringLiteral("notif_system_alerts"), true));
    EXPECT_FALSE(store().getBool(QStringLiteral("receipt_auto_print")));
    EXPECT_EQ(store().readList(QStringLiteral("sync_outbox_orders")).size(), 1u);
}

// Before init() a write is dropped, not queued: the value is still missing once the store has been
// initialised.
TEST_F(LocalStoreTest, WithoutBackendReadsDefaultsAndDropsWrites) {
    LocalStore::resetForTesting();
    EXPECT_TRUE(store().getBool(QStringLiteral("k"), true));
    runTask(store().setBool(QStringLiteral("k"), false));
    EXPECT_TRUE(store().getBool(QStringLiteral("k"), true));
    runTask(LocalStore::init());
    EXPECT_TRUE(store().getBool(QStringLiteral("k"), true));
}

TEST_F(LocalStoreTest, CorruptFileReadsAsEmptyAndIsKeptAside) {
    runTask(store().setBool(QStringLiteral("a"), true));
    LocalStore::resetForTesting();
    {
        // The inner block closes the file, so the truncated JSON is fully written before init()
        // reads it.
        QFile f(LocalStore::filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("{\"a\": tru");
    }
    runTask(LocalStore::init());
    EXPECT_FALSE(store().getBool(QStringLiteral("a")));
    EXPECT_TRUE(QFile::exists(LocalStore::filePath() + QStringLiteral(".corrupt")));
    // Setting the damaged file aside must leave a store that can save again.
    runTask(store().setBool(QStringLiteral("b"), true));
    restart();
    EXPECT_TRUE(store().getBool(QStringLiteral("b")));
}

TEST_F(LocalStoreTest, AFailedWriteReachesTheCaller) {
    // A file where the app-data folder belongs makes every write fail, also for root.
    LocalStore::resetForTesting();
    const QString dir = test::appDataDir();
    ASSERT_TRUE(QDir(dir).removeRecursively());
    {
        // Opening for writing creates an empty file at the folder's path, and it stays there after
        // the block ends.
        QFile blocker(dir);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    runTask(LocalStore::init());
    // init() accepts the blocked folder without an error; the failure only comes out of the write,
    // as an exception passed on by runTask.
    EXPECT_THROW(runTask(store().setBool(QStringLiteral("a"), true)), FileSystemError);
    // Nothing looks saved that a restart would not find.
    EXPECT_FALSE(store().getBool(QStringLiteral("a")));
    EXPECT_THROW(runTask(store().setText(QStringLiteral("receipt_paper"), QStringLiteral("a4"))), FileSystemError);
    EXPECT_EQ(store().getText(QStringLiteral("receipt_paper")), std::nullopt);
    // Removes the blocking file so that the folder can be created again.
    QFile::remove(dir);
}

// The first damaged file takes the name ending in .corrupt. The second finds it in use and gets
// .corrupt.2, so the earlier content is not overwritten.
TEST_F(LocalStoreTest, EachCorruptFileIsKeptUnderItsOwnName) {
    const QByteArray damaged[] = {"{\"first\": tru", "[\"second\""};
    for (const QByteArray &text : damaged) {
        LocalStore::resetForTesting();
        {
            QFile f(LocalStore::filePath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
        }
        runTask(LocalStore::init());
    }
    QFile first(LocalStore::filePath() + QStringLiteral(".corrupt"));
    QFile second(LocalStore::filePath() + QStringLiteral(".corrupt.2"));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), damaged[0]);
    EXPECT_EQ(second.readAll(), damaged[1]);
}

} // namespace

namespace {

// Child: rewrites one large value for ever, each time with a new complete content.
TEST(LocalStoreChild, DISABLED_WritesForever) {
    // The DISABLED_ prefix keeps this endless test out of normal runs; the test below starts it by
    // name in a process of its own.
    runTask(LocalStore::init());
    for (int i = 0;; ++i) {
        // The value is one letter repeated, a different one in each round, so a mix of two writes
        // would contain two letters.
        const QString value = QString(200000, QLatin1Char('a' + i % 26));
        runTask(LocalStore::instance().setText(QStringLiteral("big"), value));
        runTask(LocalStore::instance().setText(QStringLiteral("counter"), QString::number(i)));
    }
}

TEST(LocalStoreCrash, KilledMidWriteLeavesAReadableFile) {
    test::resetFolders();
    for (int round = 0; round < 4; ++round) {
        // Owned, so a failed assertion still kills the child instead of leaving ctest waiting on it.
        std::unique_ptr<QProcess> child(test::startChild(QStringLiteral("LocalStoreChild.DISABLED_WritesForever")));
        ASSERT_TRUE(child->waitForStarted(int(std::chrono::milliseconds(test::kHangDeadline).count())));
        ASSERT_TRUE(test::waitUntil([] { return QFile::exists(LocalStore::filePath()); }, std::chrono::seconds(60)));
        // Waits 20, 57, 94 and 131 ms, so that the kill lands at different points of the writing.
        QThread::msleep(20 + 37 * round);
        child->kill(); // SIGKILL
        // The child has to be gone before the file is read, or it could still be replacing it.
        child->waitForFinished();
        child.reset();

        LocalStore::resetForTesting();
        runTask(LocalStore::init());
        // init() would have set an unreadable file aside, so a missing .corrupt file means the
        // content could be parsed.
        EXPECT_FALSE(QFile::exists(LocalStore::filePath() + QStringLiteral(".corrupt"))) << round;
        const auto big = LocalStore::instance().getText(QStringLiteral("big"));
        // The child writes this key before any other, so it must be present as soon as the file
        // exists.
        ASSERT_TRUE(big.has_value()) << round;
        EXPECT_EQ(big->size(), 200000);
        // If every character equals the first one, the value comes whole from a single write.
        EXPECT_EQ(big->count(big->front()), 200000);
        LocalStore::resetForTesting();
    }
}

} // namespace
