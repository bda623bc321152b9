#pragma once

#include <QSpinBox>

namespace corvela::desk {

// A quantity box that takes any number typed and keeps it within 1..999 when the user
// commits it; an emptied box reads as 1.
class QuantityBox : public QSpinBox {
    Q_OBJECT
public:
    explicit QuantityBox(QWidget *parent = nullptr);

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace corvela::desk
