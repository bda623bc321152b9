#pragma once

#include "core/db/db_repository.h"
#include "core/db/reload_replay.h"
#include "core/db/records.h"
#include "features/staff/data/pending_pin_store.h"
#include "features/staff/data/staff_repository.h"
#include "features/staff/models/attendance_log.h"
#include "features/staff/models/attendance_settings.h"
#include "features/staff/models/staff_member.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvela {

class AppDatabase;
class DbWriteQueue;

// Every live staff member with their shift records, and the shop's whole attendance
// history (newest clock-in first), in memory and in the staff_members and
// attendance_logs tables. Member edits apply to memory at once and are written in the
// background; the clock operations check and write inside their queued transaction
// and answer after it.
class DriftStaffRepository : public StaffRepository {
public:
    using ChangeCallback = RecordChanged;

    static QCoro::Task<std::unique_ptr<DriftStaffRepository>>
    load(AppDatabase &database, DbWriteQueue &queue, ChangeCallback onChanged = {},
         std::shared_ptr<PendingPinStore> pins = std::make_shared<TokenStorePendingPins>());

    const QList<StaffMember> &members() const override { return members_; }
    const QList<AttendanceLog> &attendance() const override { return attendance_; }
    QString memberRowKeyAt(qsizetype index) const { return memberKeys_.value(index); }
    std::optional<StaffMember> byId(const QString &id) const override;

    QCoro::Task<void> reload() override;
    void add(StaffMember member, StaffWriteOptions options = {}) override;
    void update(StaffMember member, StaffWriteOptions options = {}) override;
    // Every member with this identifier, or with rowKey only the member with that key.
    void remove(const QString &id, const std::optional<QString> &rowKey = std::nullopt) override;

    QCoro::Task<AttendanceLog> clockIn(QString staffId, AttendanceSettings settings, QDateTime at) override;
    QCoro::Task<AttendanceLog> clockOut(QString id, QDateTime at, std::optional<QString> reason) override;
    QCoro::Task<void> addClockOutReason(QString id, QString reason) override;
    QCoro::Task<void> saveAttendanceRemote(QList<AttendanceLog> logs,
                                           std::optional<QString> acknowledgedOperation = std::nullopt) override;
    QCoro::Task<void> flush() override;

private:
    // Row keys of the known members, touched only by work on the database worker.
    struct Keys {
        QHash<QString, QString> rowKeyById; // identified members only
        QHash<QString, QString> idByRowKey; // every known member; "" without an identifier
        void enter(const QString &id, const QString &rowKey);
    };
    struct Snapshot {
        QList<StaffMember> members;
        QList<QString> memberKeys;
        QList<AttendanceLog> attendance;
    };

    DriftStaffRepository(AppDatabase &database, DbWriteQueue &queue, ChangeCallback onChanged,
                         std::shared_ptr<PendingPinStore> pins, std::shared_ptr<Keys> keys, Snapshot snapshot);
    static Snapshot readAll(DbConnection &c, Keys &keys);
    static QCoro::Task<Snapshot> readQueued(DbWriteQueue &queue, std::shared_ptr<Keys> keys);
    static QString writeAttendance(DbConnection &c, const Keys &keys, const AttendanceLog &record,
                                const std::optional<AttendanceLogRow> &existing,
                                const std::optional<QString> &staffRowKey, const QDateTime &now);
    qsizetype indexOf(const QString &id, const std::optional<QString> &rowKey) const;
    void persistMember(const StaffMember &member, const QString &verb, const StaffWriteOptions &options,
                       const QString &knownKey);
    QCoro::Task<void> reloadQueued();
    void apply(Snapshot snapshot);
    void listUpdate(const StaffMember &member, const QString &key, const std::optional<QString> &rowKey);
    void listRemove(const QString &id, const std::optional<QString> &rowKey);
    // Empty: every member (attendance included), or one without an identifier.
    void changed(const QString &id = {}) const;

    QPointer<AppDatabase> database_;
    DbWriteQueue &queue_;
    ChangeCallback onChanged_;
    std::shared_ptr<PendingPinStore> pins_;
    std::shared_ptr<Keys> keys_;
    QList<StaffMember> members_;
    QList<QString> memberKeys_;
    QList<AttendanceLog> attendance_;
    std::shared_ptr<char> life_ = std::make_shared<char>();
    ReloadReplay replay_;
};

} // namespace corvela
