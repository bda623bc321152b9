/*
 * Exercises the orders repository through the three places a change shows up: the in-memory list,
 * the table rows and the op_log queue. A call such as addFirst or update alters the list at once
 * and hands the database work to the write queue, so a test flushes before it looks at rows, and a
 * failed write surfaces there. Passing false as the last argument marks data from the server,
 * which is stored but neither queued nor reported as a local change. The fixture's callbacks
 * record change signals, local changes and newly created customers.
 */
#include "db_test_support.h"

#include "core/clock.h"
#include "core/db/db_write_queue.h"
#include "core/errors.h"
#include "features/orders/data/drift_orders_repository.h"

#include <QDateTime>

#include <algorithm>
#include <functional>
#include <memory>

using namespace corvela;
using namespace corvela::test;

namespace {

const QString kSeed = QStringLiteral("TR-SEED0001");
const QString kNew = QStringLiteral("TR-NEW00001");
// The seed is written at kT0 and the operation under test runs at kT1, so updated_at tells which
// rows that operation touched.
const QDateTime kT0(QDate(2025, 3, 14), QTime(9, 0), Qt::LocalTime);
const QDateTime kT1(QDate(2025, 3, 15), QTime(18, 30), Qt::LocalTime);
QString secs(const QDateTime &t) { return QString::number(t.toSecsSinceEpoch()); }

Customer ama() {
    Customer c;
    c.id = QStringLiteral("CUS-AMA00001");
    c.name = QStringLiteral("Ama");
    c.phone = QStringLiteral("0244000001");
    c.tier = QStringLiteral("Gold");
    return c;
}

Customer kofi() {
    Customer c;
    c.id = QStringLiteral("CUS-KOFI0001");
    c.name = QStringLiteral("Kofi");
    c.phone = QStringLiteral("0244000002");
    return c;
}

OrderItem item(const QString &name, ServiceType service, QList<ServiceType> extras, double price,
               OrderItemIcon icon) {
    OrderItem i;
    i.name = name;
    i.service = service;
    i.extraServices = std::move(extras);
    i.price = price;
    i.quantityLabel = QStringLiteral("2 pcs");
    i.icon = icon;
    return i;
}

// The amount is the sum of the two lines, 15 + 100. The pickup slot and the amount paid are left
// unset, which the expected rows show as a null and as 0.0.
Order sampleOrder(const QString &id, const Customer &customer) {
    Order o;
    o.id = id;
    o.customer = customer;
    o.date = QStringLiteral("Mar 2025, 14:05pm");
    o.status = OrderStatus::Washing;
    o.amount = 115;
    o.progress = 45;
    o.items = {item(QStringLiteral("Shirt"), ServiceType::washAndFold, {}, 15, OrderItemIcon::checkroom),
               item(QStringLiteral("Duvet"), ServiceType::dryClean, {ServiceType::ironing}, 100,
                    OrderItemIcon::dryCleaning)};
    o.pickupDate = QStringLiteral("2025-03-20");
    o.notes = QStringLiteral("starch");
    o.createdBy = QStringLiteral("ST-1");
    return o;
}

// Builds a line in the column order of kOps. The payload is compared as dumped text, so the order
// of its keys counts too.
QString op(const QString &domain, const QString &verb, const QString &publicId, const Json &payload) {
    return QStringList{domain, verb, publicId, QString::fromStdString(payload.dump())}.join(QLatin1Char('|'));
}

// The left join keeps orders whose customer key is null or matches no row. The rowid order lists
// them oldest first, the reverse of a list built with addFirst.
const QString kOrderRows = QStringLiteral(
    "SELECT o.public_id, c.public_id, o.date_str, o.status, o.amount, o.amount_paid, o.created_by, o.progress, "
    "o.pickup_date, o.pickup_time_slot, o.notes, o.branch_id, o.description, o.deleted, o.dirty, o.updated_at "
    "FROM orders o LEFT JOIN customers c ON c.uuid = o.customer_uuid ORDER BY o.rowid");
const QString kItemRows = QStringLiteral(
    "SELECT o.public_id, i.name, i.service, i.price, i.quantity_label, i.icon_code_point, i.image_urls_json, "
    "i.deleted, i.dirty, i.updated_at FROM order_items i JOIN orders o ON o.uuid = i.order_uuid ORDER BY i.rowid");
const QString kCustomerRows =
    QStringLiteral("SELECT public_id, name, phone, deleted, dirty FROM customers ORDER BY rowid");
const QString kOps = QStringLiteral("SELECT domain, verb, public_id, payload_json FROM op_log ORDER BY sequence");

class OrdersRepositoryTest : public RepositoryTest<DriftOrdersRepository> {
protected:
    // Replaces repo_, so a reference returned by an earlier call is dead afterwards. ownerSession
    // answers canEnqueueCustomer: without it a new customer still gets a row, but no create
    // operation is queued for it. The listeners capture the fixture, which therefore has to
    // outlive the repository.
    DriftOrdersRepository &load(bool ownerSession = true) {
        DriftOrdersRepository::Callbacks callbacks;
        callbacks.onChanged = [this] { ++bumps_; };
        callbacks.canEnqueueCustomer = [ownerSession] { return ownerSession; };
        repo_ = runTask(DriftOrdersRepository::load(*db_, *queue_, std::move(callbacks)));
        repo_->setOnLocalOrderChange([this](const QString &id) { localChanges_ << id; });
        repo_->setOnCustomerCreated(
            [this](const Customer &c, const QString &uuid) { created_ << c.name + QLatin1Char('|') + uuid; });
        return *repo_;
    }
    void resetCounts() {
        bumps_ = 0;
        localChanges_.clear();
        created_.clear();
    }
    void flush() { runTask(repo_->flush()); }
    // Reads the tables through a second repository with a queue of its own, so the result owes
    // nothing to the list in repo_. Writes still waiting in queue_ are not waited for, so flush
    // first. The list is returned by value because both locals end here.
    QList<Order> storedOrders() {
        DbWriteQueue queue(*db_);
        auto fresh = runTask(DriftOrdersRepository::load(*db_, queue));
        return fresh->orders();
    }

    int bumps_ = 0;
    QStringList localChanges_;
    QStringList created_;
};

TEST_F(OrdersRepositoryTest, EachOperationWritesItsRowsAndOperations) {
    const Order seed = sampleOrder(kSeed, ama());
    const Order fresh = sampleOrder(kNew, kofi());
    Order edited = seed;
    edited.status = OrderStatus::Ready;
    edited.progress = 90;
    edited.items = {item(QStringLiteral("Gown"), ServiceType::specialCare, {}, 80, OrderItemIcon::spa)};
    // Clearing an optional field has to store a null, not keep the old text.
    edited.notes.reset();

    // %1 is the amount paid, %2 the dirty flag and %3 updated_at, which vary between the cases.
    const QString seedRow = QStringLiteral("TR-SEED0001|CUS-AMA00001|Mar 2025, 14:05pm|Washing|115.0|%1|ST-1|45.0|"
                                           "2025-03-20|<null>|starch|BR-MAIN|<null>|0|%2|%3");
    // The dirty flag stays 0 for a locally added order too; a local update or payment sets it to
    // 1.
    const QString newRow = QStringLiteral("TR-NEW00001|CUS-KOFI0001|Mar 2025, 14:05pm|Washing|115.0|0.0|ST-1|45.0|"
                                          "2025-03-20|<null>|starch|BR-MAIN|<null>|0|0|") + secs(kT1);
    const QString editedRow = QStringLiteral("TR-SEED0001|CUS-AMA00001|Mar 2025, 14:05pm|Ready|115.0|0.0|ST-1|90.0|"
                                             "2025-03-20|<null>|<null>|BR-MAIN|<null>|0|%1|") + secs(kT1);
    auto items = [](const QString &id, const QDateTime &at) {
        return QStringList{id + QStringLiteral("|Shirt|washAndFold|15.0|2 pcs|61854|[]|0|0|") + secs(at),
                           id + QStringLiteral("|Duvet|dryClean,ironing|100.0|2 pcs|59992|[]|0|0|") + secs(at)};
    };
    const QString gown = QStringLiteral("TR-SEED0001|Gown|specialCare|80.0|2 pcs|60236|[]|0|0|") + secs(kT1);
    const QString amaRow = QStringLiteral("CUS-AMA00001|Ama|0244000001|0|0");
    const QString kofiRow = QStringLiteral("CUS-KOFI0001|Kofi|0244000002|0|0");
    // A payment operation carries the amount of that payment, not the running total: two payments
    // of 20 queue this same payload twice while the row reaches 40.
    Json payment = Json::object();
    payment["id"] = kSeed.toStdString();
    payment["amount"] = 20.0;
    Json deletion = Json::object();
    deletion["id"] = kSeed.toStdString();
    // Kept for who may send it; the request carries the id alone.
    deletion["createdBy"] = "ST-1";

    // The orders, items and customers lists are the full table contents after the operation, not
    // the changes alone.
    struct Case {
        const char *name;
        bool ownerSession;
        std::function<void(DriftOrdersRepository &)> act;
        QStringList orders, items, customers, ops, localChanges;
        int bumps;
        int customersCreated;
    };
    const Case cases[] = {
        {"addFirst",
         true,
         [&](DriftOrdersRepository &r) { r.addFirst(fresh); },
         {seedRow.arg(QStringLiteral("0.0"), QStringLiteral("0"), secs(kT0)), newRow},
         items(kSeed, kT0) + items(kNew, kT1),
         {amaRow, kofiRow},
         {op(QStringLiteral("customers"), QStringLiteral("create"), kofi().id, kofi().toJson()),
          op(QStringLiteral("orders"), QStringLiteral("create"), kNew, fresh.toJson())},
         {kNew},
         1,
         1},
        {"addFirst of server data",
         true,
         [&](DriftOrdersRepository &r) { r.addFirst(fresh, false); },
         {seedRow.arg(QStringLiteral("0.0"), QStringLiteral("0"), secs(kT0)), newRow},
         items(kSeed, kT0) + items(kNew, kT1),
         {amaRow, kofiRow},
         {},
         {},
         1,
         1},
        {"addFirst in a staff session",
         false,
         [&](DriftOrdersRepository &r) { r.addFirst(fresh); },
         {seedRow.arg(QStringLiteral("0.0"), QStringLiteral("0"), secs(kT0)), newRow},
         items(kSeed, kT0) + items(kNew, kT1),
         {amaRow, kofiRow},
         {op(QStringLiteral("orders"), QStringLiteral("create"), kNew, fresh.toJson())},
         {kNew},
         1,
         1},
        {"update",
         true,
         [&](DriftOrdersRepository &r) { r.update(edited); },
         {editedRow.arg(QStringLiteral("1"))},
         {gown},
         {amaRow},
         {op(QStringLiteral("orders"), QStringLiteral("update"), kSeed, edited.toJson())},
         {kSeed},
         1,
         0},
        {"update from the server",
         true,
         [&](DriftOrdersRepository &r) { r.update(edited, false); },
         {editedRow.arg(QStringLiteral("0"))},
         {gown},
         {amaRow},
         {},
         {},
         1,
         0},
        {"update of an unlisted order",
         true,
         [&](DriftOrdersRepository &r) { r.update(fresh); },
         {seedRow.arg(QStringLiteral("0.0"), QStringLiteral("0"), secs(kT0))},
         items(kSeed, kT0),
         {amaRow},
         {},
         {},
         0,
         0},
        {"recordPayment",
         true,
         [&](DriftOrdersRepository &r) {
             // The first three calls have no effect: zero, a negative amount and an order that is
             // not listed. Only the two payments of 20 count, giving 40.0 in the row, two
             // operations and two change signals.
             r.recordPayment(kSeed, 0);
             r.recordPayment(kSeed, -5);
             r.recordPayment(kNew, 20);
             r.recordPayment(kSeed, 20);
             r.recordPayment(kSeed, 20);
         },
         {seedRow.arg(QStringLiteral("40.0"), QStringLiteral("1"), secs(kT1))},
         items(kSeed, kT0),
         {amaRow},
         {op(QStringLiteral("orders"), QStringLiteral("payment"), kSeed, payment),
          op(QStringLiteral("orders"), QStringLiteral("payment"), kSeed, payment)},
         {kSeed, kSeed},
         2,
         0},
        {"delete",
         true,
         [&](DriftOrdersRepository &r) { r.deleteOrder(kSeed); },
         {},
         {},
         {amaRow},
         {op(QStringLiteral("orders"), QStringLiteral("delete"), kSeed, deletion)},
         {kSeed},
         1,
         0},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: the queue refers to the database and has to go before it is closed,
        // and the repository, which uses both, was already dropped at the end of the previous
        // round. Each case then starts from an empty database.
        queue_.reset();
        closeDb();
        resetFolders();
        open();
        queue_ = std::make_unique<DbWriteQueue>(*db_);
        {
            ScopedFixedClock clock(kT0);
            // Adding the seed as server data queues no operation, so op_log later holds only those
            // of the case.
            load(c.ownerSession).addFirst(seed, false);
            flush();
        }
        resetCounts();
        ScopedFixedClock clock(kT1);
        c.act(*repo_);
        const QList<Order> inMemory = repo_->orders();
        flush();

        EXPECT_EQ(rows(kOrderRows), c.orders);
        EXPECT_EQ(rows(kItemRows), c.items);
        EXPECT_EQ(rows(kCustomerRows), c.customers);
        EXPECT_EQ(rows(kOps), c.ops);
        EXPECT_EQ(localChanges_, c.localChanges);
        EXPECT_EQ(bumps_, c.bumps);
        EXPECT_EQ(created_.size(), c.customersCreated);

        // What was written reads back as what the list showed (stored order is oldest first).
        QList<Order> expected = inMemory;
        std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(storedOrders(), expected);
        repo_.reset();
    }
}

TEST_F(OrdersRepositoryTest, NewOrderIsListedFirstAtOnceAndReloadRestoresStoredOrder) {
    auto &repo = load();
    // The address is kept to check that a reload refills the same list object, so a reference from
    // orders() stays valid across it.
    const QList<Order> *list = &repo.orders();
    for (const QString &id : {QStringLiteral("TR-A"), QStringLiteral("TR-B"), QStringLiteral("TR-C")})
        repo.addFirst(sampleOrder(id, kofi()));
    // Listed before any write has run.
    ASSERT_EQ(repo.orders().size(), 3);
    EXPECT_EQ(repo.orders().front().id, QStringLiteral("TR-C"));
    EXPECT_EQ(repo.byId(QStringLiteral("TR-B"))->id, QStringLiteral("TR-B"));
    EXPECT_EQ(repo.byId(QStringLiteral("TR-X")), std::nullopt);

    resetCounts();
    // No flush comes first: the reload itself has to see the three queued writes. It also turns
    // the list from newest first to stored order, oldest first.
    runTask(repo.reload());
    EXPECT_EQ(bumps_, 1);
    EXPECT_EQ(&repo.orders(), list);
    QStringList ids;
    for (const Order &o : repo.orders()) ids << o.id;
    EXPECT_EQ(ids, (QStringList{QStringLiteral("TR-A"), QStringLiteral("TR-B"), QStringLiteral("TR-C")}));
    // Only the first order created the customer's row.
    EXPECT_EQ(rows(QStringLiteral("SELECT verb FROM op_log WHERE domain = 'customers'")),
              QStringList{QStringLiteral("create")});
}

TEST_F(OrdersRepositoryTest, CustomersWithoutIdentifierShareARowByTrimmedPhone) {
    auto &repo = load();
    // The first spelling wins: the row keeps the name Yaw and the phone with its spaces, and the
    // second order only links to it, because both phones trim to 0201112222. The later name, Yaw
    // Mensah, does not reach the row.
    Customer yaw;
    yaw.name = QStringLiteral("Yaw");
    yaw.phone = QStringLiteral(" 0201112222 ");
    Customer yawAgain = yaw;
    yawAgain.name = QStringLiteral("Yaw Mensah");
    yawAgain.phone = QStringLiteral("0201112222");
    repo.addFirst(sampleOrder(QStringLiteral("TR-1"), yaw));
    repo.addFirst(sampleOrder(QStringLiteral("TR-2"), yawAgain));
    repo.addFirst(sampleOrder(QStringLiteral("TR-3"), Customer::guest()));
    repo.addFirst(sampleOrder(QStringLiteral("TR-4"), Customer::guest()));
    repo.addFirst(sampleOrder(QStringLiteral("TR-5"), Customer{})); // no identity: no row at all
    flush();

    EXPECT_EQ(rows(QStringLiteral("SELECT public_id, name, phone FROM customers ORDER BY rowid")),
              (QStringList{QStringLiteral("<null>|Yaw| 0201112222 "), QStringLiteral("<null>|Guest|")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT o.public_id, c.name FROM orders o LEFT JOIN customers c "
                                  "ON c.uuid = o.customer_uuid ORDER BY o.rowid")),
              (QStringList{QStringLiteral("TR-1|Yaw"), QStringLiteral("TR-2|Yaw"), QStringLiteral("TR-3|Guest"),
                           QStringLiteral("TR-4|Guest"), QStringLiteral("TR-5|<null>")}));
    // Five orders make two customers: the Yaw row and the one Guest row that both guest orders
    // share. Their operations carry a null public_id, as neither has an identifier.
    EXPECT_EQ(rows(QStringLiteral("SELECT verb, public_id FROM op_log WHERE domain = 'customers'")),
              (QStringList{QStringLiteral("create|<null>"), QStringLiteral("create|<null>")}));
    EXPECT_EQ(created_.size(), 2);

    // The reload shows the shared row's customer; no row gives the placeholder.
    const QList<Order> stored = storedOrders();
    ASSERT_EQ(stored.size(), 5);
    EXPECT_EQ(stored[1].customer, yaw);
    EXPECT_EQ(stored[4].customer, Customer::guest());
}

TEST_F(OrdersRepositoryTest, OrdersOfOneCustomerRowShareOneCustomerUntilOneIsEdited) {
    // A default order carries the one empty customer, without a copy of its own.
    EXPECT_EQ(*Order().customer, Customer{});
    // Taking &* of the handle compares the addresses of the customers behind it, not their values.
    EXPECT_EQ(&*Order().customer, &*SharedCustomer());

    auto &repo = load();
    repo.addFirst(sampleOrder(QStringLiteral("TR-1"), ama()));
    repo.addFirst(sampleOrder(QStringLiteral("TR-2"), kofi()));
    repo.addFirst(sampleOrder(QStringLiteral("TR-3"), ama()));
    repo.addFirst(sampleOrder(QStringLiteral("TR-4"), Customer{}));
    repo.addFirst(sampleOrder(QStringLiteral("TR-5"), Customer{}));
    flush();
    const QList<Order> stored = storedOrders();
    ASSERT_EQ(stored.size(), 5);
    // Dereferences the search result unchecked, so the id has to be in stored. The reference
    // points into stored, which must stay unchanged while it is used.
    auto at = [&stored](const char *id) -> const Order & {
        return *std::find_if(stored.begin(), stored.end(), [id](const Order &o) { return o.id == QLatin1String(id); });
    };

    struct Case {
        const char *a, *b;
        bool shared;
    };
    // TR-1 and TR-3 point to Ama's row and share one object; TR-4 and TR-5 have no customer row
    // and share the guest placeholder.
    for (const Case &c : {Case{"TR-1", "TR-3", true}, Case{"TR-1", "TR-2", false}, Case{"TR-4", "TR-5", true}})
        EXPECT_EQ(&*at(c.a).customer == &*at(c.b).customer, c.shared) << c.a << " and " << c.b;
    EXPECT_EQ(at("TR-4").customer, Customer::guest());

    // Editing a copy's customer leaves every order that shared it as it was.
    Order renamed = at("TR-1");
    // edit() gives this order a customer of its own before the change; writing through the shared
    // object would rename Ama on TR-1 and TR-3 as well.
    renamed.customer.edit().name = QStringLiteral("Ama Owusu");
    EXPECT_EQ(renamed.customer->name, QStringLiteral("Ama Owusu"));
    EXPECT_EQ(at("TR-1").customer, ama());
    EXPECT_EQ(at("TR-3").customer, ama());
    EXPECT_NE(renamed, at("TR-1"));

    // Equal customers are equal wherever they live, and the JSON is the customer's own.
    Order rebuilt = at("TR-1");
    rebuilt.customer = ama();
    // The addresses differ, yet the orders compare equal: sharing saves copies and has no part in
    // equality.
    EXPECT_NE(&*rebuilt.customer, &*at("TR-1").customer);
    EXPECT_EQ(rebuilt, at("TR-1"));
    const Json json = at("TR-3").toJson();
    EXPECT_EQ(json.at("customer"), ama().toJson());
    EXPECT_EQ(Order::fromJson(json).toJson(), json);
    EXPECT_EQ(Order::fromJson(json).customer, at("TR-3").customer);
}

TEST_F(OrdersRepositoryTest, UpdateWithoutCustomerDetailsKeepsCustomerAndCreator) {
    auto &repo = load();
    repo.addFirst(sampleOrder(kSeed, ama()));
    // An empty customer and an absent creator say nothing about either, so the update keeps Ama
    // and ST-1 while the status does change.
    Order edit = sampleOrder(kSeed, Customer{});
    edit.createdBy.reset();
    edit.status = OrderStatus::Drying;
    repo.update(edit);
    EXPECT_EQ(repo.orders().front().customer, ama());
    flush();
    EXPECT_EQ(rows(QStringLiteral("SELECT c.public_id, o.created_by, o.status FROM orders o "
                                  "JOIN customers c ON c.uuid = o.customer_uuid")),
              QStringList{QStringLiteral("CUS-AMA00001|ST-1|Drying")});
    EXPECT_EQ(storedOrders().front().customer, ama());
}

TEST_F(OrdersRepositoryTest, SoftDeletedCustomerStillShowsOnItsOrders) {
    load().addFirst(sampleOrder(kSeed, ama()));
    flush();
    // Marks the row behind the repository's back. The reload must still find it, or old orders
    // would show the guest placeholder in place of Ama.
    sql(QStringLiteral("UPDATE customers SET deleted = 1"));
    resetCounts();
    runTask(repo_->reload());
    EXPECT_EQ(repo_->orders().front().customer, ama());
    EXPECT_EQ(bumps_, 1);
}

TEST_F(OrdersRepositoryTest, DuplicateIdentifierFailsAtFlushAndLeavesTheKeysIntact) {
    auto &repo = load();
    repo.addFirst(sampleOrder(kSeed, ama()));
    flush();
    // The list takes the duplicate without complaint; the database rejects it later, when the
    // queued write runs.
    repo.addFirst(sampleOrder(kSeed, kofi()));
    EXPECT_EQ(repo.orders().size(), 2);
    EXPECT_THROW(flush(), AppError);
    EXPECT_EQ(rows(QStringLiteral("SELECT public_id FROM orders")), QStringList{kSeed});
    // Kofi's row belongs to the same write as the rejected order, so neither customer nor
    // operation is left behind. The 2 operations counted next are the creation of Ama and of her
    // order.
    EXPECT_EQ(rows(QStringLiteral("SELECT public_id FROM customers")), QStringList{ama().id});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM op_log")), QStringList{QStringLiteral("2")});

    // The failed write learned no row key: later writes still reach the stored row.
    repo.update(sampleOrder(kSeed, kofi()));
    repo.recordPayment(kSeed, 10);
    flush();
    EXPECT_EQ(rows(QStringLiteral("SELECT o.amount_paid, c.public_id FROM orders o "
                                  "JOIN customers c ON c.uuid = o.customer_uuid")),
              QStringList{QStringLiteral("10.0|CUS-KOFI0001")});
    // The third create is Kofi's: as the failed write left no row for him, the update has to
    // create him before it can point the order at him.
    EXPECT_EQ(rows(QStringLiteral("SELECT verb FROM op_log ORDER BY sequence")),
              (QStringList{QStringLiteral("create"), QStringLiteral("create"), QStringLiteral("create"),
                           QStringLiteral("update"), QStringLiteral("payment")}));
}

TEST_F(OrdersRepositoryTest, DeletingTwiceLogsOnce) {
    auto &repo = load();
    repo.addFirst(sampleOrder(kSeed, ama()), false);
    repo.deleteOrder(kSeed);
    // The order is gone from the list by now, so this must not queue a second operation.
    repo.deleteOrder(kSeed);
    flush();
    EXPECT_EQ(rows(QStringLiteral("SELECT verb FROM op_log")), QStringList{QStringLiteral("delete")});
    // Deleting removes the rows themselves instead of setting the deleted column. The lines are
    // read without the join in kItemRows, which would hide any whose order is gone.
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM orders")).isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM order_items")).isEmpty());
}

TEST_F(OrdersRepositoryTest, StoredRowsWithoutCustomerOrStatusNameMapToDefaults) {
    load();
    // The first row has no customer key and a status in the wrong letter case; the second has a
    // key that leads to no row. Both must load with the guest placeholder rather than be skipped,
    // and only the first falls back to Pending.
    sql(QStringLiteral("INSERT INTO orders (uuid, public_id, customer_uuid, status) VALUES "
                       "('o1', 'TR-OLD1', NULL, 'pending'), ('o2', 'TR-OLD2', 'missing-row', 'Ready')"));
    runTask(repo_->reload());
    ASSERT_EQ(repo_->orders().size(), 2);
    EXPECT_EQ(repo_->orders()[0].customer, Customer::guest());
    EXPECT_EQ(repo_->orders()[0].status, OrderStatus::Pending);
    EXPECT_EQ(repo_->orders()[1].customer, Customer::guest());
    EXPECT_EQ(repo_->orders()[1].status, OrderStatus::Ready);
}

} // namespace

namespace {

// Item rows of two orders written in turns, one soft-deleted line, one line of a deleted
// order and one of no order: each order keeps its live lines in row order.
// Orders that come first (new ones, the server's) leave the read list where it lies: the
// shop's orders are not moved, nor their memory touched again, on the GUI thread. Also
// for a shop of one order, and after as many new orders as a busy day brings.
TEST_F(OrdersRepositoryTest, NewOrdersDoNotMoveTheReadList) {
    for (const int stored : {1, 300}) {
        SCOPED_TRACE(stored);
        load();
        // Fills the table with TR-001 up to TR-300, or TR-001 alone, in one statement and past the
        // repository, so the reload is what puts them in the list.
        sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO orders (uuid, public_id, status, deleted) "
                           "SELECT printf('o%03d', i), printf('TR-%03d', i), 'Pending', 0 FROM n")
                .arg(stored));
        runTask(repo_->reload());
        ASSERT_EQ(repo_->orders().size(), stored);
        // Address of the first loaded order, compared again after the additions to see whether the
        // loaded part of the list was reallocated or shifted.
        const Order *const read = repo_->orders().constData();
        for (int k = 0; k < 200; ++k)
            repo_->addFirst(sampleOrder(QStringLiteral("TR-NEW%1").arg(k), kofi()), false);
        ASSERT_EQ(repo_->orders().size(), stored + 200);
        // After 200 additions at the front the first loaded order sits at index 200. Finding it at
        // its old address shows that the additions went into room in front of it.
        EXPECT_EQ(repo_->orders().constData() + 200, read);
        EXPECT_EQ(repo_->orders()[200].id, QStringLiteral("TR-001"));
        EXPECT_EQ(repo_->byId(QStringLiteral("TR-%1").arg(stored, 3, 10, QChar('0')))->id,
                  QStringLiteral("TR-%1").arg(stored, 3, 10, QChar('0')));
        flush();
        repo_.reset();
        sql(QStringLiteral("DELETE FROM orders; DELETE FROM order_items; DELETE FROM op_log"));
    }
}

TEST_F(OrdersRepositoryTest, InterleavedItemRowsLoadIntoTheirOrdersInRowOrder) {
    load();
    // TR-A's lines are split by one of TR-B, so loading cannot rely on the lines of an order
    // standing together. B2 is soft-deleted, C1 belongs to a deleted order and X to none; none of
    // the three may show up.
    sql(QStringLiteral(
        "INSERT INTO orders (uuid, public_id, status, deleted) VALUES ('o1', 'TR-A', 'Pending', 0), "
        "('o2', 'TR-B', 'Pending', 0), ('o3', 'TR-C', 'Pending', 1);"
        "INSERT INTO order_items (uuid, order_uuid, name, service, price, deleted) VALUES "
        "('i1', 'o1', 'A1', 'dryClean,ironing', 1, 0), ('i2', 'o1', 'A2', 'dryClean,ironing', 2, 0), "
        "('i3', 'o2', 'B1', 'washAndFold', 3, 0), ('i4', 'o1', 'A3', 'ironing', 4, 0), "
        "('i5', 'o3', 'C1', 'ironing', 5, 0), ('i6', 'nowhere', 'X', 'ironing', 6, 0), "
        "('i7', 'o2', 'B2', 'dryClean,ironing', 7, 1), ('i8', 'o2', 'B3', 'dryClean,ironing', 8, 0)"));
    runTask(repo_->reload());
    ASSERT_EQ(repo_->orders().size(), 2);
    const auto lines = [](const Order &o) {
        QStringList out;
        for (const OrderItem &i : o.items) out << i.name + QLatin1Char('=') + i.serviceCode();
        return out;
    };
    EXPECT_EQ(lines(repo_->orders()[0]),
              (QStringList{QStringLiteral("A1=dryClean,ironing"), QStringLiteral("A2=dryClean,ironing"),
                           QStringLiteral("A3=ironing")}));
    EXPECT_EQ(lines(repo_->orders()[1]),
              (QStringList{QStringLiteral("B1=washAndFold"), QStringLiteral("B3=dryClean,ironing")}));
}

// The stored total is added up by the database: a failed payment (a full disk) does
// not reach it through the next one, and the list shows what was stored.
TEST_F(OrdersRepositoryTest, APaymentAddsToTheStoredTotalNotToTheListedOne) {
    load().addFirst(sampleOrder(kSeed, ama()));
    flush();
    // Fails exactly the updates that raise the paid amount by 5, so the first payment is rejected
    // and the one of 7 goes through.
    sql(QStringLiteral("CREATE TRIGGER full_disk BEFORE UPDATE OF amount_paid ON orders"
                       " WHEN NEW.amount_paid - OLD.amount_paid = 5 BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    repo_->recordPayment(kSeed, 5);
    repo_->recordPayment(kSeed, 7);
    // Reports the failed payment although the second one was written. The row holds 0 + 7, not the
    // 12 that both would make, and the rejected payment leaves no operation.
    EXPECT_ANY_THROW(flush());
    EXPECT_EQ(one(QStringLiteral("SELECT amount_paid FROM orders")), QStringLiteral("7.0"));
    EXPECT_EQ(rows(QStringLiteral("SELECT payload_json FROM op_log WHERE verb = 'payment'")),
              QStringList{QStringLiteral("{\"id\":\"TR-SEED0001\",\"amount\":7.0}")});
    EXPECT_EQ(repo_->byId(kSeed)->amountPaid, 7);

    // Rows changed behind the list's back: the next payment still adds to what is stored.
    sql(QStringLiteral("DROP TRIGGER full_disk; UPDATE orders SET amount_paid = 50"));
    repo_->recordPayment(kSeed, 10);
    // Before the flush the list shows its own sum, 7 + 10 = 17. The write adds 10 to the stored
    // 50, and after the flush the list shows the resulting 60.
    EXPECT_EQ(repo_->byId(kSeed)->amountPaid, 17);
    flush();
    EXPECT_EQ(one(QStringLiteral("SELECT amount_paid FROM orders")), QStringLiteral("60.0"));
    EXPECT_EQ(repo_->byId(kSeed)->amountPaid, 60);
}

// Loading keeps no key per row: writes to loaded orders and customers find their rows by
// public identifier, and rows without one (an order, a walk-in) by what loading kept.
TEST_F(OrdersRepositoryTest, WritesToLoadedRowsReachTheStoredRows) {
    // Inserted before loading, so the repository did not write these rows itself. o2 and c2 have
    // no public identifier and have to be found in another way.
    sql(QStringLiteral(
        "INSERT INTO customers (uuid, public_id, name, phone) VALUES ('c1', 'CUS-AMA00001', 'Ama', '0244000001'),"
        " ('c2', NULL, 'Walk-in', '0244000009');"
        "INSERT INTO orders (uuid, public_id, customer_uuid, status, amount) VALUES"
        " ('o1', 'TR-LOAD0001', 'c1', 'Pending', 10), ('o2', NULL, 'c2', 'Pending', 20);"));
    auto &repo = load();
    ASSERT_EQ(repo.orders().size(), 2);

    Order identified = *repo.byId(QStringLiteral("TR-LOAD0001"));
    identified.customer = ama();
    identified.amount = 11;
    repo.update(identified);
    repo.recordPayment(QStringLiteral("TR-LOAD0001"), 4);
    // An empty identifier finds the order whose public_id is null.
    Order anonymous = *repo.byId(QString());
    // Built anew without an identifier, so the walk-in has to be recognised by its details: the
    // phone matches once the spaces added here are trimmed. A miss would create a third customer
    // row, which the count of 2 below rules out.
    anonymous.customer = Customer();
    anonymous.customer.edit().name = QStringLiteral("Walk-in");
    anonymous.customer.edit().phone = QStringLiteral(" 0244000009 ");
    anonymous.amount = 21;
    repo.update(anonymous, false);
    flush();
    EXPECT_EQ(rows(QStringLiteral("SELECT uuid, customer_uuid, amount, amount_paid FROM orders ORDER BY uuid")),
              (QStringList{QStringLiteral("o1|c1|11.0|4.0"), QStringLiteral("o2|c2|21.0|0.0")}));
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM customers")), QStringLiteral("2"));

    repo.deleteOrder(QStringLiteral("TR-LOAD0001"));
    flush();
    EXPECT_EQ(rows(QStringLiteral("SELECT uuid FROM orders")), QStringList{QStringLiteral("o2")});
}

} // namespace
