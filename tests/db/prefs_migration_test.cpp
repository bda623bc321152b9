/*
 * Runs the one-time import of legacy JSON lists from the key-value LocalStore into the SQLite
 * database and checks the resulting rows. A test puts JSON text under the legacy keys, calls
 * run(), then reads the tables back with plain SQL, so the stored columns are checked apart from
 * the row mappers. The store is a singleton and is reset around each test, while the database
 * under test is whichever one open() last placed in db_. The tests cover a full import, shift
 * record round trips, a repeated run, input that yields no rows, and single entries that cannot be
 * stored.
 */
#include "db_test_support.h"

#include "core/clock.h"
#include "core/data/local_store.h"
#include "core/db/prefs_migration.h"
#include "core/db/staff_row_mappers.h"
#include "core/db/state_keys.h"
#include "core/errors.h"

#include <QDateTime>

using namespace corvela;
using namespace corvela::test;

namespace {

// Built in local time, so its epoch value depends on the machine's time zone. The updated_at
// checks derive their expected number from this same constant, which keeps them correct in any
// zone.
const QDateTime kNow(QDate(2025, 3, 14), QTime(9, 0), Qt::LocalTime);

// Five entries give three rows. CUS-2 is kept because it has an identifier even though its name is
// blank. The entry whose id, name and phone are all blank is dropped, and so is the bare 7. Kofi
// has only a phone: it is stored with its spaces but matched trimmed, which lets order TR-5 with
// "0555" find this row.
const char *kCustomers = R"([
  {"id": "CUS-1", "name": "Ama", "phone": "0244", "tier": "Gold", "address": "Osu", "outstandingBalance": 12.5,
   "totalOrders": 3, "lastOrderDate": "Mar 2025"},
  {"id": "CUS-2", "name": " ", "phone": ""},
  {"id": " ", "name": "", "phone": "  "},
  7,
  {"name": "Kofi", "phone": " 0555 "}
])";

// Each order exercises one way of finding its customer. TR-1 matches by id; TR-2 creates a walk-in
// that TR-3 reuses through the trimmed phone, so the row keeps the name "Walk"; TR-4 is blank
// throughout and gets no customer; TR-5 reaches Kofi from the customers list. The last two have
// neither order id nor phone and end up on one shared customer row.
const char *kOrders = R"([
  {"id": "TR-1", "customer": {"id": "CUS-1", "name": "Ama"}, "date": "Mar 2025, 9:00am", "status": "Washing",
   "amount": 100, "amountPaid": 40, "progress": 45, "branchId": "BR-002", "createdBy": "ST-9",
   "pickupDate": "Mar 16, 2025", "pickupTimeSlot": "10:00 AM", "notes": "Starch",
   "items": [{"name": "Suit", "service": "dryClean,ironing", "price": 60, "quantityLabel": "1 pc", "iconCodePoint": 59992},
             {"name": "Shirts", "price": 40, "quantityLabel": "4 pcs"}]},
  {"id": "TR-2", "customer": {"name": "Walk", "phone": "0200"}, "amount": 10},
  {"id": "TR-3", "customer": {"name": "Walk again", "phone": " 0200 "}},
  {"id": "TR-4", "customer": {"id": "", "name": " ", "phone": ""}},
  {"id": "TR-5", "customer": {"name": "Kofi", "phone": "0555"}},
  {"customer": {"name": "Nobody's phone"}},
  {"customer": {"name": "Second without phone"}}
])";

const char *kBranches = R"([
  {"id": "BR-002", "name": "East", "address": "3 Lagos Ave", "phone": "030", "manager": "Yaw", "status": "pending",
   "operatingHours": "08:00 - 18:00", "joinedDate": "March 01, 2024", "capacity": 50, "openOrders": 4,
   "staffCount": 2, "revenueToday": 75.5, "utilization": 40}
])";

// The attendance record nested in the member has no staffId of its own, so its owner can only come
// from the member that contains it.
const char *kStaff = R"([
  {"id": "ST-9", "name": "Efua", "role": "manager", "status": "onShift", "email": "e@x.com", "phone": "026",
   "workLocation": "East", "branchPublicId": "BR-002", "joinedDate": "May 02, 2023", "shiftNote": "Opens",
   "performanceRating": 4.5, "shiftReliability": 93, "reliabilityLabel": "Good", "reliabilityNote": "Steady",
   "metric1Label": "Orders", "metric1Value": "12", "metric2Label": "Rating", "metric2Value": "4.8", "deactivated": true,
   "attendance": [{"id": "AT-OLD1", "clockInAt": "2025-03-10T08:00:00.000Z", "timeZone": "Africa/Accra",
                   "dateLabel": "Mon, 10 Mar", "shiftType": "Shift", "status": "completed", "checkIn": "08:00 AM",
                   "checkOut": "04:00 PM", "totalHours": "8.0 hrs"}]}
])";

// ST-7 does not appear in kStaff, so this record has no staff row to link to and exercises the
// unlinked path. It also has no id, unlike the nested record in kStaff.
const char *kAttendance = R"([
  {"staffId": "ST-7", "staffName": "Yaw", "clockInAt": "2025-03-11T09:00:00.000Z",
   "clockOutAt": "2025-03-11T15:00:00.000Z", "timeZone": "Africa/Lagos", "earlyClockOut": true,
   "earlyClockOutReason": "Clinic", "dateLabel": "Tue, 11 Mar", "shiftType": "Shift", "status": "late",
   "checkIn": "09:00 AM", "checkOut": "03:00 PM", "totalHours": "6.0 hrs", "overtime": "0.0 hrs"}
])";

const char *kShopProfile = R"({"ownerName": "Ama", "email": "a@x.com", "phone": "024", "shopName": "Fresh Fold",
  "location": "Osu", "businessType": "Laundry", "registrationNumber": "BN-1", "operatingHours": "8-6",
  "taxRate": 0.15})";

// Covers three id shapes for queued orders: a string, none at all, and a number. All three must
// become operations, with the missing id stored as null and the number 7 as the text "7".
const char *kOutbox = R"([{"id": "TR-1", "amount": 100, "customer": {"name": "Ama"}}, {"amount": 5}, {"id": 7}])";

class PrefsMigrationTest : public DbTest {
protected:
    // The store has to be initialised before put() or run() uses it, and open() has to run before
    // anything touches db_. The reset comes first so that entries left by an earlier test in the
    // same process cannot be imported here.
    void SetUp() override {
        DbTest::SetUp();
        LocalStore::resetForTesting();
        runTask(LocalStore::init());
        open();
    }
    void TearDown() override {
        DbTest::TearDown();
        LocalStore::resetForTesting();
    }
    // Writes the text unparsed, which is what lets a test store malformed JSON or the wrong JSON
    // type under a key. A second call with the same key replaces the earlier value.
    static void put(const char *key, const char *text) {
        runTask(LocalStore::instance().setText(QString::fromUtf8(key), QString::fromUtf8(text)));
    }
    // The result is true when this call performed the import, even if it produced no rows, and
    // false when an earlier run had already done so.
    bool run() { return runTask(PrefsMigration::run(*db_, LocalStore::instance())); }
    // Reads the default database by its fixed name, as do one() and counts(). A test that opens a
    // database under another name must build its own RawDb from db_->filePath() instead; marker()
    // goes through db_ and works for either.
    QStringList rows(const QString &sql) { return RawDb(dbPath(QStringLiteral("test_db"))).rows(sql); }
    QString one(const QString &sql) { return RawDb(dbPath(QStringLiteral("test_db"))).one(sql); }
    QString marker() { return runTask(db_->stateValue(state_keys::kPrefsMigrated)).value_or(QStringLiteral("<none>")); }
    void putAll() {
        put("customers", kCustomers);
        put("orders", kOrders);
        put("branches", kBranches);
        put("staff", kStaff);
        put("attendance", kAttendance);
        put("shop_profile", kShopProfile);
        put("sync_outbox_orders", kOutbox);
    }
    // Joins the eight row counts into one string in the order customers, orders, items, branches,
    // staff, attendance, profile, operations, so a single comparison covers all the tables the
    // import fills.
    QString counts() {
        return one(QStringLiteral(
            "SELECT (SELECT count(*) FROM customers) || ',' || (SELECT count(*) FROM orders) || ',' ||"
            " (SELECT count(*) FROM order_items) || ',' || (SELECT count(*) FROM branches) || ',' ||"
            " (SELECT count(*) FROM staff_members) || ',' || (SELECT count(*) FROM attendance_logs) || ',' ||"
            " (SELECT count(*) FROM shop_profile_table) || ',' || (SELECT count(*) FROM op_log)"));
    }
};

// The clock must be fixed before run(), because the updated_at checks near the end compare against
// exactly that instant.
TEST_F(PrefsMigrationTest, ImportsEveryLegacyListOnce) {
    ScopedFixedClock clock(kNow);
    putAll();
    EXPECT_TRUE(run());
    EXPECT_EQ(marker(), QStringLiteral("1"));

    // The blank customer is skipped; walk-ins share rows by trimmed phone, and the
    // customers without identifier or phone share the first one under "phone:".
    EXPECT_EQ(rows(QStringLiteral("SELECT public_id, name, phone, tier, address, outstanding_balance, total_orders,"
                                  " last_order_date FROM customers ORDER BY rowid")),
              (QStringList{QStringLiteral("CUS-1|Ama|0244|Gold|Osu|12.5|3|Mar 2025"),
                           QStringLiteral("CUS-2| ||<null>|<null>|<null>|<null>|<null>"),
                           QStringLiteral("<null>|Kofi| 0555 |<null>|<null>|<null>|<null>|<null>"),
                           QStringLiteral("<null>|Walk|0200|<null>|<null>|<null>|<null>|<null>"),
                           QStringLiteral("<null>|Nobody's phone||<null>|<null>|<null>|<null>|<null>")}));
    // The left join keeps TR-4 in the result although it has no customer. Orders that leave fields
    // out show the defaults: branch BR-MAIN, an empty date, status Pending and zero amounts, while
    // progress and the pickup fields stay null.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT o.public_id, c.name, o.branch_id, o.date_str, o.status, o.amount, o.amount_paid, o.progress,"
                  " o.pickup_date, o.pickup_time_slot, o.notes, o.created_by, o.description"
                  " FROM orders o LEFT JOIN customers c ON c.uuid = o.customer_uuid ORDER BY o.rowid")),
              (QStringList{
                  QStringLiteral("TR-1|Ama|BR-002|Mar 2025, 9:00am|Washing|100.0|40.0|45.0|Mar 16, 2025|10:00 AM|Starch|"
                                 "<null>|<null>"),
                  QStringLiteral("TR-2|Walk|BR-MAIN||Pending|10.0|0.0|<null>|<null>|<null>|<null>|<null>|<null>"),
                  QStringLiteral("TR-3|Walk|BR-MAIN||Pending|0.0|0.0|<null>|<null>|<null>|<null>|<null>|<null>"),
                  QStringLiteral("TR-4|<null>|BR-MAIN||Pending|0.0|0.0|<null>|<null>|<null>|<null>|<null>|<null>"),
                  QStringLiteral("TR-5|Kofi|BR-MAIN||Pending|0.0|0.0|<null>|<null>|<null>|<null>|<null>|<null>"),
                  QStringLiteral("<null>|Nobody's phone|BR-MAIN||Pending|0.0|0.0|<null>|<null>|<null>|<null>|<null>|"
                                 "<null>"),
                  QStringLiteral("<null>|Nobody's phone|BR-MAIN||Pending|0.0|0.0|<null>|<null>|<null>|<null>|<null>|"
                                 "<null>")}));
    // Only the first entry of a comma-separated service list is stored, so "dryClean,ironing"
    // becomes dryClean. The Shirts item names no service or icon and receives washAndFold and
    // 61854.
    EXPECT_EQ(rows(QStringLiteral("SELECT o.public_id, i.name, i.service, i.price, i.quantity_label, i.icon_code_point,"
                                  " i.image_urls_json FROM order_items i JOIN orders o ON o.uuid = i.order_uuid"
                                  " ORDER BY i.rowid")),
              (QStringList{QStringLiteral("TR-1|Suit|dryClean|60.0|1 pc|59992|[]"),
                           QStringLiteral("TR-1|Shirts|washAndFold|40.0|4 pcs|61854|[]")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT public_id, name, address, phone, manager, status, operating_hours,"
                                  " joined_date, capacity, open_orders, staff_count, revenue_today, utilization"
                                  " FROM branches")),
              QStringList{QStringLiteral(
                  "BR-002|East|3 Lagos Ave|030|Yaw|pending|08:00 - 18:00|March 01, 2024|50|4|2|75.5|40")});
    EXPECT_EQ(rows(QStringLiteral("SELECT public_id, name, role, status, email, phone, work_location, branch_public_id,"
                                  " joined_date, shift_note, performance_rating, shift_reliability, reliability_label,"
                                  " reliability_note, metric1_label, metric1_value, metric2_label, metric2_value,"
                                  " deactivated FROM staff_members")),
              QStringList{QStringLiteral("ST-9|Efua|manager|onShift|e@x.com|026|East|BR-MAIN|May 02, 2023|Opens|4.5|93|"
                                         "Good|Steady|Orders|12|Rating|4.8|1")});
    // Row order shows that records nested in staff members are written before those of the
    // separate list. The second row has a null staff id because ST-7 matches no imported member.
    // Missing overtime on the first becomes "0.0 hrs".
    EXPECT_EQ(rows(QStringLiteral("SELECT s.public_id, a.date_label, a.shift_type, a.status, a.check_in, a.check_out,"
                                  " a.total_hours, a.overtime FROM attendance_logs a"
                                  " LEFT JOIN staff_members s ON s.uuid = a.staff_uuid ORDER BY a.rowid")),
              (QStringList{QStringLiteral("ST-9|Mon, 10 Mar|Shift|completed|08:00 AM|04:00 PM|8.0 hrs|0.0 hrs"),
                           QStringLiteral("<null>|Tue, 11 Mar|Shift|late|09:00 AM|03:00 PM|6.0 hrs|0.0 hrs")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT id, owner_name, email, phone, shop_name, location, business_type,"
                                  " registration_number, operating_hours, tax_rate, dirty FROM shop_profile_table")),
              QStringList{QStringLiteral("1|Ama|a@x.com|024|Fresh Fold|Osu|Laundry|BN-1|8-6|0.0|0")});
    // An op_id is "OP-" followed by 32 uppercase hex digits, 35 characters in total; the last
    // column is 1 only if length, prefix and digits all fit. The ids differ on every run, so their
    // shape is tested rather than their value. Payloads are compared as compact JSON with the
    // original key order.
    EXPECT_EQ(rows(QStringLiteral("SELECT domain, public_id, verb, payload_json, attempts, last_error, state,"
                                  " length(op_id) = 35 AND op_id GLOB 'OP-*' AND substr(op_id, 4) NOT GLOB '*[^0-9A-F]*'"
                                  " FROM op_log ORDER BY sequence")),
              (QStringList{QStringLiteral(R"(orders|TR-1|create|{"id":"TR-1","amount":100,"customer":{"name":"Ama"}}|0|<null>|pending|1)"),
                           QStringLiteral(R"(orders|<null>|create|{"amount":5}|0|<null>|pending|1)"),
                           QStringLiteral(R"(orders|7|create|{"id":7}|0|<null>|pending|1)")}));

    // Fresh version-4 row keys and the import's time on every entity row.
    const QString now = QString::number(kNow.toSecsSinceEpoch());
    // Each query counts rows that break a rule, so 0 means all of them comply. In a 36-character
    // UUID the version digit is character 15, after eight digits, a dash, four digits and another
    // dash.
    for (const char *table : {"customers", "orders", "order_items", "branches", "staff_members", "attendance_logs"}) {
        const QString t = QString::fromLatin1(table);
        EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM %1 WHERE length(uuid) <> 36 OR substr(uuid, 15, 1) <> '4'"
                                     " OR updated_at <> %2 OR deleted <> 0 OR dirty <> 0").arg(t, now)),
                  QStringLiteral("0"))
            << table;
    }
    // Fourteen is 5 customers plus 7 orders plus 2 items, so a lower number would mean a key was
    // reused within or across these tables.
    EXPECT_EQ(one(QStringLiteral("SELECT count(DISTINCT uuid) FROM (SELECT uuid FROM customers UNION ALL"
                                 " SELECT uuid FROM orders UNION ALL SELECT uuid FROM order_items)")),
              QStringLiteral("14"));
    EXPECT_EQ(one(QStringLiteral("SELECT updated_at FROM shop_profile_table")), now);

    // The legacy data stays where it was.
    EXPECT_EQ(LocalStore::instance().readList(QStringLiteral("orders")).size(), 7u);
}

TEST_F(PrefsMigrationTest, ShiftRecordsKeepEverythingTheyHeld) {
    put("staff", kStaff);
    put("attendance", kAttendance);
    ASSERT_TRUE(run());

    const std::vector<AttendanceLogRow> stored = runTask(db_->allAttendance());
    ASSERT_EQ(stored.size(), 2u);
    // Picks a record by its label because the order returned by allAttendance() is not relied on.
    // An unknown label falls through to the second record, which is why the size check has to come
    // first.
    const auto &byLabel = [&](const char *label) -> const AttendanceLogRow & {
        return stored[0].dateLabel == QLatin1String(label) ? stored[0] : stored[1];
    };
    // The separate list's record reads back as it was, its member's identifier included.
    const AttendanceLogRow &unassigned = byLabel("Tue, 11 Mar");
    // Parsing the same legacy JSON gives the expected model, so a field lost between import and
    // mapper shows up as a difference, including staffId ST-7, which has no staff row behind it.
    // With no legacy id, the row's uuid serves as the model's id.
    AttendanceLog expected = AttendanceLog::fromJson(Json::parse(kAttendance)[0]);
    expected.id = unassigned.uuid; // it had none of its own
    EXPECT_EQ(AttendanceLogRowMapper::toModel(unassigned), expected);
    // A member's record keeps its own identifier and clock times.
    const AttendanceLog nested = AttendanceLogRowMapper::toModel(byLabel("Mon, 10 Mar"), QStringLiteral("ST-9"));
    EXPECT_EQ(nested.id, QStringLiteral("AT-OLD1"));
    ASSERT_TRUE(nested.clockInAt.has_value());
    EXPECT_EQ(nested.clockInAt->toUTC(), QDateTime(QDate(2025, 3, 10), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(nested.staffId, QStringLiteral("ST-9"));
}

TEST_F(PrefsMigrationTest, SecondRunImportsNothing) {
    putAll();
    ASSERT_TRUE(run());
    const QString before = counts();
    // Selecting whole rows also catches a run that deletes and reinserts the same customers, since
    // the counts would match but the generated keys would not.
    const QStringList customers = rows(QStringLiteral("SELECT * FROM customers ORDER BY rowid"));
    put("customers", R"([{"id": "CUS-NEW", "name": "Late"}])");
    EXPECT_FALSE(run());
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM customers ORDER BY rowid")), customers);
}

TEST_F(PrefsMigrationTest, NothingToImportStillSetsTheMarker) {
    // Each key fails in its own way: text that does not parse, an object where a list belongs, a
    // list without a single object, and a list where the profile object belongs. All of them count
    // as nothing to import, and the marker is still set so that later starts do not try again.
    put("orders", "not json");
    put("customers", R"({"id": "CUS-1"})");
    put("branches", R"([1, "two", null])");
    put("shop_profile", R"([{"shopName": "List"}])");
    EXPECT_TRUE(run());
    EXPECT_EQ(marker(), QStringLiteral("1"));
    EXPECT_EQ(counts(), QStringLiteral("0,0,0,0,0,0,0,0"));
}

// One unreadable entry must not cancel the whole import on every start: it is skipped,
// kept as it was, and everything else arrives.
TEST_F(PrefsMigrationTest, AnUnreadableEntryIsSkippedKeptAndTheRestImported) {
    struct Case {
        const char *name;
        const char *key;
        const char *value;
        bool profileExists;
        const char *kept;
        const char *table;
        const char *storedCount;
    };
    // For duplicates the first entry is stored and the later one is kept aside. The kept text is
    // an object from legacy key to a list of the untouched entries, so a name of 7 stays a number.
    // It is compared whole, which also proves that nothing else was skipped. In the profile case
    // the stored count of 1 is the row that already existed.
    const Case cases[] = {
        {"duplicate customer id", "customers", R"([{"id": "CUS-1", "name": "A"}, {"id": "CUS-1", "name": "B"}])", false,
         R"({"customers":[{"id":"CUS-1","name":"B"}]})", "customers", "1"},
        {"a customer whose name is a number", "customers", R"([{"id": "CUS-1", "name": 7}, {"id": "CUS-2", "name": "B"}])",
         false, R"({"customers":[{"id":"CUS-1","name":7}]})", "customers", "1"},
        {"text where a number belongs", "orders",
         R"([{"id": "TR-9", "amount": "a lot", "customer": {"id": "CUS-9", "name": "Esi"}}, {"id": "TR-8"}])", false,
         R"({"orders":[{"id":"TR-9","amount":"a lot","customer":{"id":"CUS-9","name":"Esi"}}]})", "orders", "1"},
        {"duplicate staff id", "staff", R"([{"id": "ST-1"}, {"id": "ST-1"}])", false, R"({"staff":[{"id":"ST-1"}]})",
         "staff_members", "1"},
        {"shop profile already stored", "shop_profile", R"({"shopName": "Fresh"})", true,
         R"({"shop_profile":[{"shopName":"Fresh"}]})", "shop_profile_table", "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own database, since the marker from the previous case would
        // otherwise stop the import. The file name is the case name with underscores for spaces;
        // the check after the loop opens one by that name, so renaming that case means changing
        // both places.
        open(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')));
        // The store is shared by all cases, so without clearing it the customers put by one case
        // would be imported again in the next.
        runTask(LocalStore::instance().clearAll());
        // The queued order and the branch are valid in every case and must arrive despite the bad
        // entry beside them.
        put("sync_outbox_orders", R"([{"id": "TR-1"}])");
        put("branches", kBranches);
        put(c.key, c.value);
        if (c.profileExists) {
            auto insert = [](DbConnection &db) {
                // Occupies id 1, the key the import uses for the profile, so the legacy profile
                // cannot be inserted and has to be kept aside.
                db.exec(QStringLiteral("INSERT INTO shop_profile_table (id, shop_name) VALUES (1, 'Old')"));
            };
            runTask(db_->transaction(insert));
        }
        EXPECT_TRUE(run());
        RawDb raw(db_->filePath());
        EXPECT_EQ(raw.one(QStringLiteral("SELECT count(*) FROM branches")), QStringLiteral("1"));
        EXPECT_EQ(raw.one(QStringLiteral("SELECT count(*) FROM op_log")), QStringLiteral("1"));
        EXPECT_EQ(raw.one(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(c.table))),
                  QLatin1String(c.storedCount));
        EXPECT_EQ(marker(), QStringLiteral("1"));
        EXPECT_EQ(runTask(db_->stateValue(state_keys::kPrefsSkipped)).value_or(QString()), QLatin1String(c.kept));
    }
    // The customer of a skipped order was rolled back with it.
    RawDb orders(dbPath(QStringLiteral("text_where_a_number_belongs")));
    // CUS-9 came only from the rejected TR-9, and the accepted TR-8 names no customer, so any row
    // here would be left over from the failed order.
    EXPECT_EQ(orders.one(QStringLiteral("SELECT count(*) FROM customers")), QStringLiteral("0"));
}

} // namespace
