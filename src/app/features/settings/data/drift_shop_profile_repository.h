#pragma once

#include "core/db/db_repository.h"
#include "core/db/reload_replay.h"
#include "features/branch/models/shop_profile.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace corvela {

class AppDatabase;
class DbWriteQueue;

// The shop's one business profile, in memory and in row 1 of shop_profile_table.
class DriftShopProfileRepository {
public:
    using ChangeCallback = std::function<void()>;

    static QCoro::Task<std::unique_ptr<DriftShopProfileRepository>> load(AppDatabase &database, DbWriteQueue &queue,
                                                                         ChangeCallback onChanged = {});

    const std::optional<ShopProfile> &shop() const { return shop_; }

    QCoro::Task<void> reload();
    // Takes effect in memory at once; the write runs in the background and a failure
    // surfaces at the next flush().
    void save(ShopProfile profile, bool enqueueSync = true);
    QCoro::Task<void> flush();

private:
    DriftShopProfileRepository(AppDatabase &database, DbWriteQueue &queue, ChangeCallback onChanged,
                               std::optional<ShopProfile> shop);
    static QCoro::Task<std::optional<ShopProfile>> readShop(QPointer<AppDatabase> database);
    void changed() const;

    QPointer<AppDatabase> database_;
    DbWriteQueue &queue_;
    ChangeCallback onChanged_;
    std::optional<ShopProfile> shop_;
    std::shared_ptr<char> life_ = std::make_shared<char>();
    ReloadReplay replay_;
};

} // namespace corvela
