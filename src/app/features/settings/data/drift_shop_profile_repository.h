/*
 * Declares the database-backed profile store, which is created through load() and then serves
 * shop() from memory. It borrows the database and the write queue, so it owns only the profile and
 * its reload bookkeeping.
 */
#pragma once

#include "core/db/db_repository.h"
#include "core/db/reload_replay.h"
#include "features/branch/models/shop_profile.h"
#include "features/settings/data/shop_profile_repository.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace corvela {

class AppDatabase;
class DbWriteQueue;

// The shop's one business profile, in memory and in row 1 of shop_profile_table.
class DriftShopProfileRepository : public ShopProfileRepository {
public:
    using ChangeCallback = std::function<void()>;

    static QCoro::Task<std::unique_ptr<DriftShopProfileRepository>> load(AppDatabase &database, DbWriteQueue &queue,
                                                                         ChangeCallback onChanged = {});

    // Returns a reference to the live member, so a later save() or reload() changes what the
    // caller sees; copy it to keep a value.
    const std::optional<ShopProfile> &shop() const override { return shop_; }

    QCoro::Task<void> reload() override;
    void save(ShopProfile profile, bool enqueueSync = true) override;
    QCoro::Task<void> flush() override;

private:
    DriftShopProfileRepository(AppDatabase &database, DbWriteQueue &queue, ChangeCallback onChanged,
                               std::optional<ShopProfile> shop);
    static QCoro::Task<std::optional<ShopProfile>> readShop(QPointer<AppDatabase> database);
    void changed() const;

    QPointer<AppDatabase> database_;
    // A plain reference with no check for destruction, unlike database_, so the queue must outlive
    // this object.
    DbWriteQueue &queue_;
    ChangeCallback onChanged_;
    std::optional<ShopProfile> shop_;
    // Its char is never read by this class; the pointer is created with the object and goes to
    // reloadSnapshot() with each reload.
    std::shared_ptr<char> life_ = std::make_shared<char>();
    ReloadReplay replay_;
};

} // namespace corvela
