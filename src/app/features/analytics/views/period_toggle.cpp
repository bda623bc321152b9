/*
 * Draws a two-part switch and reports taps on it. A tap only calls onSelect_; the selection itself
 * moves when the owner calls setPeriod, which slides the fill by animating position_ and
 * repainting at each step. position_ counts segments from the left, so the code needs thisMonth to
 * be 0 and allTime to be 1.
 */
#include "features/analytics/views/period_toggle.h"

#include "phone_widgets/phone_platform.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QMouseEvent>
#include <QPainter>

namespace corvela {

PeriodToggle::PeriodToggle(AnalyticsPeriod period, std::function<void(AnalyticsPeriod)> onSelect, QWidget *parent)
    : QWidget(parent), period_(period), onSelect_(std::move(onSelect)), position_(int(period)) {
    setObjectName(QStringLiteral("periodToggle"));
    setFixedHeight(46);
    setCursor(Qt::PointingHandCursor);
    slide_.setDuration(180);
    connect(&slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        position_ = v.toDouble();
        update();
    });
}

void PeriodToggle::setPeriod(AnalyticsPeriod period) {
    if (period == period_) return;
    period_ = period;
    // Stopped before either branch: a slide still running would overwrite position_ after the jump
    // below.
    slide_.stop();
    if (PhonePlatform::instance().reduceMotion()) {
        position_ = int(period);
        update();
        return;
    }
    // Starts from where the fill is now, so a change in mid-slide, say at 0.4, turns back from
    // there without a jump.
    slide_.setStartValue(position_);
    slide_.setEndValue(double(int(period)));
    slide_.start();
}

QRect PeriodToggle::segmentRect(AnalyticsPeriod period) const {
    const int half = width() / 2;
    return {int(period) * half, 0, half, height()};
}

void PeriodToggle::paintEvent(QPaintEvent *) {
    const QColor primary = MainAppColors::of(this).kPrimaryColor();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE9, 0xEC, 0xEF));
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    const double half = width() / 2.0;
    // At a width of 320 half is 160: the fill is 152 wide and its left edge runs from 4 to 164 as
    // position_ goes from 0 to 1.
    const QRectF fill(4 + position_ * half, 4, half - 8, height() - 8);
    p.setBrush(withAlpha(primary, 0.25));
    p.drawRoundedRect(fill.translated(0, 2), fill.height() / 2, fill.height() / 2);
    p.setBrush(primary);
    p.drawRoundedRect(fill, fill.height() / 2, fill.height() / 2);
    for (AnalyticsPeriod period : kAnalyticsPeriods) {
        const bool selected = period == period_;
        p.setPen(selected ? QColor(Qt::white) : QColor(0x71, 0x6F, 0x65));
        p.setFont(phoneFont(14, selected ? 800 : 600));
        p.drawText(segmentRect(period), Qt::AlignCenter, analyticsPeriodLabel(period));
    }
}

void PeriodToggle::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return;
    const AnalyticsPeriod tapped =
        event->position().x() < width() / 2.0 ? AnalyticsPeriod::thisMonth : AnalyticsPeriod::allTime;
    // A tap on the selected segment is reported as well; setPeriod returns early for an unchanged
    // period.
    if (onSelect_) onSelect_(tapped);
}

} // namespace corvela
