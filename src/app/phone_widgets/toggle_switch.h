#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace corvela {

// The phone's on/off switch: a track in the primary colour when on, grey when off,
// with a white knob.
class PhoneSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit PhoneSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {52, 32}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation knob_;
    double position_ = 0;
};

} // namespace corvela
