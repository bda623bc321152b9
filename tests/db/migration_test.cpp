/*
 * Upgrades database files of older versions and checks that structure, rows, operation numbers and
 * indexes come out as the current version needs them. Files are built by hand with raw SQL, from a
 * version 1 script plus one step for each later version, so the expected result does not depend on
 * the migrator. A test then opens the file through AppDatabase, runs a first query to bring the
 * upgrade about, closes it and inspects the file over a raw connection. Closing between the two
 * sides matters, as both work on the same file.
 */
#include "db_test_support.h"
#include "schema_fixture.h"

#include "core/db/db_errors.h"
#include "core/db/db_queries.h"
#include "core/db/schema_migrator.h"

#include <QSet>

using namespace corvela;
using namespace corvela::test;

namespace {

// A macro rather than a constant, so that the text joins the string literals around it. SQLite
// accepts an expression as a column default only in parentheses. The wording matters as well as
// the value: the tests compare default expressions as text with the expected schema.
#define NOW "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))"

// Version 1, written from the schema history: every table without the columns that
// later versions added, and op_log without its replay columns and its sequence key.
const char kVersion1[] =
    "CREATE TABLE \"orders\" (\"uuid\" TEXT NOT NULL, \"public_id\" TEXT NULL UNIQUE, \"customer_uuid\" TEXT NULL, "
    "\"date_str\" TEXT NULL, \"status\" TEXT NOT NULL DEFAULT 'Pending', \"amount\" REAL NOT NULL DEFAULT 0.0, "
    "\"progress\" REAL NULL, \"pickup_date\" TEXT NULL, \"pickup_time_slot\" TEXT NULL, \"notes\" TEXT NULL, "
    "\"description\" TEXT NULL, \"deleted\" INTEGER NOT NULL DEFAULT 0 CHECK (\"deleted\" IN (0, 1)), "
    "\"dirty\" INTEGER NOT NULL DEFAULT 0 CHECK (\"dirty\" IN (0, 1)), "
    "\"updated_at\" INTEGER NOT NULL DEFAULT " NOW ", PRIMARY KEY (\"uuid\"));"
    "CREATE TABLE \"order_items\" (\"uuid\" TEXT NOT NULL, \"order_uuid\" TEXT NOT NULL REFERENCES orders (uuid), "
    "\"name\" TEXT NULL, \"service\" TEXT NULL, \"price\" REAL NOT NULL DEFAULT 0.0, \"quantity_label\" TEXT NULL, "
    "\"icon_code_point\" INTEGER NULL, \"image_urls_json\" TEXT NOT NULL DEFAULT '[]', "
    "\"deleted\" INTEGER NOT NULL DEFAULT 0 CHECK (\"deleted\" IN (0, 1)), "
    "\"dirty\" INTEGER NOT NULL DEFAULT 0 CHECK (\"dirty\" IN (0, 1)), "
    "\"updated_at\" INTEGER NOT NULL DEFAULT " NOW ", PRIMARY KEY (\"uuid\"));"
    "CREATE TABLE \"customers\" (\"uuid\" TEXT NOT NULL, \"public_id\" TEXT NULL UNIQUE, "
    "\"name\" TEXT NOT NULL DEFAULT '', \"phone\" TEXT NOT NULL DEFAULT '', \"tier\" TEXT NULL, \"address\" TEXT NULL, "
    "\"outstanding_balance\" REAL NULL, \"total_orders\" INTEGER NULL, \"last_order_date\" TEXT NULL, "
    "\"deleted\" INTEGER NOT NULL DEFAULT 0 CHECK (\"deleted\" IN (0, 1)), "
    "\"dirty\" INTEGER NOT NULL DEFAULT 0 CHECK (\"dirty\" IN (0, 1)), "
    "\"updated_at\" INTEGER NOT NULL DEFAULT " NOW ", PRIMARY KEY (\"uuid\"));"
    "CREATE TABLE \"branches\" (\"uuid\" TEXT NOT NULL, \"public_id\" TEXT NULL UNIQUE, "
    "\"name\" TEXT NOT NULL DEFAULT '', \"address\" TEXT NOT NULL DEFAULT '', \"phone\" TEXT NOT NULL DEFAULT '', "
    "\"manager\" TEXT NOT NULL DEFAULT '', \"status\" TEXT NOT NULL DEFAULT 'pending', "
    "\"operating_hours\" TEXT NOT NULL DEFAULT '', \"joined_date\" TEXT NOT NULL DEFAULT '', "
    "\"capacity\" INTEGER NOT NULL DEFAULT 0, \"open_orders\" INTEGER NOT NULL DEFAULT 0, "
    "\"staff_count\" INTEGER NOT NULL DEFAULT 0, \"revenue_today\" REAL NOT NULL DEFAULT 0.0, "
    "\"utilization\" INTEGER NULL, \"deleted\" INTEGER NOT NULL DEFAULT 0 CHECK (\"deleted\" IN (0, 1)), "
    "\"dirty\" INTEGER NOT NULL DEFAULT 0 CHECK (\"dirty\" IN (0, 1)), "
    "\"updated_at\" INTEGER NOT NULL DEFAULT " NOW ", PRIMARY KEY (\"uuid\"));"
    "CREATE TABLE \"staff_members\" (\"uuid\" TEXT NOT NULL, \"public_id\" TEXT NULL UNIQUE, "
    "\"name\" TEXT NOT NULL DEFAULT '', \"role\" TEXT NOT NULL DEFAULT 'counter', "
    "\"status\" TEXT NOT NULL DEFAULT 'active', \"email\" TEXT NOT NULL DEFAULT '', \"phone\" TEXT NOT NULL DEFAULT '', "
    "\"work_location\" TEXT NOT NULL DEFAULT '', \"joined_date\" TEXT NOT NULL DEFAULT '', "
    "\"shift_note\" TEXT NOT NULL DEFAULT '', \"performance_rating\" REAL NOT NULL DEFAULT 0.0, "
    "\"shift_reliability\" INTEGER NOT NULL DEFAULT 0, \"reliability_label\" TEXT NOT NULL DEFAULT '', "
    "\"reliability_note\" TEXT NOT NULL DEFAULT '', \"metric1_label\" TEXT NOT NULL DEFAULT '', "
    "\"metric1_value\" TEXT NOT NULL DEFAULT '', \"metric2_label\" TEXT NOT NULL DEFAULT '', "
    "\"metric2_value\" TEXT NOT NULL DEFAULT '', "
    "\"deactivated\" INTEGER NOT NULL DEFAULT 0 CHECK (\"deactivated\" IN (0, 1)), "
    "\"deleted\" INTEGER NOT NULL DEFAULT 0 CHECK (\"deleted\" IN (0, 1)), "
    "\"dirty\" INTEGER NOT NULL DEFAULT 0 CHECK (\"dirty\" IN (0, 1)), "
    "\"updated_at\" INTEGER NOT NULL DEFAULT " NOW ", PRIMARY KEY (\"uuid\"));"
    "CREATE TABLE \"attendance_logs\" (\"uuid\" TEXT NOT NULL, "
    "\"staff_uuid\" TEXT NULL REFERENCES staff_members (uuid), \"date_label\" TEXT NOT NULL DEFAULT '', "
    "\"shift_type\" TEXT NOT NULL DEFAULT '', \"status\" TEXT NOT NULL DEFAULT 'active', "
    "\"check_in\" TEXT NOT NULL DEFAULT '', \"check_out\" TEXT NULL, \"total_hours\" TEXT NOT NULL DEFAULT '', "
    "\"overtime\" TEXT NOT NULL DEFAULT '0.0 hrs', "
    "\"deleted\" INTEGER NOT NULL DEFAULT 0 CHECK (\"deleted\" IN (0, 1)), "
    "\"dirty\" INTEGER NOT NULL DEFAULT 0 CHECK (\"dirty\" IN (0, 1)), "
    "\"updated_at\" INTEGER NOT NULL DEFAULT " NOW ", PRIMARY KEY (\"uuid\"));"
    "CREATE TABLE \"shop_profile_table\" (\"id\" INTEGER NOT NULL, \"owner_name\" TEXT NOT NULL DEFAULT '', "
    "\"email\" TEXT NOT NULL DEFAULT '', \"phone\" TEXT NOT NULL DEFAULT '', \"shop_name\" TEXT NOT NULL DEFAULT '', "
    "\"location\" TEXT NOT NULL DEFAULT '', \"business_type\" TEXT NOT NULL DEFAULT '', "
    "\"registration_number\" TEXT NOT NULL DEFAULT '', \"operating_hours\" TEXT NOT NULL DEFAULT '', "
    "\"dirty\" INTEGER NOT NULL DEFAULT 0 CHECK (\"dirty\" IN (0, 1)), "
    "\"updated_at\" INTEGER NOT NULL DEFAULT " NOW ", PRIMARY KEY (\"id\"));"
    "CREATE TABLE \"op_log\" (\"op_id\" TEXT NOT NULL UNIQUE, \"domain\" TEXT NOT NULL, \"public_id\" TEXT NULL, "
    "\"verb\" TEXT NOT NULL, \"payload_json\" TEXT NOT NULL DEFAULT '{}', "
    "\"created_at\" INTEGER NOT NULL DEFAULT " NOW ");"
    "CREATE TABLE \"sync_state\" (\"key\" TEXT NOT NULL, \"value\" TEXT NOT NULL DEFAULT '', PRIMARY KEY (\"key\"));";

// What each later version did to a file, by hand.
QString stepTo(int version) {
    // Returns the script that lifts a file from the version before to the given one, so the steps
    // only work when run in order from 2 upwards. A number without a step gives an empty script.
    switch (version) {
    // SQLite adds a NOT NULL column to an existing table only with a default that is not NULL;
    // rows already stored then read as that default.
    case 2: return QStringLiteral("ALTER TABLE orders ADD COLUMN \"branch_id\" TEXT NOT NULL DEFAULT 'BR-MAIN';");
    case 3:
        return QStringLiteral(
            "ALTER TABLE staff_members ADD COLUMN \"branch_public_id\" TEXT NOT NULL DEFAULT 'BR-MAIN';");
    case 4: return QStringLiteral("ALTER TABLE attendance_logs ADD COLUMN \"session_json\" TEXT NOT NULL DEFAULT '{}';");
    case 5:
        return QStringLiteral("ALTER TABLE op_log ADD COLUMN \"attempts\" INTEGER NOT NULL DEFAULT 0;"
                              "ALTER TABLE op_log ADD COLUMN \"last_error\" TEXT NULL;"
                              "ALTER TABLE op_log ADD COLUMN \"last_attempt_at\" INTEGER NULL;"
                              "ALTER TABLE op_log ADD COLUMN \"state\" TEXT NOT NULL DEFAULT 'pending';");
    case 6:
        // ALTER TABLE cannot add a primary key column, so the table is built anew. Copying rowid
        // into sequence keeps each operation's number and thus the order of the queue. The old
        // table has to be dropped before the new one can take its name.
        return QStringLiteral(
            "CREATE TABLE \"new_op_log\" (\"sequence\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
            "\"op_id\" TEXT NOT NULL UNIQUE, \"domain\" TEXT NOT NULL, \"public_id\" TEXT NULL, "
            "\"verb\" TEXT NOT NULL, \"payload_json\" TEXT NOT NULL DEFAULT '{}', "
            "\"created_at\" INTEGER NOT NULL DEFAULT " NOW ", \"attempts\" INTEGER NOT NULL DEFAULT 0, "
            "\"last_error\" TEXT NULL, \"last_attempt_at\" INTEGER NULL, \"state\" TEXT NOT NULL DEFAULT 'pending');"
            "INSERT INTO new_op_log SELECT rowid, op_id, domain, public_id, verb, payload_json, created_at, attempts, "
            "last_error, last_attempt_at, state FROM op_log; DROP TABLE op_log; "
            "ALTER TABLE new_op_log RENAME TO op_log;");
    case 7:
        return QStringLiteral("ALTER TABLE orders ADD COLUMN \"amount_paid\" REAL NOT NULL DEFAULT 0.0;"
                              "ALTER TABLE shop_profile_table ADD COLUMN \"tax_rate\" REAL NOT NULL DEFAULT 0.0;");
    case 8: return QStringLiteral("ALTER TABLE orders ADD COLUMN \"created_by\" TEXT NULL;");
    case 9:
        // These columns may be NULL and have no default, so rows from before this step hold NULL
        // in them.
        return QStringLiteral("ALTER TABLE customers ADD COLUMN \"figures_heard_at\" INTEGER NULL;"
                              "ALTER TABLE customers ADD COLUMN \"figures_stale\" INTEGER NULL;"
                              "ALTER TABLE op_log ADD COLUMN \"moves_json\" TEXT NULL;");
    }
    return {};
}

void buildVersion(const QString &path, int version) {
    RawDb raw(path);
    raw.exec(QString::fromLatin1(kVersion1));
    for (int v = 2; v <= version; ++v) raw.exec(stepTo(v));
    raw.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// A few rows that every version can hold.
void addRows(const QString &path) {
    // The statements name only columns of version 1, so later columns take their defaults. The row
    // for sync_state names none, which works because no step changes that table. The two
    // operations get rowids 1 and 2, which the tests expect back as sequences.
    RawDb raw(path);
    raw.exec(QStringLiteral(
        "INSERT INTO orders (uuid, public_id, status, amount, updated_at) VALUES ('o1', 'TR-AAAA1111', 'Ready', 25.5, 100);"
        "INSERT INTO order_items (uuid, order_uuid, name, price) VALUES ('i1', 'o1', 'Shirt', 10);"
        "INSERT INTO customers (uuid, public_id, name) VALUES ('c1', 'CUS-1', 'Ama');"
        "INSERT INTO staff_members (uuid, public_id, name) VALUES ('s1', 'ST-1', 'Kofi');"
        "INSERT INTO attendance_logs (uuid, staff_uuid, check_in) VALUES ('a1', 's1', '08:00');"
        "INSERT INTO shop_profile_table (id, shop_name) VALUES (1, 'Fresh');"
        "INSERT INTO sync_state VALUES ('k', 'v');"
        "INSERT INTO op_log (op_id, domain, public_id, verb, payload_json) VALUES ('OP-1', 'orders', 'TR-AAAA1111', 'create', '{\"id\":1}');"
        "INSERT INTO op_log (op_id, domain, public_id, verb) VALUES ('OP-2', 'customers', 'CUS-1', 'update');"));
}

QStringList columnNames(RawDb &raw, const QString &table) {
    // The names come in the order of the table's columns, which the tests use to see where added
    // columns ended up.
    return raw.rows(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
}

class MigrationTest : public DbTest {
protected:
    void upgrade(const QString &name) {
        open(name);
        // Opening alone does not report a failed upgrade; the first query does, so one is run here
        // and waited for. The database is then closed, leaving a finished file for a raw
        // connection to read.
        runTask(db_->opCount());
        closeDb();
    }
};

TEST_F(MigrationTest, EveryOlderVersionReachesTheCurrentColumnsWithItsDataKept) {
    for (int version = 1; version <= 8; ++version) {
        SCOPED_TRACE(version);
        const QString name = QStringLiteral("v%1").arg(version);
        buildVersion(dbPath(name), version);
        addRows(dbPath(name));
        upgrade(name);
        RawDb raw(dbPath(name));
        EXPECT_EQ(raw.one(QStringLiteral("PRAGMA user_version")), QStringLiteral("9"));
        for (const auto &t : expectedSchema()) {
            // Same columns with the same declarations; added ones may stand last.
            QStringList info = raw.rows(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM "
                                                       "pragma_table_info('%1')").arg(t.name));
            // Each column becomes one text without its position, such as
            // branch_id|TEXT|1|'BR-MAIN'|0. Sorting both lists lets the column stand anywhere in
            // the table, while a wrong type, default or key still shows. The copy is needed
            // because the expected schema is const.
            QStringList expected = t.tableInfo;
            info.sort();
            expected.sort();
            EXPECT_EQ(info, expected) << t.name.toStdString();
        }
        EXPECT_EQ(raw.one(QStringLiteral("SELECT uuid, public_id, status, amount, updated_at FROM orders")),
                  QStringLiteral("o1|TR-AAAA1111|Ready|25.5|100"));
        // The price was inserted as the integer 10; the REAL column stores it as a floating-point
        // number, so it reads back as 10.0.
        EXPECT_EQ(raw.one(QStringLiteral("SELECT name, price FROM order_items")), QStringLiteral("Shirt|10.0"));
        EXPECT_EQ(raw.one(QStringLiteral("SELECT name FROM customers")), QStringLiteral("Ama"));
        EXPECT_EQ(raw.one(QStringLiteral("SELECT shop_name FROM shop_profile_table WHERE id = 1")), QStringLiteral("Fresh"));
        EXPECT_EQ(raw.one(QStringLiteral("SELECT value FROM sync_state WHERE key = 'k'")), QStringLiteral("v"));
        // Whether the file numbered its operations by rowid, up to version 5, or already by
        // sequence, the first two get 1 and 2. OP-2 was inserted without a payload and shows the
        // default {}.
        EXPECT_EQ(raw.rows(QStringLiteral("SELECT sequence, op_id, domain, public_id, verb, payload_json FROM op_log "
                                          "ORDER BY sequence")),
                  (QStringList{QStringLiteral("1|OP-1|orders|TR-AAAA1111|create|{\"id\":1}"),
                               QStringLiteral("2|OP-2|customers|CUS-1|update|{}")}));
        EXPECT_EQ(raw.one(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    }
}

TEST_F(MigrationTest, VersionOneGetsEveryStepWithItsDefaults) {
    buildVersion(dbPath(QStringLiteral("one")), 1);
    addRows(dbPath(QStringLiteral("one")));
    upgrade(QStringLiteral("one"));
    RawDb raw(dbPath(QStringLiteral("one")));
    // The row was stored before any of these columns existed, so each value here is the default
    // given by the step that added the column.
    EXPECT_EQ(raw.one(QStringLiteral("SELECT branch_id, amount_paid, created_by FROM orders")),
              QStringLiteral("BR-MAIN|0.0|<null>"));
    EXPECT_EQ(raw.one(QStringLiteral("SELECT branch_public_id FROM staff_members")), QStringLiteral("BR-MAIN"));
    EXPECT_EQ(raw.one(QStringLiteral("SELECT session_json FROM attendance_logs")), QStringLiteral("{}"));
    EXPECT_EQ(raw.rows(QStringLiteral("SELECT attempts, state, last_error, last_attempt_at FROM op_log")),
              (QStringList{QStringLiteral("0|pending|<null>|<null>"), QStringLiteral("0|pending|<null>|<null>")}));
    EXPECT_EQ(raw.one(QStringLiteral("SELECT tax_rate FROM shop_profile_table")), QStringLiteral("0.0"));
    // Added columns stand last, in the order they were added.
    EXPECT_EQ(columnNames(raw, QStringLiteral("orders")).mid(14),
              (QStringList{QStringLiteral("branch_id"), QStringLiteral("amount_paid"), QStringLiteral("created_by")}));
    // The rebuilt op_log has the current declaration.
    EXPECT_EQ(raw.one(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'op_log'")),
              expectedSchema()[7].createSql);
}

TEST_F(MigrationTest, OpLogRebuildKeepsRowidsAsSequencesAndNeverReusesThem) {
    const QString name = QStringLiteral("five");
    // Version 5 is the last one whose op_log has no sequence column, so this file has to go
    // through the rebuild.
    buildVersion(dbPath(name), 5);
    {
        RawDb raw(dbPath(name));
        // The rowids have gaps on purpose: a copy that numbered the rows afresh would give 1, 2, 3
        // instead of 3, 7, 12. The index is an extra one made just for this test, to see what the
        // rebuild does with indexes it finds on the table.
        raw.exec(QStringLiteral(
            "CREATE INDEX op_log_domain ON op_log (domain);"
            "INSERT INTO op_log (rowid, op_id, domain, verb, attempts, last_error, state) VALUES "
            "(3, 'OP-3', 'orders', 'create', 2, 'boom', 'failed'), (7, 'OP-7', 'orders', 'update', 0, NULL, 'pending'),"
            "(12, 'OP-12', 'staff', 'delete', 1, NULL, 'pending');"));
    }
    const QStringList before = RawDb(dbPath(name)).rows(QStringLiteral(
        "SELECT rowid, op_id, domain, public_id, verb, payload_json, created_at, attempts, last_error, "
        "last_attempt_at, state FROM op_log ORDER BY rowid"));
    open(name);
    EXPECT_EQ(runTask(db_->opCount()), 3);
    closeDb();
    {
        RawDb raw(dbPath(name));
        // The columns are the same and in the same order as in the earlier query, with sequence in
        // the place of rowid, so the two lists can be compared directly.
        EXPECT_EQ(raw.rows(QStringLiteral("SELECT sequence, op_id, domain, public_id, verb, payload_json, created_at, "
                                          "attempts, last_error, last_attempt_at, state FROM op_log ORDER BY sequence")),
                  before);
        // Rows queued before moves were kept move no customer's figures.
        EXPECT_EQ(raw.one(QStringLiteral("SELECT COUNT(*) FROM op_log WHERE moves_json IS NOT NULL")), QStringLiteral("0"));
        // Dropping a table in SQLite drops its indexes too, so the index can only be here if the
        // upgrade created it again.
        EXPECT_EQ(raw.one(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'op_log_domain'")),
                  QStringLiteral("1"));
        // No helper table of the copy may be left behind in the file.
        EXPECT_EQ(raw.one(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'tmp_for_copy_%'")),
                  QStringLiteral("0"));
        // The highest numbers go; the next operation still gets a new, higher one.
        raw.exec(QStringLiteral("DELETE FROM op_log WHERE sequence >= 7"));
    }
    open(name);
    auto insert = [](DbConnection &c) {
        OpLogCompanion op;
        op.opId = QStringLiteral("OP-NEW");
        op.domain = QStringLiteral("orders");
        op.verb = QStringLiteral("create");
        return c.insert(OpLogTable(), op);
    };
    // AUTOINCREMENT remembers the highest number ever used, here 12, even after its row is gone.
    // The new operation therefore gets 13, which also shows that this memory came through the
    // rebuild and the reopening.
    EXPECT_EQ(runTask(db_->transaction(insert)), 13);
}

TEST_F(MigrationTest, LaterVersionsGetOnlyTheirMissingColumns) {
    buildVersion(dbPath(QStringLiteral("six")), 6);
    buildVersion(dbPath(QStringLiteral("seven")), 7);
    // Adding a column that exists is an error in SQLite, so an upgrade that repeated an earlier
    // step would fail here. Version 6 still lacks amount_paid, tax_rate and created_by; version 7
    // has the first two already.
    upgrade(QStringLiteral("six"));
    upgrade(QStringLiteral("seven"));
    RawDb six(dbPath(QStringLiteral("six")));
    EXPECT_EQ(columnNames(six, QStringLiteral("orders")).mid(14),
              (QStringList{QStringLiteral("branch_id"), QStringLiteral("amount_paid"), QStringLiteral("created_by")}));
    EXPECT_EQ(columnNames(six, QStringLiteral("shop_profile_table")).last(), QStringLiteral("tax_rate"));
    RawDb seven(dbPath(QStringLiteral("seven")));
    EXPECT_EQ(columnNames(seven, QStringLiteral("orders")).last(), QStringLiteral("created_by"));
    EXPECT_EQ(columnNames(seven, QStringLiteral("orders")).mid(14),
              (QStringList{QStringLiteral("branch_id"), QStringLiteral("amount_paid"), QStringLiteral("created_by")}));
}

TEST_F(MigrationTest, FailedUpgradeLeavesTheOldFileThatOpensOnceRepaired) {
    // A version-6 file lacking the shop profile table: step 7 fails after orders has
    // already gained amount_paid, and the whole upgrade must roll back.
    const QString name = QStringLiteral("broken");
    buildVersion(dbPath(name), 6);
    addRows(dbPath(name));
    // The temporary connection closes at the end of the statement, before the database is opened
    // on the same file.
    RawDb(dbPath(name)).exec(QStringLiteral("DROP TABLE shop_profile_table"));
    open(name);
    EXPECT_THROW(runTask(db_->opCount()), DatabaseError);
    EXPECT_THROW(runTask(db_->opCount()), DatabaseError); // the failed opening is final
    closeDb();
    {
        RawDb raw(dbPath(name));
        // The old number and the missing amount_paid belong together: a file left with the column
        // but still marked 6 would fail on its next upgrade, because the column would be added
        // twice.
        EXPECT_EQ(raw.one(QStringLiteral("PRAGMA user_version")), QStringLiteral("6"));
        EXPECT_FALSE(columnNames(raw, QStringLiteral("orders")).contains(QStringLiteral("amount_paid")));
        // Two columns are enough for the repair, since the upgrade only has to find the table in
        // order to add tax_rate to it.
        raw.exec(QStringLiteral("CREATE TABLE \"shop_profile_table\" (\"id\" INTEGER NOT NULL, "
                                "\"owner_name\" TEXT NOT NULL DEFAULT '', PRIMARY KEY (\"id\"))"));
    }
    open(name);
    // Both operations from addRows are still there, so the failed attempt lost none and the second
    // one completed.
    EXPECT_EQ(runTask(db_->opCount()), 2);
    auto orders = runTask(db_->allOrders());
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].amountPaid, 0.0);
    EXPECT_EQ(orders[0].branchId, QStringLiteral("BR-MAIN"));
}

TEST_F(MigrationTest, EveryFileGetsTheLookupIndexesAndTheLookupsUseThem) {
    QStringList wanted;
    for (const schema::LookupIndex &index : schema::lookupIndexes()) wanted << index.name;
    wanted.sort();
    // Indexes that SQLite makes by itself for UNIQUE and PRIMARY KEY have no SQL text in
    // sqlite_master. The condition leaves them out, so only explicitly created ones are compared
    // with the wanted names.
    const QString indexNames =
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name");

    // An old file, and a current one from before the indexes (one of them left in place).
    buildVersion(dbPath(QStringLiteral("old")), 1);
    addRows(dbPath(QStringLiteral("old")));
    // No file of this name exists yet, so this creates one at the current version with all its
    // indexes.
    upgrade(QStringLiteral("current"));
    {
        RawDb raw(dbPath(QStringLiteral("current")));
        // The file stays marked as version 9, so no version step is due when it is opened again;
        // the missing indexes must come back all the same, and the one left in place must not get
        // in the way.
        for (const QString &name : wanted)
            if (name != wanted.first()) raw.exec(QStringLiteral("DROP INDEX \"%1\"").arg(name));
        addRows(dbPath(QStringLiteral("current")));
    }
    for (const QString &name : {QStringLiteral("old"), QStringLiteral("current")}) {
        SCOPED_TRACE(name.toStdString());
        upgrade(name);
        RawDb raw(dbPath(name));
        EXPECT_EQ(raw.rows(indexNames), wanted);
        EXPECT_EQ(raw.one(QStringLiteral("PRAGMA user_version")), QStringLiteral("9"));
        EXPECT_EQ(raw.one(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    }

    // Rows that are no JSON object are still stored beside the order-customer index.
    open(QStringLiteral("old"));
    // The first payload is broken JSON and the second is valid but not an object, so neither can
    // tell which customer it concerns. OP-O1 names CUS-9 inside an order, and OP-C1 is the
    // customer's own operation.
    auto write = [](DbConnection &c) {
        c.execScript(QStringLiteral(
            "INSERT INTO op_log (op_id, domain, public_id, verb, payload_json) VALUES "
            "('OP-B1', 'orders', 'TR-1', 'update', '{not json'), ('OP-B2', 'orders', 'TR-2', 'update', '[1]'),"
            "('OP-O1', 'orders', 'TR-3', 'create', '{\"id\":\"TR-3\",\"customer\":{\"id\":\"CUS-9\"}}'),"
            "('OP-C1', 'customers', 'CUS-9', 'create', '{\"id\":\"CUS-9\"}');"));
        QStringList named;
        for (const OpLogEntry &op : queries::opsNamingCustomer(c, QStringLiteral("CUS-9"), QStringLiteral("CUS-X")))
            named << op.opId;
        return std::make_pair(named, std::make_pair(queries::orderOpNamesCustomer(c, QStringLiteral("CUS-9"), QString()),
                                                    queries::orderOpNamesCustomer(c, QStringLiteral("CUS-9"),
                                                                                  QStringLiteral("OP-O1"))));
    };
    const auto [named, namesIt] = runTask(db_->transaction(write));
    // The operations come in the order of their sequence. The two unreadable ones are included
    // because they might name the customer, while OP-1 and OP-2 from addRows concern others and
    // stay out.
    EXPECT_EQ(named, (QStringList{QStringLiteral("OP-B1"), QStringLiteral("OP-B2"), QStringLiteral("OP-O1"),
                                  QStringLiteral("OP-C1")}));
    EXPECT_TRUE(namesIt.first);
    // With OP-O1 left out, no order operation names CUS-9: here the unreadable payloads do not
    // count, unlike in the list above.
    EXPECT_FALSE(namesIt.second);
    closeDb();

    // The lookups by a column that no key covers, as the data layer words them: none
    // reads its table through.
    const QString customer = QString::fromLatin1(schema::kQueuedOrderCustomer);
    const QString byRecord = QStringLiteral("op_log_by_record");
    const QString byCustomer = QStringLiteral("op_log_by_order_customer");
    const struct {
        QString sql;
        QStringList indexes; // each must serve the statement
    } lookups[] = {
        {QStringLiteral("DELETE FROM \"order_items\" WHERE \"order_uuid\" = ?"), {QStringLiteral("order_items_by_order")}},
        {QStringLiteral("SELECT * FROM \"order_items\" WHERE \"order_uuid\" = ? AND \"deleted\" = 0"),
         {QStringLiteral("order_items_by_order")}},
        {QStringLiteral("UPDATE \"orders\" SET \"customer_uuid\" = ? WHERE \"customer_uuid\" = ?"),
         {QStringLiteral("orders_by_customer")}},
        {QStringLiteral("SELECT 1 FROM \"orders\" WHERE \"customer_uuid\" = ? LIMIT 1"), {QStringLiteral("orders_by_customer")}},
        {QStringLiteral("SELECT * FROM \"op_log\" WHERE \"domain\" = 'customers' AND \"public_id\" = ? "
                        "ORDER BY \"sequence\" ASC"),
         {byRecord}},
        {QStringLiteral("SELECT 1 FROM \"op_log\" WHERE \"domain\" = ? AND \"public_id\" = ? LIMIT 1"), {byRecord}},
        {QStringLiteral("SELECT \"op_id\", \"payload_json\" FROM \"op_log\" WHERE \"domain\" = ? AND \"verb\" = ? "
                        "AND \"public_id\" = ?"),
         {byRecord}},
        {QStringLiteral("SELECT 1 FROM \"op_log\" WHERE \"domain\" = 'orders' AND %1 = ? AND \"op_id\" != ? LIMIT 1")
             .arg(customer),
         {byCustomer}},
        {QStringLiteral("SELECT * FROM \"op_log\" WHERE \"domain\" = 'customers' AND \"public_id\" IN (?, ?)"
                        " UNION SELECT * FROM \"op_log\" WHERE \"domain\" = 'orders' AND %1 IN (?, ?)"
                        " UNION SELECT * FROM \"op_log\" WHERE %2 ORDER BY \"sequence\" ASC")
             .arg(customer, QLatin1String(schema::kUnreadablePayload)),
         {byRecord, byCustomer, QStringLiteral("op_log_unreadable")}},
    };
    // The plans are taken from the file that began as version 1, so they depend on the indexes the
    // upgrade added to it.
    RawDb raw(dbPath(QStringLiteral("old")));
    for (const auto &lookup : lookups) {
        SCOPED_TRACE(lookup.sql.toStdString());
        // EXPLAIN QUERY PLAN describes the steps without running the statement, so the DELETE and
        // UPDATE change nothing and the parameters can stay unbound.
        const QString plan = raw.rows(QStringLiteral("EXPLAIN QUERY PLAN ") + lookup.sql).join(QLatin1Char('\n'));
        // A union needs several indexes, and each one listed must appear somewhere in the plan.
        // The search text also matches when SQLite calls it a COVERING INDEX.
        for (const QString &index : lookup.indexes) EXPECT_TRUE(plan.contains(QStringLiteral("INDEX ") + index)) << plan.toStdString();
        for (const QString &step : plan.split(QLatin1Char('\n'))) {
            // A scan is only right over the partial index that holds the unreadable rows alone.
            const QString detail = step.section(QLatin1Char('|'), -1);
            // The detail is the last of the values joined by "|", after the step's numbers. SCAN
            // means that a table or index is read from end to end, whereas SEARCH goes straight to
            // the matching entries, so steps of other kinds need no check.
            if (detail.startsWith(QLatin1String("SCAN"))) {
                EXPECT_EQ(detail, QStringLiteral("SCAN op_log USING INDEX op_log_unreadable"));
            }
        }
    }
}

} // namespace
