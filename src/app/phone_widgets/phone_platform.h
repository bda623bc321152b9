#pragma once

#include <QObject>
#include <QStringList>

namespace corvela {

// The platform's settings and services that phone controls depend on, behind one seam:
// the reduce-motion setting, text scaling, the foreground state and haptic feedback
// (which does nothing on this platform and is only recorded).
class PhonePlatform : public QObject {
    Q_OBJECT
public:
    static PhonePlatform &instance();

    bool reduceMotion() const { return reduceMotion_; }
    void setReduceMotion(bool on);
    // 1.0 is the normal text size.
    double textScale() const { return textScale_; }
    void setTextScale(double scale);
    bool inForeground() const { return foreground_; }
    // What the application's state changes pass through ("resumed" is active).
    void setApplicationState(Qt::ApplicationState state);

    void lightHaptic();
    const QStringList &hapticCalls() const { return haptics_; }

    // Back to the platform's defaults (tests).
    void resetForTesting();

signals:
    void reduceMotionChanged(bool on);
    void textScaleChanged(double scale);
    void foregroundChanged(bool inForeground);
    void applicationStateChanged(Qt::ApplicationState state);

private:
    PhonePlatform();
    bool reduceMotion_ = false;
    double textScale_ = 1.0;
    bool foreground_ = true;
    QStringList haptics_;
};

} // namespace corvela
