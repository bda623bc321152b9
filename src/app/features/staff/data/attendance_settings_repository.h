#pragma once

#include "core/db/db_repository.h"
#include "features/staff/models/attendance_settings.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvela {

class AppDatabase;
class DbWriteQueue;

// The shop's one attendance-settings value, kept in the state table; a local save
// also queues its operation for the server.
class AttendanceSettingsRepository {
public:
    AttendanceSettingsRepository(AppDatabase &database, DbWriteQueue &queue, std::function<void()> onChanged);

    // Nothing until the settings have been stored once, here or by the server.
    const std::optional<AttendanceSettings> &settings() const { return state_->settings; }

    // FormatError or TypeError for an unreadable stored value; settings() then stays.
    QCoro::Task<void> load();
    // Completes once the write has committed (or was skipped) and onChanged has run.
    // With enqueueSync false (the server's copy) the value is not stored while a local
    // edit other than acknowledgedOperation is still queued.
    QCoro::Task<void> save(AttendanceSettings settings, bool enqueueSync = true,
                           std::optional<QString> acknowledgedOperation = std::nullopt);
    QCoro::Task<void> flush();

private:
    // Shared with running saves, which outlive the repository when the facade swaps it.
    struct State {
        std::optional<AttendanceSettings> settings;
        std::function<void()> onChanged;
    };

    AppDatabase &database_;
    DbWriteQueue &queue_;
    std::shared_ptr<State> state_;
};

} // namespace corvela
