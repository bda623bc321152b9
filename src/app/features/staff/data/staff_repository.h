#pragma once

#include "features/staff/models/attendance_log.h"
#include "features/staff/models/attendance_settings.h"
#include "features/staff/models/staff_member.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace corvela {

struct StaffWriteOptions {
    bool enqueueSync = true;
    std::optional<QString> tempPin;
    // Addresses a member by its row key (memberRowKeyAt) instead of its identifier:
    // the only way to reach one of several members without an identifier.
    std::optional<QString> rowKey;
};

// The staff store as screens, services and tests use it: the members with their shift
// records and the shop's attendance history. Member edits apply at once; the clock
// operations answer once their write is stored.
class StaffRepository {
public:
    virtual ~StaffRepository() = default;

    virtual const QList<StaffMember> &members() const = 0;
    virtual const QList<AttendanceLog> &attendance() const = 0;
    virtual std::optional<StaffMember> byId(const QString &id) const = 0;

    virtual QCoro::Task<void> reload() = 0;
    virtual void add(StaffMember member, StaffWriteOptions options = {}) = 0;
    virtual void update(StaffMember member, StaffWriteOptions options = {}) = 0;
    // Every member with this identifier, or with rowKey only the member with that key.
    virtual void remove(const QString &id, const std::optional<QString> &rowKey = std::nullopt) = 0;

    virtual QCoro::Task<AttendanceLog> clockIn(QString staffId, AttendanceSettings settings, QDateTime at) = 0;
    virtual QCoro::Task<AttendanceLog> clockOut(QString id, QDateTime at, std::optional<QString> reason) = 0;
    virtual QCoro::Task<void> addClockOutReason(QString id, QString reason) = 0;
    virtual QCoro::Task<void> saveAttendanceRemote(QList<AttendanceLog> logs,
                                                   std::optional<QString> acknowledgedOperation = std::nullopt) = 0;
    virtual QCoro::Task<void> flush() = 0;

protected:
    StaffRepository() = default;
    StaffRepository(const StaffRepository &) = default;
    StaffRepository &operator=(const StaffRepository &) = default;
};

} // namespace corvela
