/*
 * Holds the phone's settings and foreground state in one process-wide object and signals when they
 * change.
 */
#include "phone_widgets/phone_platform.h"

#include <QGuiApplication>

namespace corvela {

// Created on first use and never deleted, so it stays usable during static destruction.
PhonePlatform &PhonePlatform::instance() {
    static auto *platform = new PhonePlatform;
    return *platform;
}

PhonePlatform::PhonePlatform() {
    // If no QGuiApplication exists at first use, its state changes are never connected.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, &PhonePlatform::setApplicationState);
    }
}

// Every state but active counts as background: active, inactive, hidden emits
// applicationStateChanged twice but foregroundChanged once.
void PhonePlatform::setApplicationState(Qt::ApplicationState state) {
    emit applicationStateChanged(state);
    const bool foreground = state == Qt::ApplicationActive;
    if (foreground == foreground_) return;
    foreground_ = foreground;
    emit foregroundChanged(foreground_);
}

void PhonePlatform::setReduceMotion(bool on) {
    if (on == reduceMotion_) return;
    reduceMotion_ = on;
    emit reduceMotionChanged(on);
}

void PhonePlatform::setTextScale(double scale) {
    if (scale == textScale_) return;
    textScale_ = scale;
    emit textScaleChanged(scale);
}

void PhonePlatform::lightHaptic() { haptics_ << QStringLiteral("light"); }

void PhonePlatform::resetForTesting() {
    setReduceMotion(false);
    setTextScale(1.0);
    foreground_ = true;
    haptics_.clear();
}

} // namespace corvela
