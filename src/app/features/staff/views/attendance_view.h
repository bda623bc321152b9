#pragma once

#include "features/staff/models/attendance_log.h"
#include "features/staff/models/attendance_settings.h"
#include "features/staff/models/staff_member.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;
class QScrollArea;
class QVBoxLayout;

namespace corvela {

class ClockButton;
class LiveOpLog;
class PhoneButton;
class PhoneDropDown;
class PullToRefresh;

// Clocks shifts in and out: the signed-in member's own, or in the owner's session the
// chosen member's. Its one-second ticker moves only the clock, the date and the running
// time; everything else follows the data.
class AttendanceView : public QWidget {
    Q_OBJECT
public:
    explicit AttendanceView(QWidget *parent = nullptr);
    ~AttendanceView() override;

    const std::optional<QString> &selectedId() const { return selected_; }
    // The members the owner may pick: the active ones, and deactivated ones still on shift.
    static QList<StaffMember> choosableMembers();
    // The shifts this session may see, newest clock-in first.
    static QList<AttendanceLog> shownShifts();
    std::optional<AttendanceLog> openShift() const;
    QString refreshError() const;
    bool busy() const { return busy_; }
    bool refreshing() const { return refreshing_; }
    int ticks() const { return ticks_; }
    // The one-shot refresh after the last completed sync operation.
    const QTimer &postSyncTimer() const { return postSync_; }

    PhoneDropDown *picker() const { return picker_; }
    ClockButton *clockButton() const { return clock_; }
    PhoneButton *assignButton() const { return assign_; }
    PhoneButton *viewAllButton() const { return viewAll_; }
    QLabel *timeLabel() const { return time_; }
    QLabel *dateLabel() const { return date_; }
    QLabel *scheduledEndLabel() const { return scheduledEnd_; }
    QLabel *memberLabel() const { return member_; }
    QProgressBar *progress() const { return progress_; }
    QScrollArea *scrollArea() const { return scroll_; }
    QWidget *historyBox() const { return history_; }

    QCoro::Task<void> refresh();
    QCoro::Task<void> toggleClock();
    QCoro::Task<void> assignUnidentified();
    void rebuild();

private:
    static QCoro::Task<void> refreshFor(QPointer<AttendanceView> self);
    static QCoro::Task<void> toggleFor(QPointer<AttendanceView> self);
    static QCoro::Task<void> assignFor(QPointer<AttendanceView> self);
    void tick();
    // The date, the time of day and the running time: all that a tick changes.
    void updateClock();
    void syncFinished();
    void setBusy(bool busy);
    void correctSelection();
    void rebuildPicker(const QList<StaffMember> &choosable);
    void rebuildHistory(const QList<AttendanceLog> &shown);
    bool unidentifiedQueued() const;

    std::optional<QString> selected_;
    std::optional<QString> error_;
    bool busy_ = false;
    bool refreshing_ = false;
    bool owner_;
    int ticks_ = 0;
    QTimer ticker_;
    QTimer postSync_;
    QMetaObject::Connection syncConnection_;

    QScrollArea *scroll_;
    PullToRefresh *pull_;
    QLabel *errorLabel_;
    QLabel *date_;
    QLabel *time_;
    QLabel *pickerLabel_ = nullptr;
    PhoneDropDown *picker_ = nullptr;
    QList<std::pair<QString, QString>> pickerItems_;
    QLabel *member_ = nullptr;
    PhoneButton *addStaff_ = nullptr;
    PhoneButton *assign_ = nullptr;
    ClockButton *clock_;
    QProgressBar *progress_;
    QLabel *scheduledEnd_;
    QLabel *statusPill_;
    PhoneButton *setHours_ = nullptr;
    QWidget *history_ = nullptr;
    PhoneButton *viewAll_ = nullptr;
    QLabel *noShifts_ = nullptr;
    QVBoxLayout *cards_ = nullptr;
    QList<AttendanceLog> cardShifts_;
    LiveOpLog *ops_;
};

} // namespace corvela
