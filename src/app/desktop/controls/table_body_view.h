#pragma once

#include <QTreeView>

#include <functional>
#include <vector>

namespace corvela::desk {

class TableDelegate;
class TableModel;

// The scrolling rows of a table: uniform rows painted by the delegate, the selection
// shape and hover painted per row. It owns no state of the page: presses, double
// clicks, right clicks and keys go to its hooks.
class TableBodyView : public QTreeView {
public:
    struct Hooks {
        std::function<void(int row)> pressed;
        std::function<void(int row)> doubleClicked;
        std::function<void(int row, QPoint globalPos)> rightClicked;
        // True when the key was used; otherwise it passes on to the parents.
        std::function<bool(QKeyEvent *)> key;
        std::function<std::vector<QRect>(int width)> columnRects;
        std::function<std::vector<bool>()> numericColumns;
    };

    TableBodyView(TableModel *model, TableDelegate *delegate, QWidget *parent = nullptr);

    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    void setSelectedRow(int row);
    int selectedRow() const { return selectedRow_; }
    int hoveredRow() const { return hoveredRow_; }
    void setRowHeight(int height) { rowHeight_ = height; }
    // Scrolls at once so that the row is fully visible (nothing when it already is).
    void revealRow(int row);
    int rowAt(QPoint viewportPos) const;
    // Lays the rows out now and scrolls `rows` rows on from `offset` (px).
    void scrollByRows(int rows, int offset);
    void resetHover();
    // The whole text of the cell at that point when the cell shows it cut or shortened;
    // empty otherwise. It is the cell's tooltip.
    QString cutTextAt(QPoint viewportPos) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void setHovered(int row);
    // Moves the selection or hover mark, repainting the rows it leaves and reaches.
    void moveMark(int &mark, int row);
    void updateRow(int row);

    TableModel *model_;
    TableDelegate *delegate_;
    Hooks hooks_;
    int selectedRow_ = -1;
    int hoveredRow_ = -1;
    int rowHeight_ = 44;
};

} // namespace corvela::desk
