#pragma once

#include "features/staff/models/attendance_log.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class QAction;
class QComboBox;
class QLabel;

namespace corvela::desk {

class BusyButton;
class DesktopPage;
class InfoBar;
class ShiftClock;
class ShiftHistory;

// The attendance section: the clock panel that clocks a member in or out (the owner
// chooses whom, a staff user only themself), the live clock of the open shift and,
// for everyone but sales, the shift history.
class AttendancePage : public QWidget {
    Q_OBJECT
public:
    explicit AttendancePage(QWidget *parent = nullptr);

    const std::optional<QString> &selectedStaff() const { return selected_; }
    bool busy() const { return busy_; }

    // The open shift of a member: the newest record with a clock-in and no clock-out.
    static std::optional<AttendanceLog> activeFor(const std::optional<QString> &staffId);

private:
    void rebuild();
    void rebuildChooser();
    QString subtitle() const;
    QCoro::Task<void> toggle();
    void setBusy(bool busy);

    DesktopPage *page_;
    QComboBox *chooser_ = nullptr;
    ShiftClock *clock_;
    QLabel *status_;
    BusyButton *button_;
    InfoBar *noSettings_;
    ShiftHistory *history_ = nullptr;
    std::optional<QString> selected_;
    bool busy_ = false;
};

} // namespace corvela::desk
