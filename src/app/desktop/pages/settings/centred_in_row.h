#pragma once

#include <QPointer>
#include <QWidget>

namespace corvela::desk {

// Holds a control centred in a box as tall as a reference control of the same wrapping
// row, so that controls of different heights line up.
class CentredInRow : public QWidget {
    Q_OBJECT
public:
    CentredInRow(QWidget *control, QWidget *reference, QWidget *parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    QWidget *control_;
    QPointer<QWidget> reference_;
};

} // namespace corvela::desk
