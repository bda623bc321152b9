#pragma once

#include <QWidget>

namespace corvela {

enum class OrderStep { customer, items, review };

// The three-step indicator at the top of the new-order screens.
class OrderStepper : public QWidget {
    Q_OBJECT
public:
    explicit OrderStepper(OrderStep current, QWidget *parent = nullptr);
    OrderStep current() const { return current_; }
    QSize sizeHint() const override { return {320, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    OrderStep current_;
};

} // namespace corvela
