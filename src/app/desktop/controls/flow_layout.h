#pragma once

#include <QLayout>
#include <QList>

namespace corvela::desk {

// Lays its items out left to right and wraps them onto further lines. An item aligned
// right that ends a line stands at the line's right end.
class FlowLayout : public QLayout {
public:
    FlowLayout(QWidget *parent, int hSpacing, int vSpacing);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem *itemAt(int index) const override { return items_.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override { return minimumSize(); }
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;
    QList<QLayoutItem *> items_;
    int hSpacing_, vSpacing_;
};

} // namespace corvela::desk
