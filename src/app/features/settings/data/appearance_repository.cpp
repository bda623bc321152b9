#include "features/settings/data/appearance_repository.h"

#include "core/db/app_database.h"
#include "core/db/db_queries.h"
#include "core/db/db_write_queue.h"
#include "core/db/state_keys.h"
#include "core/errors.h"

namespace corvela {

namespace {

QString jsonText(const ShopAppearance &appearance) { return QString::fromStdString(appearance.toJson().dump()); }

// What cannot be read falls back to the default palette; the text stays as it is until
// the next save replaces it.
ShopAppearance decodeAppearance(const std::optional<QString> &text) {
    if (!text) return ShopAppearance::defaultAppearance();
    try {
        return ShopAppearance::fromJson(json::parseObjectText(*text, QStringLiteral("The stored shop colors")));
    } catch (const FormatError &) {
    } catch (const TypeError &) {
    } catch (const ArgumentError &) {
    }
    return ShopAppearance::defaultAppearance();
}

// Moves the queued edits made on revision - 1 up to the revision the server has just
// accepted, so that it accepts them in turn.
void rebasePendingEdits(DbConnection &db, std::int64_t revision, const QString &acknowledged) {
    static const OpLogTable opLog;
    for (const auto &op : queries::pendingOps(db)) {
        if (op.domain != AppearanceRepository::kDomain || op.opId == acknowledged || op.state != QLatin1String("pending")) continue;
        Json payload = json::parseObjectText(op.payloadJson, QStringLiteral("A queued color change"));
        const std::optional<std::int64_t> payloadRevision = json::readOptInt(payload, "revision");
        if (payloadRevision != revision - 1) continue;
        payload["revision"] = revision;
        OpLogCompanion change;
        change.payloadJson = QString::fromStdString(payload.dump());
        db.update(opLog, change, QStringLiteral("\"op_id\" = ?"), {op.opId});
    }
}

} // namespace

AppearanceRepository::AppearanceRepository(AppDatabase &database, DbWriteQueue &queue,
                                           std::function<void()> onChanged)
    : database_(database), queue_(queue), state_(std::make_shared<State>()) {
    state_->appearance = std::make_shared<const ShopAppearance>(ShopAppearance::defaultAppearance());
    state_->onChanged = std::move(onChanged);
}

QCoro::Task<void> AppearanceRepository::load() {
    std::weak_ptr<State> weak = state_;
    auto read = database_.stateValue(state_keys::kShopAppearance);
    const std::optional<QString> text = co_await read;
    ShopAppearance loaded = decodeAppearance(text);
    auto state = weak.lock();
    if (!state) co_return;
    // An unchanged palette keeps its object, so nothing rebuilds its theme for it.
    if (*state->appearance != loaded) state->appearance = std::make_shared<const ShopAppearance>(std::move(loaded));
}

QCoro::Task<void> AppearanceRepository::save(ShopAppearance appearance, bool enqueueSync,
                                             std::optional<QString> acknowledgedOperation) {
    appearance.validate(enqueueSync);
    std::weak_ptr<State> weak = state_;
    struct Outcome {
        bool changed = false;
        ShopAppearance next;
    };
    auto outcome = std::make_shared<Outcome>();
    DbWriteQueue::Action action = [appearance, enqueueSync, acknowledgedOperation, outcome](DbConnection &db) {
        const std::int64_t revision = appearance.revision;
        if (acknowledgedOperation) rebasePendingEdits(db, revision, *acknowledgedOperation);
        // Compared with the stored value, not the in-memory one: the saves queued ahead
        // of this one may have committed without the GUI thread having seen them yet.
        const ShopAppearance current = decodeAppearance(queries::stateValue(db, state_keys::kShopAppearance));
        if (!enqueueSync) {
            bool localEditWaiting = false;
            for (const auto &op : queries::pendingOps(db))
                if (op.domain == AppearanceRepository::kDomain && acknowledgedOperation != op.opId) localEditWaiting = true;
            if (localEditWaiting) {
                // The user's colours stay; only the revision they are based on rises.
                if (acknowledgedOperation && current.revision < revision) {
                    outcome->next = current.atRevision(revision);
                    queries::setStateValue(db, state_keys::kShopAppearance, jsonText(outcome->next));
                    outcome->changed = true;
                }
                return;
            }
            if (revision < current.revision) return;
            if (jsonText(appearance) == jsonText(current)) return;
        }
        queries::setStateValue(db, state_keys::kShopAppearance, jsonText(appearance));
        if (enqueueSync)
            logOp(db, AppearanceRepository::kDomain, appearance.toJson(), state_keys::kShopAppearance, QStringLiteral("update"));
        outcome->next = appearance;
        outcome->changed = true;
    };
    auto write = queue_.run(std::move(action));
    co_await write;
    auto state = weak.lock();
    if (!state || !outcome->changed) co_return;
    state->appearance = std::make_shared<const ShopAppearance>(std::move(outcome->next));
    state->lastChangeAcknowledged = acknowledgedOperation.has_value();
    if (state->onChanged) state->onChanged();
}

QCoro::Task<void> AppearanceRepository::flush() { return queue_.flush(); }

} // namespace corvela
