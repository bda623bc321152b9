#pragma once

#include <QAbstractButton>

namespace corvela {

// A selectable chip: outlined when off, the primary colour at 12 % with a primary
// border and bold text when on.
class PhoneChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit PhoneChip(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace corvela
