#pragma once

#include <QAbstractButton>

namespace corvela::auth {

// A 120 by 120 tile with a dashed ring, a camera and "Upload"; a tap anywhere on it
// runs the screen's action (clicked).
class SignupImageUpload : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSize = 120;
    explicit SignupImageUpload(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace corvela::auth
