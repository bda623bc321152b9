#pragma once

#include <QAbstractButton>

#include <functional>

namespace corvela {

// A wide filled button in the shop's primary colour with a bold icon and label.
class FullWidthButton : public QAbstractButton {
    Q_OBJECT
public:
    FullWidthButton(const QString &label, char16_t icon, std::function<void()> onTap, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {320, 54}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    char16_t icon_;
};

} // namespace corvela
