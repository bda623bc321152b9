/*
 * Checks that the repository for the single shop profile keeps its memory, its table row and the
 * log of operations in step. save() changes the memory at once and leaves the writing for later,
 * so the tests wait on flush() before they look for the result in the file through RawDb. The
 * fixture counts change reports in changes_ through a callback given to load(), and a second
 * load() shows what a new start would find.
 */
#include "db_test_support.h"

#include "core/db/db_write_queue.h"
#include "core/errors.h"
#include "features/settings/data/drift_shop_profile_repository.h"

#include <functional>
#include <memory>

using namespace corvela;
using namespace corvela::test;

namespace {

ShopProfile profile(const QString &shopName, double taxRate = 0.15) {
    ShopProfile p;
    p.ownerName = QStringLiteral("Ama Owusu");
    p.email = QStringLiteral("ama@example.com");
    p.phone = QStringLiteral("0240000000");
    p.shopName = shopName;
    p.location = QStringLiteral("Osu, Accra");
    p.businessType = QStringLiteral("Laundry");
    p.registrationNumber = QStringLiteral("REG-1");
    p.operatingHours = QStringLiteral("8am-6pm");
    p.taxRate = taxRate;
    return p;
}

// The payload in op_log is compared with this dump as text, so key order and number format count
// too.
QString payloadOf(const ShopProfile &p) { return QString::fromStdString(p.toJson().dump()); }

class ShopProfileRepositoryTest : public RepositoryTest<DriftShopProfileRepository> {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        repo_ = runTask(DriftShopProfileRepository::load(*db_, *queue_, [this] { ++changes_; }));
    }
};

TEST_F(ShopProfileRepositoryTest, SavesWriteOneRowAndTheirOperations) {
    const ShopProfile first = profile(QStringLiteral("Fresh Fold"));
    const ShopProfile second = profile(QStringLiteral("Fresh Fold II"), 0.125);
    struct Case {
        const char *name;
        std::function<void(DriftShopProfileRepository &)> act;
        ShopProfile expected;
        QString row; // shop_name|tax_rate|dirty
        QStringList ops;
        int changes;
    };
    const Case cases[] = {
        {"user save", [&](auto &r) { r.save(first); }, first, QStringLiteral("Fresh Fold|0.15|1"),
         {QStringLiteral("shop|update|<null>|") + payloadOf(first)}, 1},
        {"second save updates the row and adds an operation",
         [&](auto &r) {
             r.save(first);
             r.save(second);
         },
         second, QStringLiteral("Fresh Fold II|0.125|1"),
         {QStringLiteral("shop|update|<null>|") + payloadOf(first), QStringLiteral("shop|update|<null>|") + payloadOf(second)},
         2},
        {"server data", [&](auto &r) { r.save(first, false); }, first, QStringLiteral("Fresh Fold|0.15|0"), {}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty repository, an empty file and changes_ at zero, or the row,
        // operations and change count of the case before would be mixed in.
        restart();
        EXPECT_FALSE(repo_->shop().has_value());
        c.act(*repo_);
        EXPECT_EQ(repo_->shop(), c.expected) << "in memory at once";
        runTask(repo_->flush());
        RawDb raw(dbPath(QStringLiteral("test_db")));
        EXPECT_EQ(raw.rows(QStringLiteral("SELECT id, shop_name, tax_rate, dirty FROM shop_profile_table")),
                  QStringList{QStringLiteral("1|") + c.row});
        EXPECT_EQ(raw.rows(QStringLiteral("SELECT domain, verb, public_id, payload_json FROM op_log ORDER BY sequence")),
                  c.ops);
        EXPECT_EQ(changes_, c.changes);
        // A second repository has no memory of the save, so its profile comes from the table,
        // including the fields that the row check above leaves out.
        auto reread = runTask(DriftShopProfileRepository::load(*db_, *queue_));
        EXPECT_EQ(reread->shop(), c.expected);
    }
}

TEST_F(ShopProfileRepositoryTest, ReloadWithoutARowClearsTheProfileAndStillReports) {
    repo_->save(profile(QStringLiteral("Fresh Fold")));
    runTask(repo_->flush());
    // Deleted without the repository knowing, so its memory still holds the profile until reload()
    // finds no row.
    RawDb(dbPath(QStringLiteral("test_db"))).exec(QStringLiteral("DELETE FROM shop_profile_table"));
    changes_ = 0;
    runTask(repo_->reload());
    EXPECT_FALSE(repo_->shop().has_value());
    EXPECT_EQ(changes_, 1);
}

TEST_F(ShopProfileRepositoryTest, AFailedWriteKeepsTheMemoryAndSurfacesAtFlush) {
    // The abort makes the insert of the profile row fail inside SQLite, while save() itself still
    // returns normally.
    RawDb(dbPath(QStringLiteral("test_db")))
        .exec(QStringLiteral("CREATE TRIGGER no_profile BEFORE INSERT ON shop_profile_table "
                             "BEGIN SELECT RAISE(ABORT, 'profile refused'); END"));
    repo_->save(profile(QStringLiteral("Fresh Fold")));
    EXPECT_EQ(repo_->shop(), profile(QStringLiteral("Fresh Fold")));
    EXPECT_THROW(runTask(repo_->flush()), std::exception);
    // An operation left without its profile row would announce a change that the table does not
    // hold.
    EXPECT_EQ(RawDb(dbPath(QStringLiteral("test_db"))).one(QStringLiteral("SELECT count(*) FROM op_log")), QStringLiteral("0"));
}

} // namespace
