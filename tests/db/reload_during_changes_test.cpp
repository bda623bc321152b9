/*
 * Checks that the repositories lose no change made while a reload is under way. Each test stores
 * some rows and flushes them, starts reload() without waiting for it, changes the repository in
 * memory, and only then runs the reload to its end. The order matters: a flush after the changes,
 * or waiting for the reload earlier, would leave nothing to replay. Most checks look at the list
 * in memory, and the orders test also reads the table.
 */
#include "db_test_support.h"

#include "core/db/db_write_queue.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/settings/data/drift_shop_profile_repository.h"
#include "features/staff/data/drift_staff_repository.h"

#include <QCoro/QCoroTask>

using namespace corvela;
using namespace corvela::test;

// A reload reads its snapshot on the worker; every change made between sending that
// read and swapping the snapshot in must survive the swap.
namespace {

// Stands in for the pin store that the staff repository takes. Both tasks finish at once and keep
// nothing, as pins play no part here.
class NoPins : public PendingPinStore {
public:
    QCoro::Task<void> writePendingPin(QString, QString) override { co_return; }
    QCoro::Task<void> deletePendingPin(QString) override { co_return; }
};

Customer customer(const QString &id, const QString &name) {
    Customer c;
    c.id = id;
    c.name = name;
    c.phone = QStringLiteral("0244") + name;
    return c;
}

// The customer id is built from the order id, so each order has its own customer. The default
// amount of 100 leaves room for the payments of 30 and 12.
Order order(const QString &id, double amount = 100) {
    Order o;
    o.id = id;
    o.customer = customer(QStringLiteral("CUS-") + id, QStringLiteral("Ama"));
    o.date = QStringLiteral("Mar 2025, 10:00am");
    o.amount = amount;
    return o;
}

class ReloadDuringChangesTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        open();
        queue_ = std::make_unique<DbWriteQueue>(*db_);
    }
    void TearDown() override {
        // The queue was built on *db_, so it has to go before the base class tears the database
        // down.
        queue_.reset();
        DbTest::TearDown();
    }
    std::unique_ptr<DbWriteQueue> queue_;
};

TEST_F(ReloadDuringChangesTest, OrdersKeepAnAddAPaymentAnEditAndADeletion) {
    auto repo = runTask(DriftOrdersRepository::load(*db_, *queue_));
    repo->addFirst(order(QStringLiteral("TR-OLD00001")));
    repo->addFirst(order(QStringLiteral("TR-GONE0001")));
    // Both orders must be in the table before the reload reads it; otherwise the snapshot would
    // hold no row to edit or to delete.
    runTask(repo->flush());

    auto reload = repo->reload(); // its read is on the worker now
    repo->addFirst(order(QStringLiteral("TR-NEW00001")));
    repo->recordPayment(QStringLiteral("TR-OLD00001"), 30);
    // Taken after the payment, so this copy already carries the 30 paid. A copy made earlier would
    // put the old amount back with the update.
    Order edited = *repo->byId(QStringLiteral("TR-OLD00001"));
    edited.notes = QStringLiteral("starch");
    repo->update(edited);
    repo->deleteOrder(QStringLiteral("TR-GONE0001"));
    runTask(std::move(reload));

    ASSERT_EQ(repo->orders().size(), 2);
    // New orders go to the front, so the one added during the reload comes first and the edited
    // one keeps its place behind it.
    EXPECT_EQ(repo->orders()[0].id, QStringLiteral("TR-NEW00001"));
    EXPECT_EQ(repo->orders()[1].notes, QStringLiteral("starch"));
    EXPECT_EQ(repo->orders()[1].amountPaid, 30);

    // A payment on the order added during the reload still reaches the table.
    repo->recordPayment(QStringLiteral("TR-NEW00001"), 12);
    runTask(repo->flush());
    EXPECT_EQ(repo->byId(QStringLiteral("TR-NEW00001"))->amountPaid, 12);
    // Reads the database file directly, so the flush has to come first. Rows are in rowid order,
    // oldest first, the reverse of the list in memory. The query has no filter on deleted, so
    // TR-GONE0001 really has left the table.
    const QString stored = RawDb(dbPath(kTestDbName))
                               .rows(QStringLiteral("SELECT public_id, amount_paid FROM orders ORDER BY rowid"))
                               .join(QLatin1Char(','));
    EXPECT_EQ(stored, QStringLiteral("TR-OLD00001|30.0,TR-NEW00001|12.0"));
}

TEST_F(ReloadDuringChangesTest, CustomersKeepAnAddAnEditAnAdoptionAndADeletion) {
    auto repo = runTask(DriftCustomersRepository::load(*db_, *queue_));
    repo->add(customer(QStringLiteral("CUS-OLD00001"), QStringLiteral("Ama")));
    repo->add(customer(QStringLiteral("CUS-GONE0001"), QStringLiteral("Kofi")));
    runTask(queue_->flush());

    auto reload = repo->reload(false);
    repo->add(customer(QStringLiteral("CUS-NEW00001"), QStringLiteral("Esi")));
    repo->update(customer(QStringLiteral("CUS-OLD00001"), QStringLiteral("Ama Mensah")));
    repo->adopt(customer(QStringLiteral("CUS-ROW00001"), QStringLiteral("Yaw")), QStringLiteral("row-1"));
    repo->deleteCustomer(QStringLiteral("CUS-GONE0001"));
    runTask(std::move(reload));

    QStringList names;
    for (const Customer &c : repo->customers()) names << c.name;
    // The latest addition comes first, adopted customers included, while an edit does not move its
    // row: Yaw was adopted after Esi was added, and Ama Mensah stays last.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Yaw"), QStringLiteral("Esi"), QStringLiteral("Ama Mensah")}));
}

TEST_F(ReloadDuringChangesTest, BranchesKeepAnAddAnEditAndADeletion) {
    auto repo = runTask(DriftBranchesRepository::load(*db_, *queue_));
    Branch main;
    main.id = QStringLiteral("BR-MAIN");
    main.name = QStringLiteral("Main");
    Branch gone = main;
    gone.id = QStringLiteral("BR-GONE");
    repo->add(main);
    repo->add(gone);
    runTask(repo->flush());

    auto reload = repo->reload();
    Branch added = main;
    added.id = QStringLiteral("BR-NEW");
    added.name = QStringLiteral("Osu");
    repo->add(added);
    // Renamed only after added was copied from it, and written through update, so the snapshot
    // still holds the old name "Main".
    main.name = QStringLiteral("Main Street");
    repo->update(main);
    repo->remove(QStringLiteral("BR-GONE"));
    runTask(std::move(reload));

    QStringList names;
    for (const Branch &b : repo->branches()) names << b.name;
    // Branches are added at the end, unlike orders and customers, so the edited one stays first.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Main Street"), QStringLiteral("Osu")}));
}

TEST_F(ReloadDuringChangesTest, StaffKeepsAnAddAnEditAndADeletion) {
    auto repo = runTask(DriftStaffRepository::load(*db_, *queue_, {}, std::make_shared<NoPins>()));
    StaffMember kofi;
    kofi.id = QStringLiteral("ST-1");
    kofi.name = QStringLiteral("Kofi");
    StaffMember gone = kofi;
    gone.id = QStringLiteral("ST-2");
    repo->add(kofi);
    repo->add(gone);
    runTask(repo->flush());

    auto reload = repo->reload();
    StaffMember esi = kofi;
    esi.id = QStringLiteral("ST-3");
    esi.name = QStringLiteral("Esi");
    repo->add(esi);
    kofi.name = QStringLiteral("Kofi Boateng");
    repo->update(kofi);
    repo->remove(QStringLiteral("ST-2"));
    // The snapshot may still hold ST-2 and the name "Kofi"; the deletion and the edit have to be
    // applied on top of it.
    runTask(std::move(reload));

    QStringList names;
    for (const StaffMember &m : repo->members()) names << m.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("Kofi Boateng"), QStringLiteral("Esi")}));
}

TEST_F(ReloadDuringChangesTest, TheShopProfileKeepsAFirstSave) {
    auto repo = runTask(DriftShopProfileRepository::load(*db_, *queue_));
    // No profile is stored yet, so this reload finds none. That empty result must not replace the
    // profile saved while it was running.
    auto reload = repo->reload();
    ShopProfile profile;
    profile.shopName = QStringLiteral("Fresh Fold");
    repo->save(profile);
    runTask(std::move(reload));
    ASSERT_TRUE(repo->shop().has_value());
    EXPECT_EQ(repo->shop()->shopName, QStringLiteral("Fresh Fold"));
}

TEST_F(ReloadDuringChangesTest, OverlappingReloadsEachReplayWhatCameAfterThem) {
    auto repo = runTask(DriftBranchesRepository::load(*db_, *queue_));
    Branch a;
    a.id = QStringLiteral("BR-A");
    a.name = QStringLiteral("A");
    // This read is sent before either branch exists, so it has to replay both A and B. The second
    // reload is sent between the two adds and has to replay B.
    auto first = repo->reload();
    repo->add(a);
    auto second = repo->reload();
    Branch b = a;
    b.id = QStringLiteral("BR-B");
    b.name = QStringLiteral("B");
    repo->add(b);
    // Finishing the first reload must not drop the changes that the second still needs.
    runTask(std::move(first));
    runTask(std::move(second));
    QStringList names;
    for (const Branch &x : repo->branches()) names << x.name;
    // Each branch appears once: a change that is already in the list or the snapshot must not be
    // added again by a replay.
    EXPECT_EQ(names, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

} // namespace
