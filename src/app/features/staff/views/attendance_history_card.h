#pragma once

#include "core/db/records.h"
#include "features/staff/models/attendance_log.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QFrame>
#include <QPointer>

#include <optional>

class QLabel;

namespace corvela {

class LiveOpLog;
class PhoneButton;

// Asks why a shift ends early; the trimmed reason, or nothing when cancelled or dismissed.
QCoro::Task<std::optional<QString>> requestClockOutReason(QWidget *place);

// One shift: date, times, hours, an early clock-out reason, and "Add clock-out reason"
// while the shift's clock-out still waits in the operation log.
class AttendanceHistoryCard : public QFrame {
    Q_OBJECT
public:
    // Without a log to follow the card reads one of its own.
    AttendanceHistoryCard(const AttendanceLog &log, LiveOpLog *ops = nullptr, QWidget *parent = nullptr);

    // Whether a queued attendance operation is this shift's change (clock-in excepted).
    static bool opMatches(const OpLogEntry &op, const AttendanceLog &log);
    const AttendanceLog &shift() const { return log_; }
    PhoneButton *reasonButton() const { return reason_; }
    QString shiftLine() const;

private:
    static QCoro::Task<void> addReason(QPointer<AttendanceHistoryCard> self);
    void follow();

    AttendanceLog log_;
    LiveOpLog *ops_;
    PhoneButton *reason_;
    QLabel *line_;
};

} // namespace corvela
