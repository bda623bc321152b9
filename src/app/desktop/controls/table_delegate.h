#pragma once

#include "desktop/controls/table_types.h"

#include <QStyledItemDelegate>

#include <vector>

class QPaintDevice;

namespace corvela::desk {

// Paints the cells of a table from their TableCell description: text with an ellipsis,
// pills, avatars; numeric columns end-aligned with digits in equal-width slots.
class TableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kCellPadding = 8;
    static constexpr int kAvatarSize = 26;

    explicit TableDelegate(QObject *parent = nullptr);

    void setNumericColumns(std::vector<bool> numeric) { numeric_ = std::move(numeric); }
    void setRowHeight(int height) { rowHeight_ = height; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The width a cell needs to show all of its text, padding included.
    static int cellWidth(const TableCell &cell, bool numeric, const QPaintDevice *device);
    // Paints one cell into rect (the cell's full box, padding included).
    void paintCell(QPainter &p, const QRect &rect, const TableCell &cell, bool numeric, const QWidget *place) const;

private:
    std::vector<bool> numeric_;
    int rowHeight_ = 44;
};

} // namespace corvela::desk
