#pragma once

#include "features/staff/models/attendance_log.h"
#include "features/staff/models/staff_status.h"

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace corvela {

class ElidedLabel;

// The colour of a shift's status on the staff screens.
QColor attendanceStatusColor(AttendanceStatus status);

// An 8 px dot; a pulsing one fades to 40 % and back every 1.2 s while it is shown.
class PulseDot : public QWidget {
    Q_OBJECT
public:
    PulseDot(QColor color, bool pulsing, QWidget *parent = nullptr);
    void set(QColor color, bool pulsing);
    bool pulsing() const { return pulsing_; }
    bool animating() const;
    double opacity() const { return opacity_; }
    QSize sizeHint() const override { return {8, 8}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void follow();
    QColor color_;
    bool pulsing_;
    double opacity_ = 1.0;
    QVariantAnimation *animation_ = nullptr;
};

// A member's status as a rounded pill: dot, gap, label.
class StaffStatusPill : public QWidget {
    Q_OBJECT
public:
    explicit StaffStatusPill(StaffStatus status, QWidget *parent = nullptr);
    void setStatus(StaffStatus status);
    StaffStatus status() const { return status_; }
    QString label() const;
    PulseDot *dot() const { return dot_; }
    QColor background() const;
    QColor foreground() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fitLabel();
    StaffStatus status_;
    PulseDot *dot_;
    ElidedLabel *label_;
};

} // namespace corvela
