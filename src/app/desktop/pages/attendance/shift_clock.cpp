/*
 * Paints a running time in fixed digit slots. setStart() stores the start, lets sync() create or
 * delete the timer, then calls tick() so the new time shows at once. Each timeout calls tick()
 * again, which asks for layout and paint only when text() differs from shown_. sizeHint() and
 * paintEvent() both measure shown_, so their widths agree.
 */
#include "desktop/pages/attendance/shift_clock.h"

#include "core/clock.h"
#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace corvela::desk {

namespace {
QFont clockFont() { return desktopTextStyles().display.font(); }

// Manrope's digits are proportional: every digit gets the widest one's slot so the
// clock does not jitter as it counts.
int digitSlot(const QFontMetrics &m) {
    int w = 0;
    for (char c = '0'; c <= '9'; ++c) w = std::max(w, m.horizontalAdvance(QLatin1Char(c)));
    return w;
}
} // namespace

ShiftClock::ShiftClock(Formatter formatter, QWidget *parent) : QWidget(parent), formatter_(std::move(formatter)) {
    setObjectName(QStringLiteral("shiftClock"));
    setFont(clockFont());
    // Filled before the first layout, because sizeHint() measures shown_ and not text().
    shown_ = text();
}

void ShiftClock::setStart(const std::optional<QDateTime> &start) {
    start_ = start;
    sync();
    tick();
}

bool ShiftClock::ticking() const { return timer_ != nullptr; }

QString ShiftClock::text() const {
    if (!start_) return QStringLiteral("00:00:00");
    // secsTo() compares instants, so a start in another time zone still counts correctly against
    // UTC.
    return formatter_(start_->secsTo(Clock::now().toUTC()));
}

void ShiftClock::tick() {
    const QString now = text();
    if (now == shown_) return;
    shown_ = now;
    updateGeometry();
    update();
}

void ShiftClock::sync() {
    if (!start_) {
        // The timer is deleted, not just stopped, because ticking() tests only the pointer.
        delete timer_;
        timer_ = nullptr;
    } else if (!timer_) {
        timer_ = new QTimer(this);
        timer_->setInterval(1000);
        connect(timer_, &QTimer::timeout, this, &ShiftClock::tick);
        timer_->start();
    }
}

QSize ShiftClock::sizeHint() const {
    const QFontMetrics m(font());
    const int slot = digitSlot(m);
    int w = 0;
    for (QChar c : shown_) w += c.isDigit() ? slot : m.horizontalAdvance(c);
    return {w + 2, m.height()};
}

void ShiftClock::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    p.setPen(kTextPrimary);
    const QFontMetrics m(font());
    const int slot = digitSlot(m);
    int total = 0;
    for (QChar c : shown_) total += c.isDigit() ? slot : m.horizontalAdvance(c);
    // Centres the row of slots: with a width of 100 and a total of 80, the first one starts at x =
    // 10.
    int x = (width() - total) / 2;
    for (QChar c : shown_) {
        const int w = c.isDigit() ? slot : m.horizontalAdvance(c);
        p.drawText(QRect(x, 0, w, height()), Qt::AlignCenter, QString(c));
        x += w;
    }
}

} // namespace corvela::desk
