/*
 * Drives one looping phase from 0 to 1 while the widget is visible and turns it into a gradient
 * that child shapes fetch when they paint. The animation exists only between a show and a hide
 * event. The process-wide reduced-motion flag is read at each show and each brush request, so it
 * is best set before the first shimmer appears.
 */
#include "ui/shimmer.h"

#include <QLinearGradient>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace corvela {

namespace {
bool gReducedMotion = false;
}

Shimmer::Shimmer(QWidget *child, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("shimmer"));
    setAccessibleName(QStringLiteral("Loading"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) layout->addWidget(child);
}

void Shimmer::setReducedMotion(bool reduced) { gReducedMotion = reduced; }
bool Shimmer::reducedMotion() { return gReducedMotion; }

bool Shimmer::isDark() const { return palette().color(QPalette::Window).lightness() < 128; }
QColor Shimmer::baseColor() const { return isDark() ? QColor(0x2C, 0x2C, 0x2C) : QColor(0xE8, 0xE6, 0xE3); }
QColor Shimmer::highlightColor() const { return isDark() ? QColor(0x3D, 0x3D, 0x3D) : QColor(0xF7, 0xF6, 0xF4); }

bool Shimmer::isAnimating() const { return animation_ && animation_->state() == QAbstractAnimation::Running; }

// Updating the shimmer repaints the child shapes on it too, and they then ask for the brush of the
// new phase.
void Shimmer::setPhase(double phase) {
    phase_ = phase;
    update();
}

// The highlight's centre starts and ends outside the widget: at a width of 200, phase 0 puts it at
// x = -50, phase 0.5 at 100 and phase 1 at 250.
QBrush Shimmer::brushFor(const QWidget *shape) const {
    if (gReducedMotion) return baseColor();
    // The band runs from (t - 1, -0.2) to (t + 1, 0.2) in coordinates where the
    // shimmer's edges are -1 and 1.
    const double t = phase_ * 3 - 1.5;
    const double hw = width() / 2.0, hh = height() / 2.0;
    auto at = [&](double x, double y) { return QPointF(hw + x * hw, hh + y * hh); };
    // Subtracting the shape's position makes separate shapes show parts of one continuous band.
    // mapTo needs `shape` to be a descendant of this shimmer.
    const QPoint offset = shape->mapTo(this, QPoint(0, 0));
    QLinearGradient g(at(t - 1, -0.2) - offset, at(t + 1, 0.2) - offset);
    g.setColorAt(0.0, baseColor());
    g.setColorAt(0.3, baseColor());
    g.setColorAt(0.5, highlightColor());
    g.setColorAt(0.7, baseColor());
    g.setColorAt(1.0, baseColor());
    return g;
}

void Shimmer::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (gReducedMotion) return; // drawn once in the base colour
    if (!animation_) {
        animation_ = new QVariantAnimation(this);
        animation_->setStartValue(0.0);
        animation_->setEndValue(1.0);
        animation_->setDuration(kPeriodMs);
        animation_->setLoopCount(-1);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setPhase(v.toDouble()); });
    }
    animation_->start();
}

void Shimmer::hideEvent(QHideEvent *event) {
    delete animation_;
    // isAnimating and the next showEvent test this pointer, so it must not outlive the object.
    animation_ = nullptr;
    QWidget::hideEvent(event);
}

} // namespace corvela
