/*
 * Paints a round clock button with an icon, a caption and a running label, and calls back on a
 * left click inside the circle. fade_ lasts as long as the button and moves the label's opacity,
 * while ring_ exists only in the active state and moves the pulse. Both just store a number and
 * ask for a repaint; paintEvent() draws from those fields. setActive() starts the fade and has
 * follow() create or remove the ring.
 */
#include "features/staff/views/clock_button.h"

#include "phone_widgets/phone_style.h"
#include "phone_widgets/phone_timings.h"
#include "ui/main_app_colors.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace corvela {

namespace {
const QColor kGreen(0x00, 0x64, 0x43);
constexpr int kDiameter = 240;
constexpr char16_t kLogin = 0xEA77;
constexpr char16_t kLogout = 0xE9BA;
} // namespace

ClockButton::ClockButton(std::function<void()> onTap, QWidget *parent) : QWidget(parent), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("clockButton"));
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    fade_ = new QVariantAnimation(this);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        labelOpacity_ = v.toDouble();
        update();
    });
}

QString ClockButton::caption() const { return active_ ? QStringLiteral("Clock Out") : QStringLiteral("Clock In"); }

void ClockButton::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    fade_->stop();
    fade_->setDuration(int(PhoneTimings::current().clockLabelFade.count()));
    // Starts from the opacity shown now, so a switch in mid-fade, say at 0.4, goes back from 0.4
    // without a jump.
    fade_->setStartValue(labelOpacity_);
    fade_->setEndValue(active ? 1.0 : 0.0);
    fade_->start();
    follow();
    update();
}

void ClockButton::setLabel(const QString &label) {
    if (label == label_) return;
    label_ = label;
    update();
}

// Matches ring_ to active_ and may be called repeatedly. Deleting the animation ends its repaints
// while inactive, and phase_ returns to 0 so the next pulse starts afresh.
void ClockButton::follow() {
    if (!active_) {
        delete ring_;
        ring_ = nullptr;
        phase_ = 0;
        return;
    }
    if (ring_) return;
    ring_ = new QVariantAnimation(this);
    ring_->setStartValue(0.0);
    ring_->setEndValue(1.0);
    ring_->setDuration(2000);
    ring_->setLoopCount(-1);
    connect(ring_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        phase_ = v.toDouble();
        update();
    });
    ring_->start();
}

void ClockButton::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void ClockButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    QColor colour = active_ ? kGreen : MainAppColors::of(this).kPrimaryColor();
    if (!isEnabled()) p.setOpacity(0.55);
    if (active_) {
        // Over one loop the ring grows from 216 to 252 across as its alpha falls from 0.2 to 0.
        // The disc, 240 across, is painted over it, so it shows beyond the edge only after two
        // thirds of the loop.
        const double d = (0.9 + 0.15 * phase_) * kDiameter;
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(kGreen, (1 - phase_) * 0.2));
        p.drawEllipse(centre, d / 2, d / 2);
    }
    // A soft shadow of the button's own colour.
    p.setPen(Qt::NoPen);
    // Six faint circles with radii from 126 down to 121 overlap, so the shade deepens towards the
    // disc and its outer edge looks soft.
    for (int i = 6; i >= 1; --i) {
        p.setBrush(withAlpha(colour, 0.4 / 12));
        p.drawEllipse(centre + QPointF(0, 4), kDiameter / 2.0 + i, kDiameter / 2.0 + i);
    }
    p.setBrush(colour);
    p.drawEllipse(centre, kDiameter / 2.0, kDiameter / 2.0);
    p.setPen(Qt::white);
    p.setFont(phoneIconFont(44));
    p.drawText(QRectF(centre.x() - 40, centre.y() - 70, 80, 50), Qt::AlignCenter, glyph(active_ ? kLogout : kLogin));
    p.setFont(phoneFont(24, 800));
    p.drawText(QRectF(centre.x() - 110, centre.y() - 18, 220, 36), Qt::AlignCenter, caption());
    // setOpacity() replaces the earlier value, so the disabled factor is applied again: half faded
    // and disabled gives 0.275.
    p.setOpacity(labelOpacity_ * (isEnabled() ? 1.0 : 0.55));
    p.setFont(phoneMonoFont(18, 600));
    p.drawText(QRectF(centre.x() - 110, centre.y() + 22, 220, 30), Qt::AlignCenter, label_);
}

void ClockButton::mouseReleaseEvent(QMouseEvent *event) {
    QWidget::mouseReleaseEvent(event);
    if (!isEnabled() || event->button() != Qt::LeftButton) return;
    // Tests where the button was released against a radius of 120, so the widget's corners do
    // nothing and dragging off cancels. An offset of (80, 80) gives 12800, within 14400; (100,
    // 100) gives 20000 and is ignored.
    const QPointF d = event->position() - QRectF(rect()).center();
    if (d.x() * d.x() + d.y() * d.y() <= (kDiameter / 2.0) * (kDiameter / 2.0) && onTap_) onTap_();
}

} // namespace corvela
