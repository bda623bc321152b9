/*
 * Paints a checkable button as a sliding switch. The checked state changes at once; toggled then
 * starts an animation that moves position_ and repaints at each step.
 */
#include "phone_widgets/toggle_switch.h"

#include "phone_widgets/phone_style.h"
#include "phone_widgets/phone_timings.h"
#include "ui/main_app_colors.h"

#include <QPainter>

namespace corvela {

PhoneSwitch::PhoneSwitch(QWidget *parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("phoneSwitch"));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    connect(&knob_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        position_ = v.toDouble();
        update();
    });
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        knob_.stop();
        knob_.setDuration(int(PhoneTimings::current().wheelSelection.count()));
        // Starting from the knob's present place lets a flip in mid-slide turn back without a
        // jump.
        knob_.setStartValue(position_);
        knob_.setEndValue(on ? 1.0 : 0.0);
        knob_.start();
    });
}

void PhoneSwitch::paintEvent(QPaintEvent *) {
    const QColor primary = MainAppColors::of(this).kPrimaryColor();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor off(0xD9, 0xD4, 0xCB);
    // At rest the checked state decides, so the picture is right even if signals were blocked and
    // no slide ran.
    const double t = knob_.state() == QAbstractAnimation::Running ? position_ : (isChecked() ? 1.0 : 0.0);
    p.setBrush(t > 0.5 ? primary : off);
    if (!isEnabled()) p.setOpacity(0.5);
    const QRectF track = QRectF(rect()).adjusted(1, 4, -1, -4);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double d = track.height() - 6;
    p.setBrush(Qt::white);
    // At 52 by 32 the track is 50 by 24 and the knob 18 wide: its left edge travels 26, from 4 to
    // 30, leaving 3 at either end.
    p.drawEllipse(QRectF(track.left() + 3 + t * (track.width() - d - 6), track.top() + 3, d, d));
}

} // namespace corvela
