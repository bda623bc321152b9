/*
 * Tests the customer list against a database: edits by the user and by the server, walk-in
 * customers without an identifier, lookup by phone, removal of blank rows, the change from a local
 * to a server identifier, and the choice of new identifiers. An edit shows in the list at once and
 * reaches the customers and op_log tables through the write queue, so tests flush before they read
 * rows. The fixture records each reported change in bumps_ and named_. Former identifiers live in
 * sync_state and outlast the repository, which is why some tests build it again on the same
 * tables, within one run or for the next.
 */
#include "db_test_support.h"
#include "scripted_customer_ids.h"

#include "core/clock.h"
#include "core/db/db_write_queue.h"
#include "core/errors.h"
#include "features/customers/data/customer_search.h"
#include "features/orders/data/drift_customers_repository.h"

#include <QDateTime>
#include <QRegularExpression>

#include <functional>
#include <memory>

using namespace corvela;
using namespace corvela::test;

namespace {

// kT0 is the time of the rows a case starts with and kT1 that of the operation under test, so
// updated_at tells whether a row was written again.
const QDateTime kT0(QDate(2025, 3, 14), QTime(9, 0), Qt::LocalTime);
const QDateTime kT1(QDate(2025, 3, 15), QTime(18, 30), Qt::LocalTime);
QString secs(const QDateTime &t) { return QString::number(t.toSecsSinceEpoch()); }

// Fills the optional fields except the address, so its row shows both stored values and a <null>.
Customer ama() {
    Customer c;
    c.id = QStringLiteral("CUS-AMA00001");
    c.name = QStringLiteral("Ama");
    c.phone = QStringLiteral("0244000001");
    c.tier = QStringLiteral("Gold");
    c.outstandingBalance = 12.5;
    c.totalOrders = 3;
    c.lastOrderDate = QStringLiteral("Mar 2025");
    return c;
}

// The optional fields stay unset and appear as <null> in the expected rows; a phone left out is an
// empty string, not NULL.
Customer named(const QString &id, const QString &name, const QString &phone = {}) {
    Customer c;
    c.id = id;
    c.name = name;
    c.phone = phone;
    return c;
}

QStringList names(const QList<Customer> &list) {
    QStringList out;
    // A walk-in customer has an empty identifier and so shows as ":Esi".
    for (const Customer &c : list) out << c.id + QLatin1Char(':') + c.name;
    return out;
}

// Has the shape of a row read with kOps. For an operation without a public id the caller passes
// the text <null>, as that is how such a column is printed.
QString op(const QString &verb, const QString &publicId, const Json &payload) {
    return QStringList{QStringLiteral("customers"), verb, publicId, QString::fromStdString(payload.dump())}.join(
        QLatin1Char('|'));
}

// Sorted by rowid, so rows come in the order they were inserted, unlike the list in memory, which
// puts a new customer first.
const QString kCustomerRows = QStringLiteral(
    "SELECT public_id, name, phone, tier, address, outstanding_balance, total_orders, last_order_date, deleted, "
    "dirty, updated_at FROM customers ORDER BY rowid");
const QString kOps = QStringLiteral("SELECT domain, verb, public_id, payload_json FROM op_log ORDER BY sequence");

class CustomersRepositoryTest : public RepositoryTest<DriftCustomersRepository> {
protected:
    // With ownerSession false the repository still changes rows but queues no create or update for
    // customers; deletes are queued all the same. run_ is handed over because the clearing of
    // former identifiers happens once for each run.
    DriftCustomersRepository &load(bool ownerSession = true) {
        DriftCustomersRepository::Callbacks callbacks;
        callbacks.onChanged = [this](const QString &id) {
            ++bumps_;
            named_ << id;
        };
        callbacks.canEnqueueCustomer = [ownerSession] { return ownerSession; };
        repo_ = runTask(DriftCustomersRepository::load(*db_, *queue_, std::move(callbacks), run_));
        return *repo_;
    }
    void flush() { runTask(queue_->flush()); }
    QStringList storedNames() {
        // A separate queue and repository read the customers back from the tables alone. The queue
        // is declared first so that it outlives the repository built on it.
        DbWriteQueue queue(*db_);
        auto fresh = runTask(DriftCustomersRepository::load(*db_, queue));
        return names(fresh->customers());
    }
    void fresh() {
        // Taken down in the reverse order of building: the repository uses the queue, and the
        // queue uses the database. repo_ stays empty afterwards, so a test has to call load before
        // using it.
        repo_.reset();
        queue_.reset();
        closeDb();
        resetFolders();
        open();
        queue_ = std::make_unique<DbWriteQueue>(*db_);
        bumps_ = 0;
        named_.clear();
    }

    int bumps_ = 0;
    QString run_ = QStringLiteral("the first run"); // the program's run the loads belong to
    QStringList named_; // the identifier each change named, empty for "every customer"
};

TEST_F(CustomersRepositoryTest, EachOperationWritesItsRowAndOperation) {
    const Customer kofi = named(QStringLiteral("CUS-KOFI0001"), QStringLiteral("Kofi"), QStringLiteral("0244000002"));
    const Customer esi = named({}, QStringLiteral("Esi"), QStringLiteral("0244000003"));
    Customer amaEdited = ama();
    amaEdited.name = QStringLiteral("Ama Owusu");
    amaEdited.tier.reset();
    const Customer gone = named(QStringLiteral("CUS-GONE0001"), QStringLiteral("Gone again"));
    Json deletion = Json::object();
    deletion["id"] = "CUS-AMA00001";

    const QString t0 = secs(kT0), t1 = secs(kT1);
    // The columns follow kCustomerRows; the last three are deleted, dirty and updated_at.
    const QString amaRow = QStringLiteral("CUS-AMA00001|Ama|0244000001|Gold|<null>|12.5|3|Mar 2025|0|0|") + t0;
    // The open place is the dirty column: 1 after a user's update, 0 after one from the server.
    const QString amaEditedRow =
        QStringLiteral("CUS-AMA00001|Ama Owusu|0244000001|<null>|<null>|12.5|3|Mar 2025|0|%1|") + t1;
    // This row exists before each case and is already deleted and dirty. Its time stays at kT0
    // unless the case writes to it.
    const QString goneRow = QStringLiteral("CUS-GONE0001|Gone||<null>|<null>|<null>|<null>|<null>|1|1|") + t0;
    const QString goneAgainRow = QStringLiteral("CUS-GONE0001|Gone again||<null>|<null>|<null>|<null>|<null>|1|1|") + t1;
    // Ends with dirty 0 even where the user added the customer: the queued create stands for the
    // new row, while an update sets the mark.
    const QString kofiRow = QStringLiteral("CUS-KOFI0001|Kofi|0244000002|<null>|<null>|<null>|<null>|<null>|0|0|") + t1;
    const QString esiRow = QStringLiteral("<null>|Esi|0244000003|<null>|<null>|<null>|<null>|<null>|0|0|") + t1;
    const QString amaDeletedRow = QStringLiteral("CUS-AMA00001|Ama|0244000001|Gold|<null>|12.5|3|Mar 2025|1|1|") + t1;
    const QStringList amaListed{QStringLiteral("CUS-AMA00001:Ama")};

    struct Case {
        const char *name;
        bool ownerSession;
        std::function<void(DriftCustomersRepository &)> act;
        // listed is the list in memory after the action, and stored is what a new repository reads
        // from the tables. The two can differ in order and, for a soft-deleted customer, in
        // content.
        QStringList listed, rows, ops, stored;
        int bumps;
    };
    // A new customer stands first in the list but last in the table, so listed and stored name the
    // same two in opposite order. Adding the identifier of the deleted row queues an update, not a
    // create, and changes its name while deleted stays 1; the customer is therefore listed now but
    // not read back later. An update of a customer that is not in the list writes nothing and
    // reports nothing.
    const Case cases[] = {
        {"add of a new customer", true, [&](auto &r) { r.add(kofi); },
         QStringList{QStringLiteral("CUS-KOFI0001:Kofi")} + amaListed, {goneRow, amaRow, kofiRow},
         {op(QStringLiteral("create"), kofi.id, kofi.toJson())}, amaListed + QStringList{QStringLiteral("CUS-KOFI0001:Kofi")}, 1},
        {"add of server data", true, [&](auto &r) { r.add(kofi, false); },
         QStringList{QStringLiteral("CUS-KOFI0001:Kofi")} + amaListed, {goneRow, amaRow, kofiRow}, {},
         amaListed + QStringList{QStringLiteral("CUS-KOFI0001:Kofi")}, 1},
        {"add of a walk-in customer", true, [&](auto &r) { r.add(esi); },
         QStringList{QStringLiteral(":Esi")} + amaListed, {goneRow, amaRow, esiRow},
         {op(QStringLiteral("create"), QStringLiteral("<null>"), esi.toJson())},
         amaListed + QStringList{QStringLiteral(":Esi")}, 1},
        {"add of a listed identifier updates", true, [&](auto &r) { r.add(amaEdited); },
         {QStringLiteral("CUS-AMA00001:Ama Owusu")}, {goneRow, amaEditedRow.arg(1)},
         {op(QStringLiteral("update"), ama().id, amaEdited.toJson())}, {QStringLiteral("CUS-AMA00001:Ama Owusu")}, 1},
        {"add of a soft-deleted identifier leaves it deleted", true, [&](auto &r) { r.add(gone); },
         QStringList{QStringLiteral("CUS-GONE0001:Gone again")} + amaListed, {goneAgainRow, amaRow},
         {op(QStringLiteral("update"), gone.id, gone.toJson())}, amaListed, 1},
        {"update", true, [&](auto &r) { r.update(amaEdited); }, {QStringLiteral("CUS-AMA00001:Ama Owusu")},
         {goneRow, amaEditedRow.arg(1)}, {op(QStringLiteral("update"), ama().id, amaEdited.toJson())},
         {QStringLiteral("CUS-AMA00001:Ama Owusu")}, 1},
        {"update from the server", true, [&](auto &r) { r.update(amaEdited, false); },
         {QStringLiteral("CUS-AMA00001:Ama Owusu")}, {goneRow, amaEditedRow.arg(0)}, {},
         {QStringLiteral("CUS-AMA00001:Ama Owusu")}, 1},
        {"update of an unlisted customer", true, [&](auto &r) { r.update(kofi); }, amaListed, {goneRow, amaRow}, {},
         amaListed, 0},
        {"delete", true, [&](auto &r) { r.deleteCustomer(ama().id); }, {}, {goneRow, amaDeletedRow},
         {op(QStringLiteral("delete"), ama().id, deletion)}, {}, 1},
        {"staff session logs deletes only", false,
         [&](auto &r) {
             // Three changes are reported and three rows end up as edited, but op_log holds the
             // delete alone.
             r.add(kofi);
             r.update(amaEdited);
             r.deleteCustomer(ama().id);
         },
         {QStringLiteral("CUS-KOFI0001:Kofi")},
         {goneRow, QStringLiteral("CUS-AMA00001|Ama Owusu|0244000001|<null>|<null>|12.5|3|Mar 2025|1|1|") + t1,
          kofiRow},
         {op(QStringLiteral("delete"), ama().id, deletion)}, {QStringLiteral("CUS-KOFI0001:Kofi")}, 3},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        {
            // The braces end this clock before the one for kT1 starts, and the flush inside them
            // makes sure that the first rows are stamped with kT0.
            ScopedFixedClock clock(kT0);
            sql(QStringLiteral("INSERT INTO customers (uuid, public_id, name, deleted, dirty, updated_at) "
                               "VALUES ('u-gone', 'CUS-GONE0001', 'Gone', 1, 1, %1)")
                    .arg(t0));
            // Added as server data so that op_log is empty and the row is clean before the action.
            load(c.ownerSession).add(ama(), false);
            flush();
        }
        // Drops the change reported for adding the first customer.
        bumps_ = 0;
        ScopedFixedClock clock(kT1);
        c.act(*repo_);
        // Compared before the flush, since the list must not wait for the write.
        EXPECT_EQ(names(repo_->customers()), c.listed);
        flush();
        EXPECT_EQ(rows(kCustomerRows), c.rows);
        EXPECT_EQ(rows(kOps), c.ops);
        EXPECT_EQ(bumps_, c.bumps);
        EXPECT_EQ(storedNames(), c.stored);
    }
}

// Walk-in customers all have the empty identifier; each is addressed by its own row.
TEST_F(CustomersRepositoryTest, TwoWalkInCustomersKeepTheirOwnRows) {
    auto &repo = load();
    repo.add(named({}, QStringLiteral("Esi"), QStringLiteral("0201")));
    repo.add(named({}, QStringLiteral("Yaa"), QStringLiteral("0202")));
    // New customers go to the front, so Yaa, added last, is at 0 and Esi at 1.
    const QString yaaKey = repo.rowKeyAt(0);
    const QString esiKey = repo.rowKeyAt(1);
    ASSERT_FALSE(yaaKey.isEmpty());
    ASSERT_NE(yaaKey, esiKey);

    // With an empty identifier the row key decides. The two checks after it show that Esi's phone
    // changed and Yaa's did not.
    repo.update(named({}, QStringLiteral("Esi"), QStringLiteral("0209")), true, esiKey);
    EXPECT_EQ(repo.customers()[1].phone, QStringLiteral("0209"));
    EXPECT_EQ(repo.customers()[0].phone, QStringLiteral("0202"));
    repo.deleteCustomer(QString(), yaaKey);
    EXPECT_EQ(names(repo.customers()), QStringList{QStringLiteral(":Esi")});
    // Keys move along with their customers: Esi is now at 0 and still has the same key.
    EXPECT_EQ(repo.rowKeyAt(0), esiKey);
    flush();

    const QString byKey =
        QStringLiteral("SELECT name, phone, deleted, dirty FROM customers WHERE uuid = '%1'");
    EXPECT_EQ(rows(byKey.arg(esiKey)), QStringList{QStringLiteral("Esi|0209|0|1")});
    EXPECT_EQ(rows(byKey.arg(yaaKey)), QStringList{QStringLiteral("Yaa|0202|1|1")});
    // quote tells NULL from an empty string, which plain output might not: creates store NULL as
    // public id, while updates and deletes of a walk-in store ''.
    EXPECT_EQ(rows(QStringLiteral("SELECT verb, quote(public_id) FROM op_log ORDER BY sequence")),
              (QStringList{QStringLiteral("create|NULL"), QStringLiteral("create|NULL"),
                           QStringLiteral("update|''"), QStringLiteral("delete|''")}));

    // After a reload the keys come from the rows, and an update without a key edits
    // the first listed walk-in's own row.
    runTask(repo.reload());
    ASSERT_EQ(names(repo.customers()), QStringList{QStringLiteral(":Esi")});
    EXPECT_EQ(repo.rowKeyAt(0), esiKey);
    // Adwoa goes to the front and is thus the first walk-in, so the update without a key reaches
    // her row and leaves Esi's alone.
    repo.add(named({}, QStringLiteral("Adwoa")));
    repo.update(named({}, QStringLiteral("Adwoa B")));
    flush();
    EXPECT_EQ(rows(QStringLiteral("SELECT name, deleted FROM customers ORDER BY rowid")),
              (QStringList{QStringLiteral("Esi|0"), QStringLiteral("Yaa|1"), QStringLiteral("Adwoa B|0")}));
}

TEST_F(CustomersRepositoryTest, AdoptListsARowOnceWithoutWriting) {
    auto &repo = load();
    // Inserted after the load, so the list knows none of these rows until they are adopted.
    sql(QStringLiteral("INSERT INTO customers (uuid, public_id, name, phone) VALUES ('u-9', 'CUS-9', 'Nana', ''),"
                       "('u-w1', NULL, 'Walk 1', '0301'), ('u-w2', NULL, 'Walk 2', '0302')"));
    repo.adopt(named(QStringLiteral("CUS-9"), QStringLiteral("Nana")), QStringLiteral("u-9"));
    // The same row again. It is neither listed twice nor reported, hence three changes for four
    // calls.
    repo.adopt(named(QStringLiteral("CUS-9"), QStringLiteral("Nana")), QStringLiteral("u-9"));
    repo.adopt(named({}, QStringLiteral("Walk 1"), QStringLiteral("0301")), QStringLiteral("u-w1"));
    repo.adopt(named({}, QStringLiteral("Walk 2"), QStringLiteral("0302")), QStringLiteral("u-w2"));
    EXPECT_EQ(names(repo.customers()),
              (QStringList{QStringLiteral(":Walk 2"), QStringLiteral(":Walk 1"), QStringLiteral("CUS-9:Nana")}));
    EXPECT_EQ(bumps_, 3);
    // The spaces around the typed number are ignored.
    EXPECT_EQ(repo.byPhone(QStringLiteral(" 0301 "))->name, QStringLiteral("Walk 1"));
    EXPECT_EQ(repo.byId(QStringLiteral("CUS-9"))->name, QStringLiteral("Nana"));
    EXPECT_EQ(repo.byId(QStringLiteral("CUS-10")), std::nullopt);

    // The key given at adoption now leads to the stored row, so both updates change existing rows
    // and the table still has three.
    repo.update(named({}, QStringLiteral("Walk 1b"), QStringLiteral("0301")), true, QStringLiteral("u-w1"));
    repo.update(named(QStringLiteral("CUS-9"), QStringLiteral("Nana Yaw")));
    flush();
    EXPECT_EQ(rows(QStringLiteral("SELECT uuid, name FROM customers ORDER BY rowid")),
              (QStringList{QStringLiteral("u-9|Nana Yaw"), QStringLiteral("u-w1|Walk 1b"),
                           QStringLiteral("u-w2|Walk 2")}));
}

TEST_F(CustomersRepositoryTest, ACustomerIsFoundByTheirNumberInAnyOfItsUsualForms) {
    auto &repo = load();
    // The first two numbers differ only in their last digit, so a comparison that is too loose
    // would return the wrong customer. The third has another country code.
    sql(QStringLiteral("INSERT INTO customers (uuid, public_id, name, phone) VALUES "
                       "('u-k', 'CUS-K', 'Kofi', '020 111 2234'), ('u-a', 'CUS-A', 'Akua Owusu', '020 111 2233'),"
                       "('u-e', 'CUS-E', 'Esi', '+44 20 7946 0958')"));
    runTask(repo.reload());
    const QList<Customer> &all = repo.customers();
    // Turns "no customer" into an empty identifier, so it can be compared with the empty known
    // value in the table.
    auto byPhone = [&](const char *typed) {
        const std::optional<Customer> found = repo.byPhone(QString::fromUtf8(typed));
        return found ? found->id : QString();
    };
    auto listed = [&](const char *typed) {
        QStringList found;
        for (const Customer &c : customerRows(all, CustomerFilter::all, QString::fromUtf8(typed)).toList()) found << c.id;
        return found;
    };
    // The second search used for customers; the loop below expects it to list the same ones in the
    // same order as the first.
    auto stepListed = [&](const char *typed) {
        QStringList found;
        for (const Customer &c : customerStepResults({}, all, QString::fromUtf8(typed))) found << c.id;
        return found;
    };
    struct Case {
        const char *typed;
        const char *known; // the customer of that number, none when empty
        QStringList found; // what a search for it lists
    };
    // A local number starts with 0 where the international form has 233: 0201112233, 233201112233
    // and 201112233 all lead to CUS-A, with or without spaces, dashes or a plus sign. The search
    // is wider than the lookup, as it also accepts part of a number: 020111223 lists both Kofi and
    // Akua but is the number of neither.
    const Case cases[] = {
        {"020 111 2233", "CUS-A", {"CUS-A"}},
        {"0201112233", "CUS-A", {"CUS-A"}},
        {"+233 20 111 2233", "CUS-A", {"CUS-A"}},
        {"+233201112233", "CUS-A", {"CUS-A"}},
        {"233201112233", "CUS-A", {"CUS-A"}},
        {"201112233", "CUS-A", {"CUS-A"}},
        {"020-111-2233", "CUS-A", {"CUS-A"}},
        {"0201112234", "CUS-K", {"CUS-K"}},
        {"+442079460958", "CUS-E", {"CUS-E"}},
        {"1112233", "", {"CUS-A"}},          // a run of the digits finds, but is not the number
        {"020111223", "", {"CUS-K", "CUS-A"}}, // as is the start of both numbers
        {"0201112235", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(byPhone(c.typed), QString::fromUtf8(c.known));
        EXPECT_EQ(listed(c.typed), c.found);
        EXPECT_EQ(stepListed(c.typed), c.found);
    }
    // What is stored stays as typed.
    EXPECT_EQ(repo.byPhone(QStringLiteral("0201112233"))->phone, QStringLiteral("020 111 2233"));

    // Two records of one number kept from before: the one written just so comes first.
    sql(QStringLiteral("INSERT INTO customers (uuid, public_id, name, phone) VALUES "
                       "('u-a2', 'CUS-A2', 'Akua Owusu', '0201112233')"));
    runTask(repo.reload());
    // The text is the same as the one stored for CUS-A2, so that record wins although CUS-A has
    // the same number and an older row.
    EXPECT_EQ(byPhone("0201112233"), QStringLiteral("CUS-A2"));
    // After trimming, this is how CUS-A is written. The next form matches neither text exactly and
    // falls to CUS-A, the earlier row.
    EXPECT_EQ(byPhone(" 020 111 2233 "), QStringLiteral("CUS-A"));
    EXPECT_EQ(byPhone("+233201112233"), QStringLiteral("CUS-A"));
}

TEST_F(CustomersRepositoryTest, PlaceholderRemovalTakesOnlyCleanBlankUnusedRows) {
    // blank and spaces are the rows to be removed. Each of the others is a blank row with one
    // thing that keeps it: a dirty or deleted mark, a balance or order total of 0 instead of NULL,
    // a tab in the name, a real name, or an order that refers to it, even a deleted one.
    const QString fixture = QStringLiteral(
        "INSERT INTO customers (uuid, public_id, name, phone, tier, address, outstanding_balance, total_orders, "
        "last_order_date, deleted, dirty) VALUES "
        "('blank', NULL, '', '', NULL, NULL, NULL, NULL, NULL, 0, 0),"
        "('spaces', '  ', '  ', ' ', '', ' ', NULL, NULL, '', 0, 0),"
        "('dirty', NULL, '', '', NULL, NULL, NULL, NULL, NULL, 0, 1),"
        "('deleted', NULL, '', '', NULL, NULL, NULL, NULL, NULL, 1, 0),"
        "('balance', NULL, '', '', NULL, NULL, 0, NULL, NULL, 0, 0),"
        "('total', NULL, '', '', NULL, NULL, NULL, 0, NULL, 0, 0),"
        "('tab', NULL, char(9), '', NULL, NULL, NULL, NULL, NULL, 0, 0),"
        "('guest', NULL, 'Guest', '', NULL, NULL, NULL, NULL, NULL, 0, 0),"
        "('ordered', NULL, '', '', NULL, NULL, NULL, NULL, NULL, 0, 0);"
        "INSERT INTO orders (uuid, public_id, customer_uuid, deleted) VALUES ('o1', 'TR-1', 'ordered', 1);");
    const QStringList kept{QStringLiteral("dirty"), QStringLiteral("deleted"), QStringLiteral("balance"),
                           QStringLiteral("total"),  QStringLiteral("tab"),     QStringLiteral("guest"),
                           QStringLiteral("ordered")};
    // In the order of insertion, as the query below sorts by rowid.
    const QStringList all = QStringList{QStringLiteral("blank"), QStringLiteral("spaces")} + kept;
    const QString uuids = QStringLiteral("SELECT uuid FROM customers ORDER BY rowid");

    struct Case {
        const char *name;
        QString queued; // an op_log row, or none
        QStringList left;
    };
    // A queued operation on customers or orders stops the whole removal, whether pending as in the
    // second case or failed as in the third; one of another domain does not.
    const Case cases[] = {
        {"nothing queued", {}, kept},
        {"a pending customers operation", QStringLiteral("('OP-1', 'customers', 'update', 'pending')"), all},
        {"a failed orders operation", QStringLiteral("('OP-1', 'orders', 'create', 'failed')"), all},
        {"an operation of another domain", QStringLiteral("('OP-1', 'staff', 'create', 'pending')"), kept},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        sql(fixture);
        if (!c.queued.isEmpty()) sql(QStringLiteral("INSERT INTO op_log (op_id, domain, verb, state) VALUES ") + c.queued);
        load();
        EXPECT_EQ(rows(uuids), c.left);
        // The load removes rows without reporting a change, while the reload further down counts
        // as one.
        EXPECT_EQ(bumps_, 0);
        // reload repairs as load does
        sql(QStringLiteral("DELETE FROM op_log; INSERT INTO customers (uuid, name, phone) VALUES ('later', '', '')"));
        runTask(repo_->reload());
        // With op_log emptied nothing holds the removal back any more, so the new blank row goes,
        // and with it the two that had stayed in the cases with a queued operation.
        EXPECT_EQ(rows(uuids), kept);
        EXPECT_EQ(repo_->customers().size(), kept.size() - 1); // the deleted row is not listed
        EXPECT_EQ(bumps_, 1);
    }
}

} // namespace

namespace {

const QString kLocal = QStringLiteral("CUS-LOC00001");

// Name and phone both differ from the local customer's Abena and 0550, so a row shows at once
// whose data it took.
Customer serverCustomer() { return named(QStringLiteral("SRV-42"), QStringLiteral("Abena Server"), QStringLiteral("0551")); }

// Payloads are compared as text, so the keys must stand in the order in which the repository
// writes them back.
QString customerJson(const QString &id, const QString &name = QStringLiteral("Abena")) {
    return QStringLiteral(R"({"id":"%1","name":"%2","phone":"0550","tier":null,"address":null,)"
                          R"("outstandingBalance":null,"totalOrders":null,"lastOrderDate":null})")
        .arg(id, name);
}
QString orderJson(const QString &customerId) {
    return QStringLiteral(R"({"id":"TR-1","customer":{"id":"%1","name":"Abena"},"status":"Pending"})").arg(customerId);
}
// An op_log row for the fixtures: (op id, domain, public id, verb, payload).
QString opRow(const QString &opId, const QString &domain, const QString &publicId, const QString &verb,
              const QString &payload) {
    // The state is not given, so the column's default applies.
    return QStringLiteral("INSERT INTO op_log (op_id, domain, public_id, verb, payload_json) VALUES "
                          "('%1', '%2', '%3', '%4', '%5');")
        .arg(opId, domain, publicId, verb, payload);
}
QString opText(const QString &opId, const QString &domain, const QString &publicId, const QString &verb,
               const QString &payload) {
    // The verb comes before the public id here, unlike in the arguments, to match the columns of
    // the ops query below.
    return QStringList{opId, domain, verb, publicId, payload}.join(QLatin1Char('|'));
}

TEST_F(CustomersRepositoryTest, AdoptOrderCustomerRekeysRowsAndQueuedOperations) {
    // The local customer's row, clean and not deleted, which several cases share as their start.
    const QString localRow =
        QStringLiteral("INSERT INTO customers (uuid, public_id, name, phone) VALUES ('u-local', 'CUS-LOC00001', "
                       "'Abena', '0550');");
    // A row inserted by the repository gets a uuid that cannot be known beforehand, so any uuid
    // without the fixture's u- prefix is shown as 'new'.
    const QString customers = QStringLiteral(
        "SELECT CASE WHEN uuid LIKE 'u-%' THEN uuid ELSE 'new' END, public_id, name, phone, deleted, dirty "
        "FROM customers ORDER BY rowid");
    const QString ops = QStringLiteral("SELECT op_id, domain, verb, public_id, payload_json FROM op_log ORDER BY sequence");
    const QString srv = QStringLiteral("SRV-42");
    const QString customersDomain = QStringLiteral("customers");
    const QString ordersDomain = QStringLiteral("orders");
    const QString create = QStringLiteral("create");
    const QString update = QStringLiteral("update");
    const QString del = QStringLiteral("delete");

    struct Case {
        const char *name;
        QString setup;
        // The identifier the order was queued with. Empty means there is nothing to rename, and
        // the call must leave rows and list alone.
        QString localId;
        bool staffBound;
        // The contents of the three tables and of the list after the call. Orders are shown with
        // their customer's row uuid, because a rename keeps that uuid and the link with it,
        // whereas a merge into a stored server row has to move the orders over.
        QStringList customers, ops, orders, listed;
        QStringList named; // what the change names: both identifiers of a rename, never every customer
    };
    // In the first case u-local keeps its uuid and becomes SRV-42, the create is dropped, OP-R has
    // the identifier inside its payload replaced, and OP-X stays as it was because it names
    // someone else. In the second u-local disappears and its orders, the deleted one included,
    // point to u-server. A queued update outranks the server's answer: the staff case ends with
    // "Abena U" and the same-identifier case with "Queued", both dirty.
    const Case cases[] = {
        {"local row and its operations take the server identifier; the create gives way to the server's copy",
         localRow + QStringLiteral("INSERT INTO orders (uuid, public_id, customer_uuid) VALUES ('o1', 'TR-1', 'u-local');") +
             opRow(QStringLiteral("OP-C"), customersDomain, kLocal, create, customerJson(kLocal)) +
             opRow(QStringLiteral("OP-R"), ordersDomain, QStringLiteral("TR-1"), create, orderJson(kLocal)) +
             opRow(QStringLiteral("OP-X"), ordersDomain, QStringLiteral("TR-2"), create, orderJson(QStringLiteral("CUS-OTHER"))),
         kLocal, false,
         {QStringLiteral("u-local|SRV-42|Abena Server|0551|0|0")},
         {opText(QStringLiteral("OP-R"), ordersDomain, QStringLiteral("TR-1"), create, orderJson(srv)),
          opText(QStringLiteral("OP-X"), ordersDomain, QStringLiteral("TR-2"), create, orderJson(QStringLiteral("CUS-OTHER")))},
         {QStringLiteral("TR-1|u-local")}, {QStringLiteral("SRV-42:Abena Server")}, QStringList{kLocal, srv}},
        {"server customer already stored: orders move to its row",
         localRow +
             QStringLiteral("INSERT INTO customers (uuid, public_id, name, phone) VALUES ('u-server', 'SRV-42', 'Old', '0551');"
                            "INSERT INTO orders (uuid, public_id, customer_uuid, deleted) VALUES ('o1', 'TR-1', 'u-local', 0),"
                            "('o2', 'TR-2', 'u-local', 1), ('o3', 'TR-3', 'u-server', 0);"),
         kLocal, false,
         {QStringLiteral("u-server|SRV-42|Abena Server|0551|0|0")},
         {},
         {QStringLiteral("TR-1|u-server"), QStringLiteral("TR-2|u-server"), QStringLiteral("TR-3|u-server")},
         {QStringLiteral("SRV-42:Abena Server")}, QStringList{kLocal, srv}},
        {"staff session drops the queued create, re-keys the rest",
         QStringLiteral("INSERT INTO customers (uuid, public_id, name, phone, deleted, dirty) VALUES "
                        "('u-local', 'CUS-LOC00001', 'Abena', '0550', 1, 1);") +
             opRow(QStringLiteral("OP-C"), customersDomain, kLocal, create, customerJson(kLocal)) +
             opRow(QStringLiteral("OP-U"), customersDomain, kLocal, update, customerJson(kLocal, QStringLiteral("Abena U"))) +
             opRow(QStringLiteral("OP-D"), customersDomain, kLocal, del, QStringLiteral(R"({"id":"CUS-LOC00001"})")),
         kLocal, true,
         {QStringLiteral("u-local|SRV-42|Abena U|0550|1|1")},
         {opText(QStringLiteral("OP-U"), customersDomain, srv, update, customerJson(srv, QStringLiteral("Abena U"))),
          opText(QStringLiteral("OP-D"), customersDomain, srv, del, QStringLiteral(R"({"id":"SRV-42"})"))},
         {}, {}, QStringList{kLocal, srv}},
        {"same identifier: operations untouched, row updated in place",
         QStringLiteral("INSERT INTO customers (uuid, public_id, name, phone) VALUES ('u-one', 'SRV-42', 'Old', '0551');") +
             opRow(QStringLiteral("OP-U"), customersDomain, srv, update, customerJson(srv, QStringLiteral("Queued"))),
         srv, true,
         {QStringLiteral("u-one|SRV-42|Queued|0550|0|1")},
         {opText(QStringLiteral("OP-U"), customersDomain, srv, update, customerJson(srv, QStringLiteral("Queued")))},
         {}, {QStringLiteral("SRV-42:Queued")}, {srv}},
        {"another queued order still names the customer: local data kept",
         localRow + opRow(QStringLiteral("OP-R"), ordersDomain, QStringLiteral("TR-1"), create, orderJson(kLocal)) +
             opRow(QStringLiteral("OP-O"), ordersDomain, QStringLiteral("TR-1"), update, orderJson(kLocal)),
         kLocal, false,
         {QStringLiteral("u-local|SRV-42|Abena|0550|0|1")},
         {opText(QStringLiteral("OP-R"), ordersDomain, QStringLiteral("TR-1"), create, orderJson(srv)),
          opText(QStringLiteral("OP-O"), ordersDomain, QStringLiteral("TR-1"), update, orderJson(srv))},
         {}, {QStringLiteral("SRV-42:Abena")}, QStringList{kLocal, srv}},
        {"only the replayed order names it: the server's data, clean",
         localRow + opRow(QStringLiteral("OP-R"), ordersDomain, QStringLiteral("TR-1"), create, orderJson(kLocal)),
         kLocal, false,
         {QStringLiteral("u-local|SRV-42|Abena Server|0551|0|0")},
         {opText(QStringLiteral("OP-R"), ordersDomain, QStringLiteral("TR-1"), create, orderJson(srv))},
         {}, {QStringLiteral("SRV-42:Abena Server")}, QStringList{kLocal, srv}},
        {"neither row stored: the server's customer is inserted",
         {}, kLocal, false, {QStringLiteral("new|SRV-42|Abena Server|0551|0|0")}, {}, {},
         {QStringLiteral("SRV-42:Abena Server")}, QStringList{kLocal, srv}},
        {"empty local identifier: nothing happens",
         localRow, QString(), false, {QStringLiteral("u-local|CUS-LOC00001|Abena|0550|0|0")}, {}, {},
         {QStringLiteral("CUS-LOC00001:Abena")}, {}},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        if (!c.setup.isEmpty()) sql(c.setup);
        auto &repo = load();
        (void)repo.byId(kLocal); // the lookups' map is made before the answer
        // OP-R is the queued order that this answer belongs to, so its own mention of the customer
        // does not count as a local edit still to be sent. With OP-R alone the row becomes "Abena
        // Server", clean; with OP-O naming the customer too it stays "Abena" and turns dirty.
        runTask(repo.adoptOrderCustomer(c.localId, serverCustomer(), QStringLiteral("OP-R"), c.staffBound, HeardAt::now()));
        // Found under the identifiers the list now holds, and not under one it dropped.
        bool localListed = false;
        for (const Customer &listed : repo.customers()) {
            localListed = localListed || listed.id == kLocal;
            if (!listed.id.isEmpty()) {
                EXPECT_EQ(repo.byId(listed.id)->name, listed.name);
            }
        }
        // True only for the case with the empty local identifier, where the old one is still
        // listed; after a rename the lookup must no longer find it.
        EXPECT_EQ(repo.byId(kLocal).has_value(), localListed);
        EXPECT_EQ(rows(customers), c.customers);
        EXPECT_EQ(rows(ops), c.ops);
        EXPECT_EQ(rows(QStringLiteral("SELECT public_id, customer_uuid FROM orders ORDER BY rowid")), c.orders);
        EXPECT_EQ(names(repo.customers()), c.listed);
        // Checked before the reload, so that nothing the reload might report can mix with what the
        // call named.
        EXPECT_EQ(named_, c.named);
        // The list took the answer as a reload would have read it.
        const QList<Customer> taken = repo.customers();
        // Replaces the list with what the tables hold. The copy taken before it shows whether the
        // call had brought the list to the same state, in the same order.
        runTask(repo.reload(false));
        ASSERT_EQ(repo.customers().size(), taken.size());
        for (qsizetype i = 0; i < taken.size(); ++i) EXPECT_EQ(repo.customers()[i].toJson(), taken[i].toJson());
    }
}

// Re-keyed in the middle of the list, where neither its length nor its ends change.
TEST_F(CustomersRepositoryTest, ARenamedCustomerIsFoundUnderItsNewIdentifierOnly) {
    sql(QStringLiteral("INSERT INTO customers (uuid, public_id, name) VALUES ('u-a', 'CUS-A', 'Ama'), "
                       "('u-local', 'CUS-LOC00001', 'Abena'), ('u-z', 'CUS-Z', 'Zara');"));
    auto &repo = load();
    ASSERT_EQ(repo.customers().size(), 3);
    ASSERT_EQ(repo.customers()[1].id, kLocal);
    // This first lookup works with the old identifier, so the checks after the call show that no
    // earlier lookup result is still in use.
    ASSERT_TRUE(repo.byId(kLocal));
    runTask(repo.adoptOrderCustomer(kLocal, serverCustomer(), QStringLiteral("OP-R"), false, HeardAt::now()));
    ASSERT_TRUE(repo.byId(QStringLiteral("SRV-42")));
    EXPECT_EQ(repo.byId(QStringLiteral("SRV-42"))->name, QStringLiteral("Abena Server"));
    EXPECT_FALSE(repo.byId(kLocal));
    EXPECT_EQ(repo.byId(QStringLiteral("CUS-A"))->name, QStringLiteral("Ama"));
    EXPECT_EQ(repo.byId(QStringLiteral("CUS-Z"))->name, QStringLiteral("Zara"));
}

// Re-keyed again, and once back to an identifier it had before: every identifier a screen
// may still hold leads to the one the customer has now, in this list and after a restart.
TEST_F(CustomersRepositoryTest, EveryFormerIdentifierLeadsToTheLatestOne) {
    sql(QStringLiteral("INSERT INTO customers (uuid, public_id, name, phone) VALUES ('u-local', 'CUS-LOC00001', 'Abena', "
                       "'0550'), ('u-other', 'CUS-OTHER', 'Kofi', '0551');"));
    auto &repo = load();
    // Two customers are renamed in turn, so a step on one also shows that the other's identifiers
    // are left alone.
    const QString a = kLocal, b = QStringLiteral("SRV-1"), c = QStringLiteral("SRV-2");
    const QString other = QStringLiteral("CUS-OTHER"), otherNew = QStringLiteral("SRV-9");
    struct Step {
        QString from, to;
        // Each identifier with the one it leads to afterwards.
        std::vector<std::pair<QString, QString>> leads;
    };
    // After a to b and b to c, a must lead straight to c. The last step returns to a: now b and c
    // lead to a, and a leads to itself instead of going round in a circle.
    const Step steps[] = {
        {a, b, {{a, b}, {b, b}, {other, other}}},
        {other, otherNew, {{a, b}, {other, otherNew}, {otherNew, otherNew}}},
        {b, c, {{a, c}, {b, c}, {c, c}, {other, otherNew}}},
        {c, a, {{a, a}, {b, a}, {c, a}, {other, otherNew}}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE((step.from + QStringLiteral(" -> ") + step.to).toStdString());
        // Picks the answer's name and phone to fit the customer being renamed, as the step on
        // CUS-OTHER concerns Kofi.
        const bool kofi = step.to == otherNew;
        const Customer answered = named(step.to, kofi ? QStringLiteral("Kofi") : QStringLiteral("Abena"),
                                        kofi ? QStringLiteral("0551") : QStringLiteral("0550"));
        runTask(repo.adoptOrderCustomer(step.from, answered, QStringLiteral("OP-R"), false, HeardAt::now()));
        for (const auto &[held, now] : step.leads)
            EXPECT_EQ(repo.currentId(held).toStdString(), now.toStdString()) << held.toStdString();
    }
    // The second repository can know the former identifiers only from the table. run_ is
    // unchanged, so this is a later load of the same run, which lets none of them go.
    repo_.reset();
    auto &restarted = load();
    for (const auto &[held, now] : steps[3].leads)
        EXPECT_EQ(restarted.currentId(held).toStdString(), now.toStdString()) << held.toStdString();
}

TEST_F(CustomersRepositoryTest, AdoptOrderCustomerRollsBackOnABadPayload) {
    // OP-C has a good payload and is queued before OP-B, whose payload is an array and cannot be
    // re-keyed. The failure must therefore also undo whatever was already done for the row and for
    // OP-C.
    sql(QStringLiteral("INSERT INTO customers (uuid, public_id, name) VALUES ('u-local', 'CUS-LOC00001', 'Abena');") +
        opRow(QStringLiteral("OP-C"), QStringLiteral("customers"), kLocal, QStringLiteral("create"), customerJson(kLocal)) +
        opRow(QStringLiteral("OP-B"), QStringLiteral("customers"), kLocal, QStringLiteral("update"),
              QStringLiteral("[1, 2]")));
    auto &repo = load();
    EXPECT_THROW(runTask(repo.adoptOrderCustomer(kLocal, serverCustomer(), QStringLiteral("OP-R"), false, HeardAt::now())), TypeError);
    EXPECT_EQ(rows(QStringLiteral("SELECT public_id FROM customers")), QStringList{kLocal});
    EXPECT_EQ(rows(QStringLiteral("SELECT public_id, payload_json FROM op_log WHERE op_id = 'OP-C'")),
              QStringList{kLocal + QLatin1Char('|') + customerJson(kLocal)});
    // The list keeps the local customer and no change is reported, so memory and tables still
    // agree after the failure.
    EXPECT_EQ(names(repo.customers()), QStringList{QStringLiteral("CUS-LOC00001:Abena")});
    EXPECT_EQ(bumps_, 0);
    // The queue keeps the failure for the next flush.
    EXPECT_THROW(flush(), TypeError);
}

// Every identifier the device knows is drawn first: each is passed over, and the one
// handed out is not handed out again.
TEST_F(CustomersRepositoryTest, NewCustomerIdsPassOverEveryIdentifierTheDeviceKnows) {
    // Four places where an identifier may be in use: a live row, a deleted row, the public id of a
    // queued operation, and the customer inside a queued order's payload.
    sql(QStringLiteral("INSERT INTO customers (uuid, public_id, name) VALUES ('u-live', 'CUS-LIVE0001', 'Ama');"
                       "INSERT INTO customers (uuid, public_id, name, deleted) VALUES ('u-gone', 'CUS-GONE0001', 'Kofi', 1);") +
        opRow(QStringLiteral("OP-1"), QStringLiteral("customers"), QStringLiteral("CUS-OPS00001"), QStringLiteral("update"),
              customerJson(QStringLiteral("CUS-OPS00001"))) +
        opRow(QStringLiteral("OP-2"), QStringLiteral("orders"), QStringLiteral("TR-1"), QStringLiteral("create"),
              orderJson(QStringLiteral("CUS-ORD00001"))));
    auto &repo = load();
    // Re-keyed while the list is open: a form opened before may name the former identifier.
    sql(QStringLiteral("INSERT INTO sync_state (key, value) VALUES ('customer_rekeyed_v1:CUS-OLD00001', 'SRV-1');"));
    // Added without a flush, so an identifier must count as taken while its row is still waiting
    // in the queue.
    repo.add(named(QStringLiteral("CUS-QUEUED01"), QStringLiteral("Queued, not yet written")));
    const QStringList known{QStringLiteral("CUS-LIVE0001"), QStringLiteral("CUS-GONE0001"), QStringLiteral("CUS-OLD00001"),
                            QStringLiteral("CUS-OPS00001"), QStringLiteral("CUS-ORD00001"), QStringLiteral("CUS-QUEUED01")};
    {
        // The script offers the six known identifiers first and a free one last, so seven draws
        // mean that each known one was tried and passed over.
        ScriptedIds ids(known + QStringList{QStringLiteral("CUS-NEW00001")});
        EXPECT_EQ(runTask(repo.newCustomerId()).toStdString(), "CUS-NEW00001");
        EXPECT_EQ(ids.drawn(), known.size() + 1);
    }
    // No row or operation holds CUS-NEW00001, so it can be refused only because it was handed out
    // a moment ago.
    ScriptedIds again({QStringLiteral("CUS-NEW00001"), QStringLiteral("CUS-NEW00002")});
    EXPECT_EQ(runTask(repo.newCustomerId()).toStdString(), "CUS-NEW00002");
    // Without a script: the usual form.
    DriftCustomersRepository::setIdSourceForTesting({});
    const QString usual = runTask(repo.newCustomerId());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^CUS-[0-9A-F]{8}$")).match(usual).hasMatch()) << usual.toStdString();
}

// A former identifier stays while a stored customer or a queued operation names it; the
// others leave at the first load in a run of the program, and at no later load of that run,
// where a form opened before may still name one. One kept leads straight to the end of its
// chain.
TEST_F(CustomersRepositoryTest, FormerIdentifiersLeaveTheTableOnceNothingNamesThem) {
    const QString rekeyed = QStringLiteral("customer_rekeyed_v1:");
    // CUS-A leads to CUS-B and that to SRV-C. CUS-A stays because OP-1 names it, and its value is
    // shortened to SRV-C, so CUS-B can go. CUS-F stays because of the customer in the order's
    // payload, CUS-H because a stored customer has that identifier. CUS-D and CUS-G are named
    // nowhere and go, as does CUS-X with its empty value.
    sql(QStringLiteral("INSERT INTO customers (uuid, public_id, name) VALUES ('u-c', 'SRV-C', 'Abena'), "
                       "('u-e', 'SRV-E', 'Kofi'), ('u-h', 'CUS-H', 'Held');"
                       "INSERT INTO sync_state (key, value) VALUES "
                       "('%1CUS-A', 'CUS-B'), ('%1CUS-B', 'SRV-C'), ('%1CUS-D', 'SRV-E'), ('%1CUS-F', 'SRV-E'), "
                       "('%1CUS-G', 'SRV-E'), ('%1CUS-H', 'SRV-E'), ('%1CUS-X', '');")
            .arg(rekeyed) +
        opRow(QStringLiteral("OP-1"), QStringLiteral("customers"), QStringLiteral("CUS-A"), QStringLiteral("update"),
              customerJson(QStringLiteral("CUS-A"))) +
        opRow(QStringLiteral("OP-2"), QStringLiteral("orders"), QStringLiteral("TR-1"), QStringLiteral("create"),
              orderJson(QStringLiteral("CUS-F"))));
    const QString stored = QStringLiteral("SELECT key || '|' || value FROM sync_state WHERE key LIKE 'customer_rekeyed_v1:%' "
                                          "ORDER BY key");
    const QString kept = QStringList{rekeyed + QStringLiteral("CUS-A|SRV-C"), rekeyed + QStringLiteral("CUS-F|SRV-E"),
                                     rekeyed + QStringLiteral("CUS-H|SRV-E")}
                             .join(QLatin1Char(' '));
    // The second of each pair is the end of the chain as the table stood before the load.
    const std::vector<std::pair<QString, QString>> leads{
        {QStringLiteral("CUS-A"), QStringLiteral("SRV-C")}, {QStringLiteral("CUS-B"), QStringLiteral("SRV-C")},
        {QStringLiteral("CUS-D"), QStringLiteral("SRV-E")}, {QStringLiteral("CUS-F"), QStringLiteral("SRV-E")},
        {QStringLiteral("CUS-G"), QStringLiteral("SRV-E")}};

    auto &repo = load();
    EXPECT_EQ(rows(stored).join(QLatin1Char(' ')).toStdString(), kept.toStdString());
    for (const auto &[held, now] : leads) {
        const bool named = held == QLatin1String("CUS-A") || held == QLatin1String("CUS-F");
        // An identifier that was let go leads to itself, just like one that was never renamed.
        EXPECT_EQ(repo.currentId(held).toStdString(), (named ? now : held).toStdString()) << held.toStdString();
    }
    {
        // One let go is free again; one kept is not.
        ScriptedIds ids({QStringLiteral("CUS-A"), QStringLiteral("CUS-B")});
        // CUS-A is offered first and refused because its entry stayed; CUS-B lost its entry and
        // nothing else names it.
        EXPECT_EQ(runTask(repo.newCustomerId()).toStdString(), "CUS-B");
    }

    // Re-keyed later in the run: the next load of the run keeps it, though nothing names it.
    sql(QStringLiteral("INSERT INTO sync_state (key, value) VALUES ('%1CUS-Y', 'SRV-E');").arg(rekeyed));
    repo_.reset();
    // run_ still has its first value, so this load clears nothing and CUS-Y keeps leading to
    // SRV-E.
    EXPECT_EQ(load().currentId(QStringLiteral("CUS-Y")).toStdString(), "SRV-E");

    // The next run lets it go.
    run_ = QStringLiteral("the next run");
    // The old repository goes first; the load after it passes the new run_ and is therefore the
    // first of its run, which clears CUS-Y.
    repo_.reset();
    EXPECT_EQ(load().currentId(QStringLiteral("CUS-Y")).toStdString(), "CUS-Y");
    // The same three entries as after the first load: what is still named survives any change of
    // run, and only CUS-Y has gone.
    EXPECT_EQ(rows(stored).join(QLatin1Char(' ')).toStdString(), kept.toStdString());
}

} // namespace
