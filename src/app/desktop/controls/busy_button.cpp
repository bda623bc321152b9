/*
 * Shows a spinning arc in place of the button's text while work is under way. setBusy drives
 * everything: it disables the button, sets the accessible description and runs an endless
 * animation whose steps store the angle and request a repaint. The text itself stays set
 * throughout, so the size hint does not depend on the busy state.
 */
#include "desktop/controls/busy_button.h"

#include "ui/literal_text.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVariantAnimation>

namespace corvela::desk {

BusyButton::BusyButton(const QString &text, QWidget *parent) : QPushButton(literalText(text), parent) {
    setProperty("role", QStringLiteral("filled"));
    spin_ = new QVariantAnimation(this);
    spin_->setStartValue(0.0);
    spin_->setEndValue(360.0);
    spin_->setDuration(900);
    spin_->setLoopCount(-1);
    connect(spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        angle_ = v.toReal();
        update();
    });
}

// QPushButton's setText is not virtual, so a call through a base pointer bypasses literalText.
void BusyButton::setText(const QString &text) { QPushButton::setText(literalText(text)); }

void BusyButton::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    // The enabled state follows busy, so ending it enables the button whatever its state was
    // before.
    setEnabled(!busy);
    setAccessibleDescription(busy ? QStringLiteral("Working") : QString());
    if (busy) spin_->start();
    else spin_->stop();
    update();
}

QSize BusyButton::sizeHint() const { return QPushButton::sizeHint(); }

void BusyButton::paintEvent(QPaintEvent *event) {
    if (!busy_) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter sp(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // Clearing text and icon in the option alone draws the bare button and leaves the real label
    // untouched.
    opt.text.clear();
    opt.icon = QIcon();
    sp.drawControl(QStyle::CE_PushButton, opt);
    QPainter &p = sp;
    p.setRenderHint(QPainter::Antialiasing);
    const int d = 16;
    const QRectF ring(width() / 2.0 - d / 2.0, height() / 2.0 - d / 2.0, d, d);
    QPen pen(Qt::white, 2.0);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Angles are in sixteenths of a degree and negative ones run clockwise: 90 becomes -1440, and
    // the arc spans 100 degrees.
    p.drawArc(ring, int(-angle_ * 16), 100 * 16);
}

} // namespace corvela::desk
