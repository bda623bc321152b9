#pragma once

#include "core/db/db_repository.h"
#include "features/settings/models/shop_appearance.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvela {

class AppDatabase;
class DbWriteQueue;

// The shop's palette, kept in the state table. Local edits are queued for the server;
// the server's colours never overwrite edits that are still waiting to be sent.
class AppearanceRepository {
public:
    // The operation-log domain of the palette's edits.
    static inline const QString kDomain = QStringLiteral("appearance");

    AppearanceRepository(AppDatabase &database, DbWriteQueue &queue, std::function<void()> onChanged);

    // Never null. The object is replaced only when a new value is stored, so holders may
    // compare pointers to learn whether the palette changed.
    std::shared_ptr<const ShopAppearance> appearance() const { return state_->appearance; }
    // Whether the last stored change was the server's answer to one of this device's edits.
    bool lastChangeAcknowledged() const { return state_->lastChangeAcknowledged; }

    // An unreadable stored value gives the default palette.
    QCoro::Task<void> load();
    // Completes when the change has committed or was found unnecessary. enqueueSync
    // false means colours from the server; acknowledgedOperation is the operation the
    // server has just accepted.
    QCoro::Task<void> save(ShopAppearance appearance, bool enqueueSync = true,
                           std::optional<QString> acknowledgedOperation = std::nullopt);
    QCoro::Task<void> flush();

private:
    // Shared with running saves, which outlive the repository when the facade swaps it.
    struct State {
        std::shared_ptr<const ShopAppearance> appearance;
        bool lastChangeAcknowledged = false;
        std::function<void()> onChanged;
    };

    AppDatabase &database_;
    DbWriteQueue &queue_;
    std::shared_ptr<State> state_;
};

} // namespace corvela
