/*
 * Checks how rows turn into records and how records turn into SQL. Reading goes through selectRows
 * and the table's map, which convert by column type and refuse a missing required value. Writing
 * goes through companions, whose fields are absent, present with a value or present with null, and
 * insert, update and upsert treat these three states differently. The fixture runs writes in
 * transactions and either returns their result or catches the error text; many checks then read
 * the table again to see what was stored.
 */
#include "db_test_support.h"

#include "core/db/db_errors.h"
#include "core/db/db_queries.h"
#include "core/errors.h"

#include <QTimeZone>

using namespace corvela;
using namespace corvela::test;

namespace {

class RecordsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        open();
    }
    void script(const QString &text) {
        auto run = [text](DbConnection &c) { c.execScript(text); };
        runTask(db_->transaction(run));
    }
    // Gives back whatever the job returns, such as a row count, once the transaction has finished.
    template <typename F> auto inTransaction(F fn) { return runTask(db_->transaction(std::move(fn))); }
    // Returns the message of the error that ended the transaction, or "ok" if there was none. No
    // expected text below matches "ok", so a write that wrongly succeeds fails its check. Errors
    // other than AppError pass through and fail the test.
    QString failureOf(std::function<void(DbConnection &)> fn) {
        try {
            runTask(db_->transaction(std::move(fn)));
            return QStringLiteral("ok");
        } catch (const AppError &e) {
            return e.message();
        }
    }
};

TEST_F(RecordsTest, ReadingConvertsByColumnType) {
    script(QStringLiteral(
        "INSERT INTO branches (uuid, capacity, revenue_today, deleted, dirty, updated_at, utilization) VALUES "
        "('b1', 12.9, 12, 0, 1, 0, NULL), ('b2', '7', 3.5, 0, 0, 86400, 40)"));
    const auto rows = runTask(db_->allBranches());
    ASSERT_EQ(rows.size(), 2u);
    const BranchRow &a = rows[0], &b = rows[1];
    EXPECT_EQ(a.capacity, 12);         // a real truncates toward zero
    EXPECT_EQ(b.capacity, 7);          // a text is parsed
    EXPECT_EQ(a.revenueToday, 12.0);   // an integer reads as a double
    EXPECT_FALSE(a.deleted);
    EXPECT_TRUE(a.dirty);
    EXPECT_FALSE(b.dirty);
    // Any other stored number reads as true (the last result column of a name wins).
    auto flagTwo = [](DbConnection &c) {
        // The row now has two columns named deleted, the stored 0 and the made-up 2. The last one
        // is read, and 2 must count as true.
        return c.selectRows<BranchRow>(QStringLiteral("SELECT *, 2 AS deleted FROM branches WHERE uuid = 'b1'"));
    };
    EXPECT_TRUE(runTask(db_->read(flagTwo)).at(0).deleted);
    EXPECT_EQ(a.utilization, std::nullopt);
    EXPECT_EQ(b.utilization, 40);
    // The stored 0 is midnight UTC, which is 05:30 at an offset of five and a half hours.
    // QDateTime compares moments in time, so a UTC value can equal a local one. The test relies on
    // the process running in that time zone.
    EXPECT_EQ(a.updatedAt, QDateTime(QDate(1970, 1, 1), QTime(5, 30), Qt::LocalTime)); // Asia/Kolkata
    EXPECT_EQ(a.updatedAt.timeSpec(), Qt::UTC); // shown in local time by whoever shows it
    // The text form uses local time although the value itself is held in UTC.
    EXPECT_TRUE(a.toString().contains(QStringLiteral("updatedAt: 1970-01-01T05:30:00.000")));
    EXPECT_EQ(a.toJson()["updatedAt"], 0);
    // The column holds seconds and the JSON holds milliseconds: 86400 * 1000 = 86400000.
    EXPECT_EQ(b.toJson()["updatedAt"], 86400000);
    EXPECT_TRUE(a.toJson()["utilization"].is_null());
    EXPECT_TRUE(a.toString().contains(QStringLiteral("utilization: null, deleted: false, dirty: true")));
}

TEST_F(RecordsTest, ANullInARequiredColumnFailsTheWholeSelect) {
    // The file's own constraints refuse such a row, so the select makes one up.
    script(QStringLiteral("INSERT INTO customers (uuid, name) VALUES ('c1', 'Ama'), ('c2', 'Kofi')"));
    // Only c2 gets a null name. The good row c1 must not come back alone: one bad row makes the
    // whole select throw.
    auto bad = [](DbConnection &c) {
        return c.selectRows<CustomerRow>(
            QStringLiteral("SELECT uuid, CASE WHEN uuid = 'c2' THEN NULL ELSE name END AS name, phone, deleted, dirty, "
                           "updated_at FROM customers"));
    };
    EXPECT_THROW(runTask(db_->read(bad)), FormatError);
    // A missing optional column is absent; a missing required one fails.
    auto withoutTier = [](DbConnection &c) {
        // The same columns as in the failing select above, but with the real name, so that failure
        // came from the null and not from a column left out.
        return c.selectRows<CustomerRow>(QStringLiteral("SELECT uuid, name, phone, deleted, dirty, updated_at FROM customers"));
    };
    EXPECT_EQ(runTask(db_->read(withoutTier)).at(0).tier, std::nullopt);
    auto withoutPhone = [](DbConnection &c) {
        return c.selectRows<CustomerRow>(QStringLiteral("SELECT uuid, name, deleted, dirty, updated_at FROM customers"));
    };
    EXPECT_THROW(runTask(db_->read(withoutPhone)), FormatError);
}

TEST_F(RecordsTest, MapReadsAResultRowByName) {
    const SyncStateTable table;
    // With the prefix "s" the columns are looked up as "s.key" and "s.value". The value is given
    // as the integer 5 and must arrive as the text "5".
    const SqlRowData data = {{QStringLiteral("s.key"), QStringLiteral("k")}, {QStringLiteral("s.value"), qint64(5)}};
    const SyncStateEntry entry = table.map(data, QStringLiteral("s"));
    EXPECT_EQ(entry.toString(), QStringLiteral("SyncStateEntry(key: k, value: 5)"));
    EXPECT_THROW(table.map(data), FormatError); // without the prefix nothing matches
}

TEST_F(RecordsTest, EqualityHashAndJsonOfRecords) {
    script(QStringLiteral("INSERT INTO op_log (op_id, domain, verb, payload_json, created_at) VALUES "
                          "('OP-1', 'orders', 'create', '{\"id\":\"TR-1\"}', 1000)"));
    // Two separate reads give separate objects, so the equality below has to come from the
    // contents.
    const auto a = runTask(db_->pendingOps()), b = runTask(db_->pendingOps());
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(a[0].hashCode(), b[0].hashCode());
    OpLogEntry later = a[0];
    later.createdAt = later.createdAt.addSecs(1);
    EXPECT_NE(later, a[0]);
    // Unequal records may share a hash in general; this pair differs only in createdAt, so the
    // check shows that createdAt takes part in the hash.
    EXPECT_NE(later.hashCode(), a[0].hashCode());

    const Json json = a[0].toJson();
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
    // The fields must keep this order when iterated. Sorted by name, attempts would come first.
    EXPECT_EQ(keys, (std::vector<std::string>{"sequence", "opId", "domain", "publicId", "verb", "payloadJson",
                                              "createdAt", "attempts", "lastError", "lastAttemptAt", "state",
                                              "movesJson"}));
    // The payload stays a string holding JSON text; it is not parsed into a nested object.
    EXPECT_EQ(json["payloadJson"], "{\"id\":\"TR-1\"}");
    EXPECT_EQ(json["createdAt"], 1000000);
}

TEST_F(RecordsTest, InsertChecksNameEveryMissingColumn) {
    const QString orders = failureOf([](DbConnection &c) {
        // branchId and other fields are absent too, but only uuid is reported: a column with a
        // default may be left out of an insert.
        OrdersCompanion order;
        order.status = QStringLiteral("Ready");
        c.insert(OrdersTable(), order);
    });
    EXPECT_TRUE(orders.startsWith(QStringLiteral(
        "Sorry, OrdersCompanion(branchId: absent, uuid: absent, publicId: absent, customerUuid: absent, dateStr: absent, "
        "status: present(Ready), ")));
    EXPECT_TRUE(orders.endsWith(QStringLiteral("rowid: absent) cannot be used for that because: \n"
                                               "\u2022 uuid: This value was required, but isn't present\n")))
        << orders.toStdString();

    // With nothing set, both required columns are named in one message, so the check does not stop
    // at the first problem.
    const QString items = failureOf([](DbConnection &c) { c.insert(OrderItemsTable(), OrderItemsCompanion{}); });
    EXPECT_TRUE(items.endsWith(QStringLiteral("\u2022 uuid: This value was required, but isn't present\n"
                                              "\u2022 orderUuid: This value was required, but isn't present\n")));

    const QString ops = failureOf([](DbConnection &c) {
        OpLogCompanion op;
        op.opId = QStringLiteral("OP-1");
        // Assigning nullopt makes the field present with null, which is not the same as leaving it
        // untouched. So domain and verb fail for different reasons and get different messages.
        op.domain = std::nullopt; // present null
        c.insert(OpLogTable(), op);
    });
    EXPECT_TRUE(ops.endsWith(QStringLiteral(
        "\u2022 domain: This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.\n"
        "\u2022 verb: This value was required, but isn't present\n")));
    // The refused inserts must leave no row behind in either table.
    EXPECT_EQ(runTask(db_->allOrders()).size() + runTask(db_->pendingOps()).size(), 0u);
}

TEST_F(RecordsTest, UpdatesSetOnlyPresentColumnsAndRefusePresentNullsWhereNotAllowed) {
    script(QStringLiteral("INSERT INTO customers (uuid, public_id, name, tier) VALUES ('c1', 'CUS-1', 'Ama', 'Gold')"));
    const QString nullName = failureOf([](DbConnection &c) {
        CustomersCompanion change;
        // An absent name would be left alone by the update; a present null is refused, because the
        // column does not allow null.
        change.name = std::nullopt;
        c.update(CustomersTable(), change, QStringLiteral("\"uuid\" = ?"), {QStringLiteral("c1")});
    });
    EXPECT_TRUE(nullName.endsWith(QStringLiteral("\u2022 name: This column is not nullable and doesn't have a default "
                                                 "value. Null fields thus can't be inserted.\n")));
    auto clearTier = [](DbConnection &c) {
        CustomersCompanion change;
        // tier may be null, so here a present null clears the stored "Gold".
        change.tier = std::nullopt;
        const int changed = c.update(CustomersTable(), change, QStringLiteral("\"uuid\" = ?"), {QStringLiteral("c1")});
        // A companion with nothing present has no column to set. The call reports 0 rows, even
        // though c1 matches the condition.
        const int none = c.update(CustomersTable(), CustomersCompanion{}, QStringLiteral("\"uuid\" = ?"), {QStringLiteral("c1")});
        return std::pair{changed, none};
    };
    EXPECT_EQ(inTransaction(clearTier), (std::pair{1, 0}));
    auto removeNone = [](DbConnection &c) {
        // The whole text is compared with uuid as one value, so no row matches. As part of the SQL
        // its OR 1=1 would match c1, which is read again below.
        return c.deleteWhere(CustomersTable(), QStringLiteral("\"uuid\" = ?"), {QStringLiteral("c1' OR 1=1 --")});
    };
    EXPECT_EQ(inTransaction(removeNone), 0); // values are bound, never spliced into the SQL
    const auto row = runTask(db_->customerByPublicId(QStringLiteral("CUS-1")));
    EXPECT_EQ(row->tier, std::nullopt);
    EXPECT_EQ(row->name, QStringLiteral("Ama"));
}

TEST_F(RecordsTest, StoredFormsOfValues) {
    // The 900 milliseconds are there to be lost: times are stored in whole seconds.
    const QDateTime noon(QDate(2025, 3, 14), QTime(12, 0, 0, 900), Qt::LocalTime);
    auto write = [noon](DbConnection &c) {
        for (const char *id : {"o1", "o2"}) {
            OrdersCompanion order;
            order.uuid = QString::fromLatin1(id);
            order.publicId = std::nullopt; // two rows without a public id don't clash
            order.updatedAt = noon;
            c.insert(OrdersTable(), order);
        }
        OrdersCompanion paid;
        // Only dirty is set, so the update must leave updated_at of o2 as it was; the stored lines
        // below show both rows with the same time.
        paid.dirty = true;
        c.update(OrdersTable(), paid, QStringLiteral("\"uuid\" = ?"), {QStringLiteral("o2")});
        ShopProfileTableCompanion profile;
        profile.shopName = QStringLiteral("Fresh");
        return c.insert(ShopProfileTableTable(), profile);
    };
    EXPECT_EQ(inTransaction(write), 1); // an insert without id gets the next row number
    // Reads the raw columns without the record conversion, to see the stored types themselves: the
    // time has to be an integer, not text, and dirty a 0 or 1.
    auto stored = [](DbConnection &c) {
        QStringList out;
        c.query(QStringLiteral("SELECT uuid, typeof(updated_at), updated_at, dirty FROM orders ORDER BY uuid"), {},
                [&](PreparedStatement &st) {
                    out << std::get<QString>(st.value(0)) + QLatin1Char('|') + std::get<QString>(st.value(1)) +
                               QLatin1Char('|') + QString::number(std::get<qint64>(st.value(2))) + QLatin1Char('|') +
                               QString::number(std::get<qint64>(st.value(3)));
                });
        return out;
    };
    const QString secs = QString::number(noon.toSecsSinceEpoch());
    EXPECT_EQ(runTask(db_->read(stored)),
              (QStringList{QStringLiteral("o1|integer|") + secs + QStringLiteral("|0"),
                           QStringLiteral("o2|integer|") + secs + QStringLiteral("|1")}));
    const auto orders = runTask(db_->allOrders());
    // The time comes back as 12:00:00 without the fraction.
    EXPECT_EQ(orders[0].updatedAt, QDateTime(QDate(2025, 3, 14), QTime(12, 0, 0), Qt::LocalTime));
    // Status and branch were absent in the insert, so these are the columns' defaults.
    EXPECT_EQ(orders[0].status, QStringLiteral("Pending"));
    EXPECT_EQ(orders[0].branchId, QStringLiteral("BR-MAIN"));
}

TEST_F(RecordsTest, UpsertsReplaceByPrimaryKey) {
    auto write = [](DbConnection &c) {
        BranchesCompanion branch;
        branch.uuid = QStringLiteral("b1");
        branch.publicId = QStringLiteral("BR-1");
        branch.name = QStringLiteral("Osu");
        // The first argument of copyWith sets dirty and the second sets deleted, so this row
        // starts as dirty and not deleted.
        c.upsert(BranchesTable(), branch.copyWith(true, ColumnValue<bool>(false)));
        BranchesCompanion gone;
        gone.deleted = true;
        // Marks the row deleted, so that the second upsert has a flag to reset. If it did not,
        // allBranches would leave the row out and the size check below would fail.
        c.update(BranchesTable(), gone, QStringLiteral("\"uuid\" = ?"), {QStringLiteral("b1")});
        branch.name = QStringLiteral("Osu Main");
        // Added again: no longer deleted.
        c.upsert(BranchesTable(), branch.copyWith(false, ColumnValue<bool>(false)));
    };
    inTransaction(write);
    const auto branches = runTask(db_->allBranches());
    ASSERT_EQ(branches.size(), 1u);
    EXPECT_EQ(branches[0].name, QStringLiteral("Osu Main"));
    // The first upsert stored true, so false shows that the second one replaced the flag too.
    EXPECT_FALSE(branches[0].dirty);
}

// Writes of one table that differ only in their columns, their kind or the rows they
// select each run their own statement, the first time and when repeated.
TEST_F(RecordsTest, WritesDifferingInColumnsKindOrSelectionKeepTheirOwnStatements) {
    auto write = [](DbConnection &c) {
        const CustomersTable table;
        // Round 0 runs each kind of write for the first time and round 1 repeats it with other
        // values. A statement mixed up with another, or values left over from round 0, would show
        // in the rows of round 1.
        for (const QString &n : {QStringLiteral("0"), QStringLiteral("1")}) {
            CustomersCompanion bare;
            bare.uuid = QStringLiteral("a") + n;
            bare.name = QStringLiteral("Ama ") + n;
            c.insert(table, bare);
            // Copied before bare is renamed below, so the b rows keep "Ama 0" and "Ama 1".
            CustomersCompanion full = bare;
            full.uuid = QStringLiteral("b") + n;
            full.publicId = QStringLiteral("CUS-B") + n;
            full.phone = QStringLiteral("020") + n;
            c.insert(table, full);
            bare.name = QStringLiteral("Ama again ") + n; // the first insert's columns, replacing
            c.upsert(table, bare);
            CustomersCompanion tier;
            tier.tier = QStringLiteral("Gold");
            c.update(table, tier, QStringLiteral("\"uuid\" = ?"), {QStringLiteral("a") + n});
            tier.tier = QStringLiteral("Silver");
            // Sets the same column as the update before it and differs only in the condition. If
            // the earlier statement were used again, "CUS-B0" would be compared with uuid, match
            // nothing, and b0 would show no tier.
            c.update(table, tier, QStringLiteral("\"public_id\" = ?"), {QStringLiteral("CUS-B") + n});
        }
    };
    inTransaction(write);
    auto stored = [](DbConnection &c) {
        QStringList out;
        // The nullable columns are replaced by '-' because std::get of a QString throws on a null
        // value.
        c.query(QStringLiteral("SELECT uuid, ifnull(public_id, '-'), name, phone, ifnull(tier, '-') FROM customers "
                               "ORDER BY uuid"),
                {}, [&](PreparedStatement &st) {
                    QStringList fields;
                    for (int i = 0; i < 5; ++i) fields << std::get<QString>(st.value(i));
                    out << fields.join(QLatin1Char('|'));
                });
        return out;
    };
    // In a0 the upsert gave the name and the later update the tier. The phone is empty because no
    // write to that row set it.
    EXPECT_EQ(runTask(db_->read(stored)),
              (QStringList{QStringLiteral("a0|-|Ama again 0||Gold"), QStringLiteral("a1|-|Ama again 1||Gold"),
                           QStringLiteral("b0|CUS-B0|Ama 0|0200|Silver"), QStringLiteral("b1|CUS-B1|Ama 1|0201|Silver")}));
}

TEST_F(RecordsTest, ChangeRecordTextEqualityAndCopies) {
    SyncStateCompanion state;
    state.key = QStringLiteral("prefs_migrated_v1");
    state.value = QStringLiteral("1");
    EXPECT_EQ(state.toString(), QStringLiteral("SyncStateCompanion(key: present(prefs_migrated_v1), value: present(1), "
                                               "rowid: absent)"));
    SyncStateCompanion same = state;
    EXPECT_EQ(same, state);
    EXPECT_EQ(same.hashCode(), state.hashCode());
    // rowid counts in the comparison although key and value are still the same.
    same.rowid = qint64(3);
    EXPECT_NE(same, state);

    ShopProfileTableCompanion profile;
    // These two texts end with the last column of their own table, with no rowid after it as in
    // the state companion above.
    EXPECT_TRUE(profile.toString().endsWith(QStringLiteral("updatedAt: absent)")));
    EXPECT_TRUE(OpLogCompanion{}.toString().endsWith(QStringLiteral("movesJson: absent)")));

    BranchesCompanion branch;
    branch.deleted = true;
    EXPECT_EQ(branch.copyWith(true).deleted, ColumnValue<bool>(true));            // kept when not given
    // Leaving the argument out and passing an absent value are different: the first keeps deleted
    // as it was, the second makes it absent, so a write would not touch that column.
    EXPECT_FALSE(branch.copyWith(true, ColumnValue<bool>()).deleted.present());  // a given absent replaces it
    EXPECT_EQ(branch.copyWith(false).dirty, ColumnValue<bool>(false));
    StaffMembersCompanion member;
    member.rowid = qint64(9);
    const auto copy = member.copyWith(true);
    // copyWith has to carry over the fields it takes no argument for, rowid among them.
    EXPECT_EQ(copy.rowid, ColumnValue<qint64>(9));
    EXPECT_EQ(copy.dirty, ColumnValue<bool>(true));
}

} // namespace
