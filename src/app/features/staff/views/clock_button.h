#pragma once

#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace corvela {

// The 240 px round clock button: green with "Clock Out" and the running time while a
// shift is open (a ring pulsing behind it), the shop's colour with "Clock In" otherwise.
class ClockButton : public QWidget {
    Q_OBJECT
public:
    explicit ClockButton(std::function<void()> onTap, QWidget *parent = nullptr);
    void setActive(bool active);
    bool active() const { return active_; }
    void setLabel(const QString &label);
    const QString &label() const { return label_; }
    QString caption() const;
    // The running time's opacity: 1 while active, 0 otherwise, fading between.
    double labelOpacity() const { return labelOpacity_; }
    // The ring's phase, 0 to 1, while active.
    double ringPhase() const { return phase_; }
    QSize sizeHint() const override { return {280, 280}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void follow();
    std::function<void()> onTap_;
    bool active_ = false;
    QString label_;
    double phase_ = 0;
    double labelOpacity_ = 0;
    QVariantAnimation *ring_ = nullptr;
    QVariantAnimation *fade_ = nullptr;
};

} // namespace corvela
