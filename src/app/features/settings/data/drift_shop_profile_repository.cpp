/*
 * Keeps the shop profile in memory and mirrors it to a single database row. load() reads the row
 * before it builds the object, so shop() can answer at once without a query. save() changes memory
 * first and queues the write, while reload() reads the row again and swaps the result in. Both
 * tell the owner through changed().
 */
#include "features/settings/data/drift_shop_profile_repository.h"

#include "core/async/fire_and_forget.h"
#include "core/clock.h"
#include "core/db/app_database.h"
#include "core/db/branch_row_mappers.h"
#include "core/db/db_write_queue.h"
#include "core/db/reload_snapshot.h"
#include "core/errors.h"

namespace corvela {

namespace {
// Reading and saving use this same id, so each save replaces the one row and never adds a second.
constexpr qint64 kProfileRowId = 1;

} // namespace

DriftShopProfileRepository::DriftShopProfileRepository(AppDatabase &database, DbWriteQueue &queue,
                                                       ChangeCallback onChanged, std::optional<ShopProfile> shop)
    : database_(&database), queue_(queue), onChanged_(std::move(onChanged)), shop_(std::move(shop)) {}

QCoro::Task<std::optional<ShopProfile>> DriftShopProfileRepository::readShop(QPointer<AppDatabase> database) {
    // The QPointer turns null when the database object is destroyed, so a late reload fails with a
    // StateError instead of using a dangling pointer.
    if (!database) throw StateError(QStringLiteral("The database is closed."));
    auto read = [](DbConnection &c) -> std::optional<ShopProfile> {
        const auto rows = c.selectRows<ShopProfileRow>(
            QStringLiteral("SELECT * FROM \"shop_profile_table\" WHERE \"id\" = ?"), {kProfileRowId});
        if (rows.empty()) return std::nullopt;
        return ShopProfileRowMapper::toModel(rows.front());
    };
    auto task = database->read(std::move(read));
    co_return co_await task;
}

QCoro::Task<std::unique_ptr<DriftShopProfileRepository>>
DriftShopProfileRepository::load(AppDatabase &database, DbWriteQueue &queue, ChangeCallback onChanged) {
    auto shop = co_await readShop(QPointer<AppDatabase>(&database));
    // The constructor is private, which rules out std::make_unique. If the read throws, no
    // repository is created. onChanged is not called for this first load.
    co_return std::unique_ptr<DriftShopProfileRepository>(
        new DriftShopProfileRepository(database, queue, std::move(onChanged), std::move(shop)));
}

QCoro::Task<void> DriftShopProfileRepository::reload() {
    // Captures the QPointer, not this, so starting the read does not need the repository.
    auto read = [database = database_] { return readShop(database); };
    auto swap = [this](std::optional<ShopProfile> shop) { shop_ = std::move(shop); };
    auto reloaded = reloadSnapshot(&queue_, replay_, life_, std::move(read), std::move(swap));
    // Listeners are told only when reloadSnapshot() returns true.
    if (co_await reloaded) changed();
}

void DriftShopProfileRepository::save(ShopProfile profile, bool enqueueSync) {
    // The edit goes through replay_, the same object reload() passes to reloadSnapshot(), and not
    // straight into shop_. Keep it that way for any new change to the profile.
    replay_.apply([this, profile] { shop_ = profile; });
    ShopProfileTableCompanion row;
    row.id = kProfileRowId;
    row.ownerName = profile.ownerName;
    row.email = profile.email;
    row.phone = profile.phone;
    row.shopName = profile.shopName;
    row.location = profile.location;
    row.businessType = profile.businessType;
    row.registrationNumber = profile.registrationNumber;
    row.operatingHours = profile.operatingHours;
    row.taxRate = profile.taxRate;
    row.dirty = enqueueSync;
    row.updatedAt = Clock::now();
    const Json payload = profile.toJson();
    // Captures copies and not this, because the write can run after save() has returned. The row
    // and its sync log entry are written by the same callback; with enqueueSync false the row is
    // stored as not dirty and nothing is logged.
    auto write = [row, payload, enqueueSync](DbConnection &c) {
        static const ShopProfileTableTable table;
        c.upsert(table, row);
        if (enqueueSync) logOp(c, QStringLiteral("shop"), payload, std::nullopt, QStringLiteral("update"));
    };
    queueWrite(queue_, std::move(write), QStringLiteral("Saving the shop profile"));
    changed();
}

QCoro::Task<void> DriftShopProfileRepository::flush() { return queue_.flush(); }

void DriftShopProfileRepository::changed() const {
    if (onChanged_) onChanged_();
}

} // namespace corvela
