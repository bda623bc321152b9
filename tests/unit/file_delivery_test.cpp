/*
 * Covers delivery into the Downloads folder: making one file name out of whatever is given,
 * finding a free variant of it, writing, and opening the folder afterwards. deliverFile() takes
 * the bytes and returns a message with the saved path, which tests compare with downloads(name);
 * deliverStream() takes a function that writes to a device. The fixture resets the folders before
 * each test and swaps the folder opener for one that notes the call.
 */
#include "core/errors.h"
#include "core/files/file_delivery.h"

#include "run_task.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace corvela;
using corvela::test::runTask;

namespace {

class FileDeliveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetFolders();
        opened_.clear();
        // The lambda points at this fixture, and googletest makes a new fixture for each test, so
        // the opener is set here and not once for the suite.
        setFolderOpenerForTesting([this](const QString &f) { opened_ << f; });
    }
    static QByteArray read(const QString &path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    static QString downloads(const QString &name) {
        return QDir::toNativeSeparators(test::downloadsDir() + QLatin1Char('/') + name);
    }
    QStringList opened_;
};

TEST(FileDeliveryNames, UniqueCandidates) {
    struct Case {
        const char *name;
        const char *second;
        const char *third;
    };
    // The number goes before the last dot, so "archive.tar.gz" becomes "archive.tar (2).gz". A dot
    // at the very start, as in ".env", does not begin an extension.
    const Case cases[] = {
        {"report.csv", "report (2).csv", "report (3).csv"},
        {".env", ".env (2)", ".env (3)"},
        {"archive.tar.gz", "archive.tar (2).gz", "archive.tar (3).gz"},
        {"README", "README (2)", "README (3)"},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(uniqueCandidate(name, 1), name);
        EXPECT_EQ(uniqueCandidate(name, 2), QString::fromUtf8(c.second));
        EXPECT_EQ(uniqueCandidate(name, 3), QString::fromUtf8(c.third));
    }
}

TEST(FileDeliveryNames, ADeliveredNameIsOneSafeFileName) {
    struct Case {
        const char *given;
        const char *safe;
    };
    // Separators and control characters become "_" one for one and a run of dots shrinks to a
    // single dot, so "../escaped.txt" gives "._escaped.txt". Device names get a leading "_" even
    // with an extension, while "COMPANY.pdf" merely begins like one. Trailing dots and spaces go,
    // and a name with nothing left becomes "file".
    const Case cases[] = {
        {"report.csv", "report.csv"},
        {".env", ".env"},
        {"../escaped.txt", "._escaped.txt"},
        {"..\\..\\escaped.txt", "._._escaped.txt"},
        {"2025/0001.pdf", "2025_0001.pdf"},
        {"/etc/passwd", "_etc_passwd"},
        {"C:evil.pdf", "C_evil.pdf"},
        {"a\tb\nc.csv", "a_b_c.csv"},
        {"what?<>|*\".pdf", "what______.pdf"},
        {"CON", "_CON"},
        {"nul.txt", "_nul.txt"},
        {"COM1.pdf", "_COM1.pdf"},
        {"COMPANY.pdf", "COMPANY.pdf"},
        {"report. ", "report"},
        {"..", "file"},
        {"", "file"},
    };
    for (const auto &c : cases) EXPECT_EQ(safeFileName(QString::fromUtf8(c.given)), QString::fromUtf8(c.safe)) << c.given;
}

TEST_F(FileDeliveryTest, ATooLongNameIsCutToOneThatSavesAndStaysDistinct) {
    struct Case {
        const char *what;
        QString a, b; // differ only past the point where they are cut
        const char *extension;
    };
    // The limit checked below is 255 bytes of UTF-8, not characters: the 200 accented letters
    // would pass a count of characters, yet they take 400 bytes.
    const QString longId = QString(300, QLatin1Char('7'));
    const QString accented = QString(200, QChar(0x00E9)); // 2 bytes each
    const QString wide = QString::fromUtf8("\U0001F9FA").repeated(100); // 4 bytes, two UTF-16 units each
    const Case cases[] = {
        {"a 300-character order identifier", QStringLiteral("receipt-") + longId + QStringLiteral("A.pdf"),
         QStringLiteral("receipt-") + longId + QStringLiteral("B.pdf"), ".pdf"},
        {"letters of two bytes", accented + QStringLiteral("1.csv"), accented + QStringLiteral("2.csv"), ".csv"},
        {"characters outside the basic plane", wide + QStringLiteral("1.pdf"), wide + QStringLiteral("2.pdf"), ".pdf"},
        {"an extension too long to be one", QStringLiteral("a.") + longId + QStringLiteral("1"),
         QStringLiteral("a.") + longId + QStringLiteral("2"), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        test::resetFolders();
        const QString first = runTask(deliverFile("one", c.a));
        const QString second = runTask(deliverFile("two", c.b));
        // Gives the first name again. It has to be cut to the same result, find that taken and get
        // " (2)", still within 255 bytes.
        const QString again = runTask(deliverFile("three", c.a));
        const QStringList saved = QDir(test::downloadsDir()).entryList(QDir::Files, QDir::Name);
        ASSERT_EQ(saved.size(), 3);
        for (const QString &name : saved) {
            EXPECT_LE(name.toUtf8().size(), 255) << name.toStdString();
            EXPECT_TRUE(name.endsWith(QString::fromUtf8(c.extension))) << name.toStdString();
            EXPECT_FALSE(name.contains(QChar(0xFFFD))) << "no character is cut in half";
        }
        const QString fitted = safeFileName(c.a);
        // A cut name is the start of the given one, then "~" and a part that differs between names
        // with the same start, then the extension. What stands before the last "~" must therefore
        // match the given name.
        EXPECT_TRUE(c.a.startsWith(fitted.left(fitted.lastIndexOf(QLatin1Char('~'))))) << "the start is kept";
        EXPECT_GE(fitted.toUtf8().size(), 230) << "and no more is cut than must be";
        EXPECT_EQ(first, QStringLiteral("Saved to ") + downloads(fitted));
        EXPECT_NE(safeFileName(c.b), fitted) << "the two names stay apart";
        EXPECT_EQ(again, QStringLiteral("Saved to ") + downloads(uniqueCandidate(fitted, 2)));
        EXPECT_EQ(read(downloads(fitted)), "one");
        EXPECT_EQ(read(downloads(safeFileName(c.b))), "two");
    }
}

TEST_F(FileDeliveryTest, ANameWithAPathStaysInDownloads) {
    EXPECT_EQ(runTask(deliverFile("x", QStringLiteral("../escaped.txt"))),
              QStringLiteral("Saved to ") + downloads(QStringLiteral("._escaped.txt")));
    EXPECT_EQ(runTask(deliverFile("y", QStringLiteral("2025/0001.pdf"))),
              QStringLiteral("Saved to ") + downloads(QStringLiteral("2025_0001.pdf")));
    EXPECT_EQ(read(downloads(QStringLiteral("2025_0001.pdf"))), QByteArray("y"));
    EXPECT_FALSE(QFileInfo::exists(test::downloadsDir() + QStringLiteral("/../escaped.txt")));
}

TEST_F(FileDeliveryTest, WritesOpensTheFolderAndNeverOverwrites) {
    const QString first = runTask(deliverFile("one", QStringLiteral("report.csv")));
    EXPECT_EQ(first, QStringLiteral("Saved to ") + downloads(QStringLiteral("report.csv")));
    const QString second = runTask(deliverFile("two", QStringLiteral("report.csv")));
    EXPECT_EQ(second, QStringLiteral("Saved to ") + downloads(QStringLiteral("report (2).csv")));
    EXPECT_EQ(read(downloads(QStringLiteral("report.csv"))), "one");
    EXPECT_EQ(read(downloads(QStringLiteral("report (2).csv"))), "two");
    EXPECT_EQ(opened_.size(), 2);
    EXPECT_EQ(QDir(opened_.front()), QDir(test::downloadsDir()));
}

TEST_F(FileDeliveryTest, SkipsNamesTakenBetweenCheckAndWrite) {
    // Files that appear under the next names (as another program might create them) are
    // left alone; the new file goes to the first name that is free at the moment of creation.
    for (const char *taken : {"x.pdf", "x (2).pdf", "x (3).pdf"}) {
        QFile f(downloads(QString::fromUtf8(taken)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    const QString result = runTask(deliverFile("new", QStringLiteral("x.pdf")));
    EXPECT_EQ(result, QStringLiteral("Saved to ") + downloads(QStringLiteral("x (4).pdf")));
    for (const char *taken : {"x.pdf", "x (2).pdf", "x (3).pdf"})
        EXPECT_EQ(read(downloads(QString::fromUtf8(taken))), "keep");
}

TEST_F(FileDeliveryTest, OpenerFailureIsIgnored) {
    // The file is already written when the folder is opened, so a failure here must not make the
    // delivery look failed.
    setFolderOpenerForTesting([](const QString &) { throw std::runtime_error("no file manager"); });
    EXPECT_NO_THROW(runTask(deliverFile("x", QStringLiteral("a.txt"))));
}

TEST_F(FileDeliveryTest, AFailedWriteReachesTheCaller) {
    // A file where the Downloads folder belongs makes the write fail, also for root.
    const QString dir = test::downloadsDir();
    ASSERT_TRUE(QDir(dir).removeRecursively());
    {
        QFile blocker(dir);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    EXPECT_THROW(runTask(deliverFile("x", QStringLiteral("a.txt"))), FileSystemError);
    EXPECT_TRUE(opened_.isEmpty());
    QFile::remove(dir);
}

QCoro::Task<void> writeThenFail(QIODevice *file) {
    // Some data is written before the throw, so there is a partial file to clear away and not just
    // an unopened one.
    file->write(QByteArray(64 * 1024, 'x'));
    throw std::runtime_error("the download broke");
    co_return;
}

TEST_F(FileDeliveryTest, AStreamThatFailsLeavesNothingAndALongNameStillFits) {
    // The name takes 244 bytes, which leaves 11 below the limit of 255. A temporary name made by
    // adding a longer suffix to it would not fit.
    const QString name = QString(240, QLatin1Char('n')) + QStringLiteral(".csv");
    EXPECT_THROW(runTask(deliverStream(name, writeThenFail)), std::runtime_error);
    const auto everything = [] {
        // Hidden and system files are listed too, so that a leftover whose name starts with a dot
        // is noticed.
        return QDir(test::downloadsDir()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    };
    EXPECT_EQ(everything(), QStringList());
    EXPECT_TRUE(opened_.isEmpty());

    EXPECT_EQ(runTask(deliverFile("whole", name)), QStringLiteral("Saved to ") + downloads(name));
    EXPECT_EQ(everything(), QStringList{name});
    EXPECT_EQ(read(downloads(name)), "whole");
}

} // namespace
