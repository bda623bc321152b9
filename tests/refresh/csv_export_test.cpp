/*
 * Checks the spreadsheet export from the choice of dates to the saved file. A kind and a period
 * become a query, the fixture's server answers with the file, and exportAndDeliver saves it in the
 * downloads folder and returns a message from which the tests take the path. CsvExportProgress is
 * shared by the exports, so the tests also look at it after a failure. Periods are counted in UTC
 * while the file name carries the local date, which is why several tests fix both the clock and
 * the zone.
 */
#include "refresh_fixture.h"

#include "core/clock.h"
#include "core/files/file_delivery.h"
#include "features/staff/models/attendance_log.h"

#include <QDir>
#include <QRandomGenerator>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <cstdlib>
#include <tuple>
#include <ctime>

using namespace corvela;
using namespace corvela::test;

namespace {

// The default hour lies far from midnight, so a case that names no time does not depend on a
// change of date.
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
        // The last argument lets the new value replace one already set, and tzset makes the C
        // library read it. Without that call the process could go on with the old zone.
        setenv("TZ", zone, 1);
        tzset();
    }
    std::optional<std::string> previous_;
};

class CsvExportTest : public RefreshTest {
protected:
    void SetUp() override {
        RefreshTest::SetUp();
        // An opener that does nothing keeps a saved export from bringing up a folder window during
        // the tests.
        setFolderOpenerForTesting([](const QString &) {});
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp, while the base fixture still stands.
        setFolderOpenerForTesting(nullptr);
        RefreshTest::TearDown();
    }
    static QString savedPath(const QString &message) {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has
        // to return one. The prefix is nine characters long, so mid(9) is the path.
        EXPECT_TRUE(message.startsWith(QStringLiteral("Saved to "))) << message.toStdString();
        return message.mid(9);
    }
    static QByteArray contents(const QString &path) {
        QFile file(path);
        // A file that cannot be opened reads as empty, so compare the result with content that is
        // not empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Hidden files too: a partial download lives under a hidden name.
    static QStringList downloads() {
        return QDir(downloadsDir()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    static QByteArray noise(qsizetype size) {
        // The size must be a multiple of four. The generator fills size / 4 whole words, so a size
        // of 10 would fill 8 bytes and leave the last 2 uninitialized. The fixed seed gives the
        // same bytes on each call, so a failure can be repeated.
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
    // Receiver of the connection below. When the log goes out of scope this object goes with it
    // and the connection ends, so the lambda cannot run later with a dangling this.
    QObject context;
    std::function<void(const Step &)> onStep;
    ProgressLog() {
        QObject::connect(&CsvExportProgress::instance(), &CsvExportProgress::changed, &context, [this] {
            const CsvExportProgress &p = CsvExportProgress::instance();
            steps.append({p.busy(), p.received(), p.total()});
            // Called after the step is stored, so a callback that ends the export still leaves
            // that step in the log.
            if (onStep) onStep(steps.last());
        });
    }
};

const QString kOrdersExport = QStringLiteral("/api/v1/shop/export/orders.csv");

TEST(CsvExportRangeTest, PeriodsFollowTheUtcDate) {
    struct Case {
        QDateTime now;
        CsvExportPeriod period;
        // A null bound means the period is open on that side.
        const char *from;
        const char *to;
    };
    // Both ends are included. Last 30 days counts today as one of them: from 14 February to 15
    // March 2026 is 15 days of February and 15 of March. This month ends today rather than at the
    // month's end, and last month has to cross a year and a leap day correctly.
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
        // A missing bound and a null expectation both become an empty string, so one comparison
        // serves both situations.
        EXPECT_EQ(r.from ? CsvExport::dateText(*r.from) : QString(), c.from ? QString::fromLatin1(c.from) : QString());
        EXPECT_EQ(r.to ? CsvExport::dateText(*r.to) : QString(), c.to ? QString::fromLatin1(c.to) : QString());
    }
    // Years are padded to four digits, which keeps the text in ISO form.
    EXPECT_EQ(CsvExport::dateText(QDate(987, 6, 5)), "0987-06-05");
}

TEST(CsvExportRangeTest, KindsAndPeriodsInTheirOrderWithTheirTexts) {
    QStringList kinds;
    // The slug is also part of the request path and of the file name, so changing one here changes
    // more than a list of choices.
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
    // The same instant gives two dates: the query stays in March because periods use UTC, while
    // the file name below says 1 April because it uses the local date.
    EXPECT_EQ(CsvExport::query(CsvExportKind::orders, CsvExportPeriod::thisMonth),
              (Params{{"from", "2026-03-01"}, {"to", "2026-03-31"}}));
    EXPECT_EQ(CsvExport::fileName(CsvExportKind::orders), "corvela-orders-2026-04-01.csv");
    // Customers send no dates for whatever period is chosen, and the period "all" sends none for
    // whatever kind.
    for (CsvExportPeriod period : CsvExport::kPeriods)
        EXPECT_TRUE(CsvExport::query(CsvExportKind::customers, period).isEmpty());
    for (CsvExportKind kind : CsvExport::kKinds) EXPECT_TRUE(CsvExport::query(kind, CsvExportPeriod::all).isEmpty());
    EXPECT_EQ(CsvExport::query(CsvExportKind::attendance, CsvExportPeriod::lastMonth),
              (Params{{"from", "2026-02-01"}, {"to", "2026-02-28"}}));
}

TEST_F(CsvExportTest, SavesTheServersBytesWithoutOverwriting) {
    // Accra is at UTC+0, so the local date in the file name and the UTC dates in the query agree
    // here.
    ScopedZone accra("Africa/Accra");
    ScopedFixedClock clock(utc(2026, 1, 31, 12));
    AppData::recordNewOrder(order(QStringLiteral("TR-1")));
    // The file is made from the server's records, so the new order has to leave the local queue
    // before the export is asked for.
    drain();
    const QString first = savedPath(runTask(CsvExport::exportAndDeliver(CsvExportKind::orderItems, CsvExportPeriod::thisMonth)));
    // The same kind on the same day gives the same name, so the second file gets " (2)" and the
    // first one stays as it was.
    const QString second = savedPath(runTask(CsvExport::exportAndDeliver(CsvExportKind::orderItems, CsvExportPeriod::thisMonth)));
    EXPECT_EQ(QFileInfo(first).fileName(), "corvela-order-items-2026-01-31.csv");
    EXPECT_EQ(QFileInfo(second).fileName(), "corvela-order-items-2026-01-31 (2).csv");
    const QString ordersFile = savedPath(runTask(CsvExport::exportAndDeliver(CsvExportKind::orders, CsvExportPeriod::all)));
    EXPECT_TRUE(contents(ordersFile).contains("\"TR-1\"")) << contents(ordersFile).toStdString();

    const auto asked = server.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/export/order-items.csv"));
    // Stops here if the count is wrong, since the next lines index the list. The orders export
    // went to another path and is not counted.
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
             // The case changes the stored token to that of a sales user and leaves the staff
             // facts in AppData alone.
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
             // The header promises 8,000,000 bytes but the connection closes after 2,097,152. The
             // status was 200, so the missing rest is what must turn this into a failure, and the
             // part already received must not stay in the folder.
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
        // Comes before arrange, because the offline case puts its own factory in place of this
        // one.
        CsvExport::setClientFactory([this] { return client(); });
        c.arrange(*this);
        // failureMessage takes an exception_ptr, so the exception is kept whatever its type. It
        // stays null if the export went through, and the ASSERT below then ends the test.
        std::exception_ptr failure;
        try {
            runTask(CsvExport::exportAndDeliver(CsvExportKind::orders, CsvExportPeriod::thisMonth));
        } catch (...) {
            failure = std::current_exception();
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(CsvExport::failureMessage(failure), QString::fromUtf8(c.message));
        // The list includes hidden files, so a partial download left behind would fail this too.
        EXPECT_EQ(downloads(), QStringList());
        EXPECT_FALSE(CsvExportProgress::instance().busy());
    }
    // A failure to write on this computer reads the same as a server error.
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
        // An owner is a session with neither a staff id nor a role; a staff member has both.
        AppData::setStaffSessionFacts(c.role ? std::optional(QStringLiteral("U-1")) : std::nullopt, c.role);
        EXPECT_EQ(CsvExport::allowed(), c.allowed) << c.role.value_or(QStringLiteral("owner")).toStdString();
    }
    // Puts the owner's state back, since these facts are held by AppData and not by the test.
    AppData::setStaffSessionFacts(std::nullopt, std::nullopt);
}

// A shop with orders of several lines, part-payments, a tax, a renamed customer and
// shifts in two zones and two months; the files are compared byte for byte.
class CsvExportContentTest : public CsvExportTest {
protected:
    void SetUp() override {
        // The base comes first: it opens the shop whose records are replaced below. They go
        // straight into the server's lists, without the local database or its queue.
        CsvExportTest::SetUp();
        FakeShop &s = shop();
        s.customers = Json::array();
        // The names try the quoting and the encoding: quotes and a comma in the second, letters
        // outside ASCII in the third. C-3 gets no order, so the customer file must also list
        // someone with a count of 0.
        for (auto [id, name, phone] : {std::tuple{"C-1", "Ama Mensah", "0241112223"},
                                       std::tuple{"C-2", "Kwame \"KB\" Boateng, Jr.", "0552223334"},
                                       std::tuple{"C-3", "Ɛfua Ŋkansah", "0203334445"}})
            s.customers.push_back({{"id", id}, {"name", name}, {"phone", phone}});
        s.orders = Json::array();
        // The order still carries the name the customer had when it was taken.
        addOrder("TR-1", "C-1", "Ama", "Mar 2026, 09:15am", OrderStatus::Washing, 115, 50,
                 {item("Shirt", ServiceType::washAndFold, {}, 40, "2 pcs"),
                  item("Suit", ServiceType::dryClean, {ServiceType::ironing}, 60, "1 pc")});
        // The amount is 0 here and in TR-3, and the expected total is then the sum of the items:
        // 80.50 for this order. TR-1 has an amount of 115 over items of 40 + 60, and the
        // difference of 15 is its tax.
        addOrder("TR-2", "C-2", "Kwame", "Feb 2026, 10:00am", OrderStatus::Ready, 0, 80.5,
                 {item("Duvet", ServiceType::specialCare, {}, 80.5, "1 pc")});
        addOrder("TR-3", "C-1", "Ama", "Mar 2026, 16:40pm", OrderStatus::Pending, 0, 0.125,
                 {item("Bedsheet", ServiceType::ironing, {}, 25.5, "3 pcs")});
        s.staff = Json::array({Json{{"id", "S-1"}, {"name", "Esi Owusu"}}, Json{{"id", "S-2"}, {"name", "Kofi Asante"}}});
        s.attendance = Json::array();
        addShift("A-1", "S-1", "Africa/Accra", utc(2026, 3, 2, 8), utc(2026, 3, 2, 16, 30));
        addShift("A-2", "S-2", "Africa/Accra", utc(2026, 2, 27, 7, 45), utc(2026, 2, 27, 15, 5));
        // Nairobi is three hours ahead of UTC, so this shift starts at 01:30 on the 11th in its
        // own zone, although its UTC date is the 10th.
        addShift("A-3", "S-2", "Africa/Nairobi", utc(2026, 3, 10, 22, 30), utc(2026, 3, 11, 6));
        // A shift still open: its clock-out is an empty text and its hours are left blank, not 0.
        addShift("A-4", "S-1", "Africa/Accra", utc(2026, 3, 15, 8), std::nullopt);
    }

    static OrderItem item(const char *name, ServiceType service, QList<ServiceType> extras, double price,
                          const char *quantity) {
        OrderItem i;
        i.name = QString::fromUtf8(name);
        i.service = service;
        i.extraServices = std::move(extras);
        i.price = price;
        i.quantityLabel = QString::fromUtf8(quantity);
        return i;
    }
    void addOrder(const char *id, const char *customerId, const char *nameThen, const char *date, OrderStatus status,
                  double amount, double paid, QList<OrderItem> items) {
        Order o;
        o.id = QString::fromUtf8(id);
        Customer customer;
        customer.id = QString::fromUtf8(customerId);
        customer.name = QString::fromUtf8(nameThen);
        o.customer = customer;
        o.date = QString::fromUtf8(date);
        o.status = status;
        o.amount = amount;
        o.items = std::move(items);
        Json record = o.toJson();
        // Written into the record after toJson, so this value is the one the server holds,
        // whatever the order itself gave.
        record["amountPaid"] = paid;
        shop().orders.push_back(std::move(record));
    }
    void addShift(const char *id, const char *staffId, const char *zone, const QDateTime &in,
                  const std::optional<QDateTime> &out) {
        AttendanceLog log;
        log.id = QString::fromUtf8(id);
        log.staffId = QString::fromUtf8(staffId);
        // Differs from the names in the staff list on purpose: the expected rows show the current
        // name, found through the staff id.
        log.staffName = QStringLiteral("Name at clock-in");
        log.timeZone = QString::fromUtf8(zone);
        log.clockInAt = in;
        log.clockOutAt = out;
        shop().attendance.push_back(log.toJson());
    }
    static QByteArray file(std::initializer_list<const char *> lines) {
        // The file starts with the UTF-8 byte order mark, and each line ends in CRLF, the last one
        // included. A change to either shows in all the comparisons below.
        QByteArray out = "\xEF\xBB\xBF";
        for (const char *line : lines) out += QByteArray(line) + "\r\n";
        return out;
    }
};

TEST_F(CsvExportContentTest, EachExportHoldsWhatItsDescriptionPromisesForThePeriod) {
    // Makes "this month" 1 to 15 March and "last month" the whole of February, which separates
    // TR-2 and A-2 from the other records.
    ScopedFixedClock clock(utc(2026, 3, 15, 12));
    struct Case {
        CsvExportKind kind;
        CsvExportPeriod period;
        QByteArray expected;
    };
    const QByteArray ordersHeader = R"("Order","Customer","Status","Subtotal","Tax","Total","Paid","Balance due")";
    const QByteArray itemsHeader = R"("Order","Customer","Item","Services","Quantity","Price")";
    // C-1 owes 65.00 on TR-1 and 25.375 on TR-3, together 90.375, written as 90.38. A quote inside
    // a field is doubled. C-2 has paid in full and still has a row.
    const QByteArray customers = file({
        R"("Customer","Name","Phone","Orders","Amount owed")",
        R"("C-1","Ama Mensah","0241112223",2,90.38)",
        R"("C-2","Kwame ""KB"" Boateng, Jr.","0552223334",1,0.00)",
        "\"C-3\",\"Ɛfua Ŋkansah\",\"0203334445\",0,0.00",
    });
    // Amounts are rounded one by one when written: TR-3 has 0.125 paid of 25.50, so the file says
    // 0.13 paid and 25.375 as 25.38 due, and the two need not add up to the total. Hours are
    // decimal: 07:45 to 15:05 is 7 h 20 min, or 7.33.
    const QList<Case> cases{
        {CsvExportKind::orders, CsvExportPeriod::all,
         file({ordersHeader.constData(), R"("TR-1","Ama Mensah","Washing",100.00,15.00,115.00,50.00,65.00)",
               R"("TR-2","Kwame ""KB"" Boateng, Jr.","Ready",80.50,0.00,80.50,80.50,0.00)",
               R"("TR-3","Ama Mensah","Pending",25.50,0.00,25.50,0.13,25.38)"})},
        {CsvExportKind::orders, CsvExportPeriod::thisMonth,
         file({ordersHeader.constData(), R"("TR-1","Ama Mensah","Washing",100.00,15.00,115.00,50.00,65.00)",
               R"("TR-3","Ama Mensah","Pending",25.50,0.00,25.50,0.13,25.38)"})},
        {CsvExportKind::orders, CsvExportPeriod::lastMonth,
         file({ordersHeader.constData(), R"("TR-2","Kwame ""KB"" Boateng, Jr.","Ready",80.50,0.00,80.50,80.50,0.00)"})},
        {CsvExportKind::orderItems, CsvExportPeriod::all,
         file({itemsHeader.constData(), R"("TR-1","Ama Mensah","Shirt","Wash & Fold","2 pcs",40.00)",
               R"("TR-1","Ama Mensah","Suit","Dry Clean + Ironing","1 pc",60.00)",
               R"("TR-2","Kwame ""KB"" Boateng, Jr.","Duvet","Special Care","1 pc",80.50)",
               R"("TR-3","Ama Mensah","Bedsheet","Ironing","3 pcs",25.50)"})},
        {CsvExportKind::orderItems, CsvExportPeriod::lastMonth,
         file({itemsHeader.constData(), R"("TR-2","Kwame ""KB"" Boateng, Jr.","Duvet","Special Care","1 pc",80.50)"})},
        // The customer list has no period: every period gives the same file.
        {CsvExportKind::customers, CsvExportPeriod::all, customers},
        {CsvExportKind::customers, CsvExportPeriod::lastMonth, customers},
        // Times in each shift's own zone; the period follows the clock-in's UTC date.
        {CsvExportKind::attendance, CsvExportPeriod::all,
         file({R"("Shift","Staff","Clock in","Clock out","Hours")",
               R"("A-1","Esi Owusu","2026-03-02 08:00","2026-03-02 16:30",8.50)",
               R"("A-2","Kofi Asante","2026-02-27 07:45","2026-02-27 15:05",7.33)",
               R"("A-3","Kofi Asante","2026-03-11 01:30","2026-03-11 09:00",7.50)",
               R"("A-4","Esi Owusu","2026-03-15 08:00","",)"})},
        {CsvExportKind::attendance, CsvExportPeriod::thisMonth,
         file({R"("Shift","Staff","Clock in","Clock out","Hours")",
               R"("A-1","Esi Owusu","2026-03-02 08:00","2026-03-02 16:30",8.50)",
               R"("A-3","Kofi Asante","2026-03-11 01:30","2026-03-11 09:00",7.50)",
               R"("A-4","Esi Owusu","2026-03-15 08:00","",)"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(CsvExport::slug(c.kind).toStdString() + " " + CsvExport::label(c.period).toStdString());
        EXPECT_EQ(runTask(CsvExport::download(c.kind, c.period)).toStdString(), c.expected.toStdString());
    }
}

TEST_F(CsvExportTest, AHundredThousandOrderExportArrivesWhole) {
    shop().exportFillerOrders = 100'000;
    const QString path = savedPath(runTask(CsvExport::exportAndDeliver(CsvExportKind::orders, CsvExportPeriod::all)));
    const QByteArray saved = contents(path);
    // One line for the header and one for each of the 100,000 orders. The check of the last row
    // shows that the end arrived and not just the right number of lines.
    EXPECT_EQ(saved.count('\n'), 100'001);
    EXPECT_TRUE(saved.endsWith("\"ORD-F99999\",\"Filler Customer\",\"Pending\",40.00,0.00,40.00,10.00,30.00\r\n"));
}

TEST_F(CsvExportTest, ALargeFileIsSavedByteForByteWhileItsProgressRises) {
    // Random bytes are not valid text, so a conversion of encoding or line ends on the way to the
    // disk would change them.
    const QByteArray body = noise(6 * 1024 * 1024);
    server.respondNext(QStringLiteral("GET"), kOrdersExport, 200, body, {{"Content-Type", "text/csv"}});
    ProgressLog progress;
    const QString path = savedPath(runTask(CsvExport::exportAndDeliver(CsvExportKind::orders, CsvExportPeriod::all)));
    // EXPECT_TRUE on the comparison, because EXPECT_EQ would print megabytes of noise on a
    // failure.
    EXPECT_TRUE(contents(path) == body);
    // The finished file is alone in the folder: no partial download is left beside it.
    EXPECT_EQ(downloads(), QStringList{QFileInfo(path).fileName()});

    // The start and the end make two steps, so at least two more changes must have been reported
    // in between.
    ASSERT_GE(progress.steps.size(), 4);
    EXPECT_TRUE(progress.steps.first().busy);
    EXPECT_EQ(progress.steps.first().received, 0);
    EXPECT_FALSE(progress.steps.last().busy);
    for (qsizetype i = 1; i < progress.steps.size(); ++i)
        EXPECT_GE(progress.steps[i].received, progress.steps[i - 1].received);
    // The counts stay after the export has ended, so the last step and the fraction still show a
    // complete file.
    EXPECT_EQ(progress.steps.last().received, body.size());
    EXPECT_EQ(progress.steps.last().total, body.size());
    EXPECT_DOUBLE_EQ(CsvExportProgress::instance().fraction(), 1.0);
}

TEST_F(CsvExportTest, AnExportCancelledHalfWayLeavesNoFile) {
    server.respondNext(QStringLiteral("GET"), kOrdersExport, 200, noise(6 * 1024 * 1024));
    ApiClient kept = client();
    // The factory hands out copies of one client, and the callback below cancels through another
    // copy. The test depends on the copies sharing their requests.
    CsvExport::setClientFactory([kept] { return kept; });
    ProgressLog progress;
    progress.onStep = [kept](const ProgressLog::Step &step) mutable {
        // Waits for the first bytes, so the cancel comes when the download has begun and there may
        // be a partial file to remove.
        if (step.received > 0) kept.cancelAll();
    };
    try {
        runTask(CsvExport::exportAndDeliver(CsvExportKind::orders, CsvExportPeriod::all));
        // Reached only if the export returned normally. An exception of another type is not caught
        // here and fails the test as well.
        ADD_FAILURE() << "the export was not cancelled";
    } catch (const HttpFailure &f) {
        EXPECT_EQ(f.kind(), HttpFailure::Kind::cancelled);
    }
    EXPECT_EQ(downloads(), QStringList());
    EXPECT_FALSE(CsvExportProgress::instance().busy());
}

} // namespace
