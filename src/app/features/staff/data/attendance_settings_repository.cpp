/*
 * Keeps the attendance settings in memory in step with one JSON value in the state table. load()
 * fills the memory from the table, while save() writes through the queue first and changes the
 * memory only after the commit. Both hold the shared state weakly across their waits, so they can
 * finish after the repository is gone.
 */
#include "features/staff/data/attendance_settings_repository.h"

#include "core/db/app_database.h"
#include "core/db/db_queries.h"
#include "core/db/db_write_queue.h"
#include "core/db/state_keys.h"
#include "core/errors.h"

namespace corvela {

namespace {

const QString kAttendanceSettingsDomain = QStringLiteral("attendanceSettings");

AttendanceSettings decodeSettings(const QString &text) {
    return AttendanceSettings::fromJson(json::parseObjectText(text, QStringLiteral("The stored attendance settings")));
}

} // namespace

AttendanceSettingsRepository::AttendanceSettingsRepository(AppDatabase &database, DbWriteQueue &queue,
                                                           std::function<void()> onChanged)
    : database_(database), queue_(queue), state_(std::make_shared<State>()) {
    state_->onChanged = std::move(onChanged);
}

QCoro::Task<void> AttendanceSettingsRepository::load() {
    std::weak_ptr<State> weak = state_;
    auto read = database_.stateValue(state_keys::kAttendanceSettings);
    const std::optional<QString> text = co_await read;
    std::optional<AttendanceSettings> loaded;
    // A decoding error leaves here before the memory is touched, whereas a missing value goes on
    // and clears it.
    if (text) loaded = decodeSettings(*text);
    if (auto state = weak.lock()) state->settings = std::move(loaded);
}

QCoro::Task<void> AttendanceSettingsRepository::save(AttendanceSettings settings, bool enqueueSync,
                                                     std::optional<QString> acknowledgedOperation) {
    // Invalid settings are refused before anything is queued.
    settings.validate();
    std::weak_ptr<State> weak = state_;
    const Json value = settings.toJson();
    // Carries out of the queued action whether it wrote or returned early, as the action itself
    // returns nothing.
    auto stored = std::make_shared<bool>(false);
    DbWriteQueue::Action action = [value, enqueueSync, acknowledgedOperation, stored](DbConnection &db) {
        // With no acknowledged operation the empty optional differs from any opId, so a single
        // pending settings edit is enough to skip the write.
        if (!enqueueSync) {
            // The server's copy must not overwrite a local edit that has not reached it.
            for (const auto &op : queries::pendingOps(db))
                if (op.domain == kAttendanceSettingsDomain && acknowledgedOperation != op.opId) return;
        }
        queries::setStateValue(db, state_keys::kAttendanceSettings, QString::fromStdString(value.dump()));
        if (enqueueSync)
            logOp(db, kAttendanceSettingsDomain, value, state_keys::kAttendanceSettings, QStringLiteral("update"));
        *stored = true;
    };
    auto write = queue_.run(std::move(action));
    co_await write;
    auto state = weak.lock();
    if (!state) co_return;
    // A skipped save leaves the old settings in memory, matching the table, but the callback below
    // still runs.
    if (*stored) state->settings = std::move(settings);
    if (state->onChanged) state->onChanged();
}

QCoro::Task<void> AttendanceSettingsRepository::flush() { return queue_.flush(); }

} // namespace corvela
