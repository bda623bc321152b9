#pragma once

#include "features/staff/models/shift_rules.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QTimer;

namespace corvela::desk {

using corvela::shiftDurationText;

// The live clock of an open shift: the time since its start, in equal-width digit
// slots. Its own one-second timer runs only while there is a start to count from, so
// only this control repaints each second.
class ShiftClock : public QWidget {
    Q_OBJECT
public:
    using Formatter = std::function<QString(qint64 seconds)>;
    explicit ShiftClock(Formatter formatter = shiftDurationText, QWidget *parent = nullptr);

    void setStart(const std::optional<QDateTime> &start);
    const std::optional<QDateTime> &start() const { return start_; }
    bool ticking() const;
    // What the clock shows now (Clock::now() against the start).
    QString text() const;
    // One timer step; the timer calls it, tests call it after moving the clock.
    void tick();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void sync();
    Formatter formatter_;
    std::optional<QDateTime> start_;
    QTimer *timer_ = nullptr;
    QString shown_;
};

} // namespace corvela::desk
