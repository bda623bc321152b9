#pragma once

#include <QWidget>

class QPainter;

namespace corvela {

// A rounded square (corners 0.3 of the size) in the primary colour at 10 %, with the
// person's initials in the primary colour, bold, at 0.36 of the size.
class InitialsAvatar : public QWidget {
    Q_OBJECT
public:
    InitialsAvatar(const QString &name, double size, QWidget *parent = nullptr);
    const QString &initials() const { return initials_; }
    // The same drawing in a box of a painted list, whose rows are no widgets.
    static void paint(QPainter &painter, const QRectF &box, const QString &initials, const QColor &primary);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString initials_;
    double size_;
};

} // namespace corvela
