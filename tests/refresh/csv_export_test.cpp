#include "refresh_fixture.h"

#include "core/clock.h"
#include "core/files/file_delivery.h"

#include <QDir>
#include <QRandomGenerator>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <cstdlib>
#include <ctime>

using namespace corvela;
using namespace corvela::test;

namespace {

QDateTime utc(int y, int m, int d, int h = 10, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC); }

// The process's local zone for one test.
class ScopedZone {
public:
    explicit ScopedZone(const char *zone) : previous_(std::getenv("TZ")) { set(zone); }
    ~ScopedZone() {
        if (previous_) set(previous_->c_str());
        else {
            unsetenv("TZ");
            tzset();
        }
    }

private:
    static void set(const char *zone) {
        setenv("TZ", zone, 1);
        tzset();
    }
    std::optional<std::string> previous_;
};

class CsvExportTest : public RefreshTest {
protected:
    void SetUp() override {
        RefreshTest::SetUp();
        setFolderOpenerForTesting([](const QString &) {});
    }
    void TearDown() override {
        setFolderOpenerForTesting(nullptr);
        RefreshTest::TearDown();
    }
    static QString savedPath(const QString &message) {
        EXPECT_TRUE(message.startsWith(QStringLiteral("Saved to "))) << message.toStdString();
        return message.mid(9);
    }
    static QByteArray contents(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Hidden files too: a partial download lives under a hidden name.
    static QStringList downloads() {
        return QDir(downloadsDir()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    static QByteArray noise(qsizetype size) {
        QByteArray bytes(size, Qt::Uninitialized);
        QRandomGenerator generator(7);
        generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
        return bytes;
    }
};

// What CsvExportProgress showed, one entry per change.
struct ProgressLog {
    struct Step {
        bool busy;
        qint64 received;
        qint64 total;
    };
    QList<Step> steps;
    QObject context;
    std::function<void(const Step &)> onStep;
    ProgressLog() {
        QObject::connect(&CsvExportProgress::instance(), &CsvExportProgress::changed, &context, [this] {
            const CsvExportProgress &p = CsvExportProgress::instance();
            steps.append({p.busy(), p.received(), p.total()});
            if (onStep) onStep(steps.last());
        });
    }
};

const QString kOrdersExport = QStringLiteral("/api/v1/shop/export/orders.csv");

TEST(CsvExportRangeTest, PeriodsFollowTheUtcDate) {
    struct Case {
        QDateTime now;
        CsvExportPeriod period;
        const char *from;
        const char *to;
    };
    const QList<Case> cases{
        {utc(2026, 3, 15), CsvExportPeriod::all, nullptr, nullptr},
        {utc(2026, 3, 15), CsvExportPeriod::thisMonth, "2026-03-01", "2026-03-15"},
        {utc(2026, 3, 15), CsvExportPeriod::lastMonth, "2026-02-01", "2026-02-28"},
        {utc(2026, 3, 15), CsvExportPeriod::last30Days, "2026-02-14", "2026-03-15"},
        {utc(2026, 1, 10), CsvExportPeriod::lastMonth, "2025-12-01", "2025-12-31"},
        {utc(2024, 3, 1, 0, 30), CsvExportPeriod::lastMonth, "2024-02-01", "2024-02-29"},
        {utc(2024, 3, 1, 0, 30), CsvExportPeriod::last30Days, "2024-02-01", "2024-03-01"},
        // 01:30 on the first of April in Nairobi is still March in UTC.
        {QDateTime(QDate(2026, 4, 1), QTime(1, 30), QTimeZone("Africa/Nairobi")), CsvExportPeriod::thisMonth,
         "2026-03-01", "2026-03-31"},
        {utc(2026, 12, 31, 23, 59), CsvExportPeriod::thisMonth, "2026-12-01", "2026-12-31"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString() + " " + CsvExport::label(c.period).toStdString());
        const CsvExportRange r = CsvExport::range(c.period, c.now);
        EXPECT_EQ(r.from ? CsvExport::dateText(*r.from) : QString(), c.from ? QString::fromLatin1(c.from) : QString());
        EXPECT_EQ(r.to ? CsvExport::dateText(*r.to) : QString(), c.to ? QString::fromLatin1(c.to) : QString());
    }
    EXPECT_EQ(CsvExport::dateText(QDate(987, 6, 5)), "0987-06-05");
}

TEST(CsvExportRangeTest, KindsAndPeriodsInTheirOrderWithTheirTexts) {
    QStringList kinds;
    for (CsvExportKind kind : CsvExport::kKinds) kinds << CsvExport::slug(kind) + "|" + CsvExport::label(kind);
    EXPECT_EQ(kinds, (QStringList{"orders|Orders", "order-items|Order items", "customers|Customers",
                                  "attendance|Staff attendance"}));
    EXPECT_EQ(CsvExport::description(CsvExportKind::customers), "Names, phone numbers, order count and amount owed");
    QStringList periods;
    for (CsvExportPeriod period : CsvExport::kPeriods) periods << CsvExport::label(period);
    EXPECT_EQ(periods, (QStringList{"All time", "This month", "Last month", "Last 30 days"}));
}

TEST(CsvExportRangeTest, QueryAndFileNameAcrossLocalMidnightEastOfUtc) {
    ScopedZone nairobi("Africa/Nairobi");
    ScopedFixedClock clock(utc(2026, 3, 31, 22, 30)); // 01:30 on April 1st in Nairobi
    using Params = QList<QPair<QString, QString>>;
    EXPECT_EQ(CsvExport::query(CsvExportKind::orders, CsvExportPeriod::thisMonth),
              (Params{{"from", "2026-03-01"}, {"to", "2026-03-31"}}));
    EXPECT_EQ(CsvExport::fileName(CsvExportKind::orders), "corvela-orders-2026-04-01.csv");
    for (CsvExportPeriod period : CsvExport::kPeriods)
        EXPECT_TRUE(CsvExport::query(CsvExportKind::customers, period).isEmpty());
    for (CsvExportKind kind : CsvExport::kKinds) EXPECT_TRUE(CsvExport::query(kind, CsvExportPeriod::all).isEmpty());
    EXPECT_EQ(CsvExport::query(CsvExportKind::attendance, CsvExportPeriod::lastMonth),
              (Params{{"from", "2026-02-01"}, {"to", "2026-02-28"}}));
}

TEST_F(CsvExportTest, SavesTheServersBytesWithoutOverwriting) {
    ScopedZone accra("Africa/Accra");
    ScopedFixedClock clock(utc(2026, 1, 31, 12));
    AppData::recordNewOrder(order(QStringLiteral("TR-1")));
    drain();
    const QString first = savedPath(runTask(CsvExport::exportAndDeliver(CsvExportKind::orderItems, CsvExportPeriod::thisMonth)));
    const QString second = savedPath(runTask(CsvExport::exportAndDeliver(CsvExportKind::orderItems, CsvExportPeriod::thisMonth)));
    EXPECT_EQ(QFileInfo(first).fileName(), "corvela-order-items-2026-01-31.csv");
    EXPECT_EQ(QFileInfo(second).fileName(), "corvela-order-items-2026-01-31 (2).csv");
    const QString ordersFile = savedPath(runTask(CsvExport::exportAndDeliver(CsvExportKind::orders, CsvExportPeriod::all)));
    EXPECT_TRUE(contents(ordersFile).contains("\"TR-1\"")) << contents(ordersFile).toStdString();

    const auto asked = server.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/export/order-items.csv"));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].queryValue(QStringLiteral("from")), std::optional(QStringLiteral("2026-01-01")));
    EXPECT_EQ(asked[0].queryValue(QStringLiteral("to")), std::optional(QStringLiteral("2026-01-31")));
}

TEST_F(CsvExportTest, FailuresWriteNothingAndReadAsTheirMessage) {
    struct Case {
        const char *name;
        std::function<void(CsvExportTest &)> arrange;
        const char *message;
    };
    const QList<Case> cases{
        {"a sales role",
         [](CsvExportTest &t) {
             const FakeUser sales = t.server.addStaffUser(t.tenant, QStringLiteral("0209000111"), QStringLiteral("4321"),
                                                          QStringLiteral("sales"));
             runTask(AuthTokenStore().writeTokens(t.server.tokenFor(t.tenant, sales)));
         },
         "Your role cannot export this."},
        {"no answer", [](CsvExportTest &t) { CsvExport::setClientFactory([&t] { return t.offlineClient(); }); },
         "Spreadsheet export needs an internet connection. Try again when online."},
        {"a server error",
         [](CsvExportTest &t) { t.server.failNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/export/orders.csv"), 500); },
         "The export could not be created. Please try again."},
        {"a connection closed half-way through the file",
         [](CsvExportTest &t) {
             t.server.sendRawNext(QStringLiteral("GET"), kOrdersExport,
                                  "HTTP/1.1 200 OK\r\nContent-Type: text/csv\r\nContent-Length: 8000000\r\n"
                                  "Connection: close\r\n\r\n" +
                                      noise(2 * 1024 * 1024));
         },
         "Spreadsheet export needs an internet connection. Try again when online."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        closeClient();
        openClient();
        CsvExport::setClientFactory([this] { return client(); });
        c.arrange(*this);
        std::exception_ptr failure;
        try {
            runTask(CsvExport::exportAndDeliver(CsvExportKind::orders, CsvExportPeriod::thisMonth));
        } catch (...) {
            failure = std::current_exception();
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(CsvExport::failureMessage(failure), QString::fromUtf8(c.message));
        EXPECT_EQ(downloads(), QStringList());
        EXPECT_FALSE(CsvExportProgress::instance().busy());
    }
    EXPECT_EQ(CsvExport::failureMessage(std::make_exception_ptr(FileSystemError(QStringLiteral("Cannot write file"), QString()))),
              "The export could not be created. Please try again.");
}

TEST_F(CsvExportTest, OnlyOwnersManagersAndAuditorsMayExport) {
    struct Case {
        std::optional<QString> role;
        bool allowed;
    };
    for (const Case &c : {Case{std::nullopt, true}, Case{QStringLiteral("manager"), true},
                          Case{QStringLiteral("auditing"), true}, Case{QStringLiteral("sales"), false}}) {
        AppData::setStaffSessionFacts(c.role ? std::optional(QStringLiteral("U-1")) : std::nullopt, c.role);
        EXPECT_EQ(CsvExport::allowed(), c.allowed) << c.role.value_or(QStringLiteral("owner")).toStdString();
    }
    AppData::setStaffSessionFacts(std::nullopt, std::nullopt);
}

TEST_F(CsvExportTest, AHundredThousandOrderExportArrivesWhole) {
    shop().exportFillerOrders = 100'000;
    const QString path = savedPath(runTask(CsvExport::exportAndDeliver(CsvExportKind::orders, CsvExportPeriod::all)));
    const QByteArray saved = contents(path);
    EXPECT_EQ(saved.count('\n'), 100'001);
    EXPECT_TRUE(saved.endsWith("ORD-F99999,\"Filler Customer\",Pending,40.00,10.00,30.00\n"));
}

TEST_F(CsvExportTest, ALargeFileIsSavedByteForByteWhileItsProgressRises) {
    const QByteArray body = noise(6 * 1024 * 1024);
    server.respondNext(QStringLiteral("GET"), kOrdersExport, 200, body, {{"Content-Type", "text/csv"}});
    ProgressLog progress;
    const QString path = savedPath(runTask(CsvExport::exportAndDeliver(CsvExportKind::orders, CsvExportPeriod::all)));
    EXPECT_TRUE(contents(path) == body);
    EXPECT_EQ(downloads(), QStringList{QFileInfo(path).fileName()});

    ASSERT_GE(progress.steps.size(), 4);
    EXPECT_TRUE(progress.steps.first().busy);
    EXPECT_EQ(progress.steps.first().received, 0);
    EXPECT_FALSE(progress.steps.last().busy);
    for (qsizetype i = 1; i < progress.steps.size(); ++i)
        EXPECT_GE(progress.steps[i].received, progress.steps[i - 1].received);
    EXPECT_EQ(progress.steps.last().received, body.size());
    EXPECT_EQ(progress.steps.last().total, body.size());
    EXPECT_DOUBLE_EQ(CsvExportProgress::instance().fraction(), 1.0);
}

TEST_F(CsvExportTest, AnExportCancelledHalfWayLeavesNoFile) {
    server.respondNext(QStringLiteral("GET"), kOrdersExport, 200, noise(6 * 1024 * 1024));
    ApiClient kept = client();
    CsvExport::setClientFactory([kept] { return kept; });
    ProgressLog progress;
    progress.onStep = [kept](const ProgressLog::Step &step) mutable {
        if (step.received > 0) kept.cancelAll();
    };
    try {
        runTask(CsvExport::exportAndDeliver(CsvExportKind::orders, CsvExportPeriod::all));
        ADD_FAILURE() << "the export was not cancelled";
    } catch (const HttpFailure &f) {
        EXPECT_EQ(f.kind(), HttpFailure::Kind::cancelled);
    }
    EXPECT_EQ(downloads(), QStringList());
    EXPECT_FALSE(CsvExportProgress::instance().busy());
}

} // namespace
