/*
 * Turns a tree view into a flat list of rows that it draws itself: drawRow paints background,
 * marks and separator, then hands the cells to the delegate. Column boxes and numeric flags come
 * from the hooks when needed, and cutTextAt asks for the same ones, so painting and tooltips agree
 * on where a cell lies. Presses and keys go to the hooks, not to the tree's own handlers.
 * Selection and hover are plain row numbers, -1 for none. Scroll arithmetic relies on rowHeight_
 * matching the height the delegate reports.
 */
#include "desktop/controls/table_body_view.h"

#include "desktop/controls/table_delegate.h"
#include "desktop/controls/table_model.h"
#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace corvela::desk {

TableBodyView::TableBodyView(TableModel *model, TableDelegate *delegate, QWidget *parent)
    : QTreeView(parent), model_(model), delegate_(delegate) {
    setModel(model);
    setItemDelegate(delegate);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Lets the tree take one row's height for all rows, which keeps layout cheap for long tables.
    setUniformRowHeights(true);
    setIndentation(0);
    setHeaderHidden(true);
    header()->setSectionResizeMode(QHeaderView::Stretch);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    // Right clicks are handled in mousePressEvent; no separate context menu event should follow.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Without tracking, moves arrive only while a button is down and hover would not follow the
    // pointer.
    setMouseTracking(true);
    // Makes the scroll bar count pixels, which revealRow and scrollByRows depend on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setAutoScroll(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
    // Promises Qt that the whole viewport gets painted, so it is not cleared first; paintEvent and
    // drawRow must cover every pixel.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("table"));
}

void TableBodyView::setSelectedRow(int row) { moveMark(selectedRow_, row); }

void TableBodyView::moveMark(int &mark, int row) {
    if (row == mark) return;
    const int old = mark;
    // The mark changes before the repaints are requested, so both rows are drawn in their new
    // state. A row of -1 is dropped by updateRow.
    mark = row;
    updateRow(old);
    updateRow(row);
}

void TableBodyView::revealRow(int row) {
    if (row < 0) return;
    // Scrolls by the least amount. With 44 px rows, a 400 px viewport and offset 0, row 10 spans
    // 440 to 484, so the offset becomes 84 and the row ends at the bottom edge.
    const int top = row * rowHeight_;
    const int offset = verticalScrollBar()->value();
    const int visible = viewport()->height();
    if (top < offset) verticalScrollBar()->setValue(top);
    else if (top + rowHeight_ > offset + visible) verticalScrollBar()->setValue(top + rowHeight_ - visible);
}

// Gives -1 where there is no row, since an invalid index has row -1.
int TableBodyView::rowAt(QPoint viewportPos) const { return indexAt(viewportPos).row(); }

// Clears the mark without asking for a repaint, unlike setHovered(-1).
void TableBodyView::resetHover() { hoveredRow_ = -1; }

void TableBodyView::scrollByRows(int rows, int offset) {
    // After a model change the layout is still pending and the scroll bar has its old range, which
    // would clamp the new value. From offset 100, 3 rows of 44 px lead to 232.
    executeDelayedItemsLayout();
    verticalScrollBar()->setValue(offset + rows * rowHeight_);
}

void TableBodyView::updateRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    const QRect r = visualRect(model_->index(row, 0));
    // Spans the full viewport width, because the marks and separator run beyond a single cell.
    viewport()->update(QRect(0, r.top(), viewport()->width(), r.height()));
}

void TableBodyView::setHovered(int row) { moveMark(hoveredRow_, row); }

void TableBodyView::paintEvent(QPaintEvent *event) {
    // The viewport paints opaquely so that scrolling blits; nothing else fills the space
    // below the last row, which would show whatever was there before.
    const int rowsEnd = model_->rowCount() > 0 ? visualRect(model_->index(model_->rowCount() - 1, 0)).bottom() + 1 : 0;
    // With no rows rowsEnd is 0 and the whole viewport is filled. The max covers a last row
    // scrolled above the top edge.
    const QRect below(0, std::max(rowsEnd, 0), viewport()->width(), viewport()->height() - std::max(rowsEnd, 0));
    if (below.height() > 0 && event->rect().intersects(below)) {
        QPainter p(viewport());
        p.fillRect(below.intersected(event->rect()), Qt::white);
    }
    QTreeView::paintEvent(event);
}

void TableBodyView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    QPainter &p = *painter;
    // Takes only top and height from the option; the width is the viewport's, as the columns come
    // from the hook and not from the header.
    const QRect row(0, option.rect.top(), viewport()->width(), option.rect.height());
    const int r = index.row();
    const Brand brand = desktopThemeAt(this)->brand();
    // Wipes the previous drawing first, because the marks are translucent or rounded and would
    // otherwise build up on old pixels.
    p.fillRect(row, Qt::white);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(row).adjusted(4, 2, -4, -2);
    // Selection wins over hover when both fall on the same row.
    if (r == selectedRow_) {
        QColor fill = brand.highlight;
        fill.setAlphaF(0.32f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(shape, 6, 6);
        p.setBrush(brand.primary);
        // A bar 3 px wide at the left edge of the shape: in a 44 px row the shape is 40 high and
        // the bar 32.
        p.drawRoundedRect(QRectF(shape.left(), shape.top() + 4, 3, shape.height() - 8), 1.5, 1.5);
    } else if (r == hoveredRow_) {
        p.setPen(Qt::NoPen);
        p.setBrush(brand.surface);
        p.drawRoundedRect(shape, 6, 6);
    }
    p.restore();
    QColor rule = kLine;
    rule.setAlphaF(0.5f);
    // Drawn after the marks, on the row's last pixel line and inset 12 px at each end.
    p.fillRect(QRect(row.left() + 12, row.bottom(), row.width() - 24, 1), rule);

    // Without a columnRects hook no cells are drawn; without numericColumns every column counts as
    // text.
    const std::vector<QRect> cols = hooks_.columnRects ? hooks_.columnRects(row.width()) : std::vector<QRect>{};
    const std::vector<bool> numeric = hooks_.numericColumns ? hooks_.numericColumns() : std::vector<bool>{};
    for (int c = 0; c < int(cols.size()) && c < model_->columnCount(); ++c) {
        // Only the horizontal extent of the hook's rectangles is used; top and height come from
        // the row.
        const QRect cell(cols[c].left(), row.top(), cols[c].width(), row.height());
        delegate_->paintCell(p, cell, model_->cellAt(r, c), c < int(numeric.size()) && numeric[c], this);
    }
}

void TableBodyView::mousePressEvent(QMouseEvent *event) {
    const int row = rowAt(event->position().toPoint());
    event->accept();
    if (event->button() == Qt::LeftButton) {
        // Focus moves even when the press misses the rows, so keys then reach this table.
        setFocus(Qt::MouseFocusReason);
        if (row >= 0 && hooks_.pressed) hooks_.pressed(row);
    } else if (event->button() == Qt::RightButton) {
        if (row >= 0 && hooks_.rightClicked) hooks_.rightClicked(row, event->globalPosition().toPoint());
    }
}

void TableBodyView::mouseReleaseEvent(QMouseEvent *event) { event->accept(); }

void TableBodyView::mouseDoubleClickEvent(QMouseEvent *event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const int row = rowAt(event->position().toPoint());
    if (row >= 0 && hooks_.doubleClicked) hooks_.doubleClicked(row);
}

void TableBodyView::mouseMoveEvent(QMouseEvent *event) {
    // Below the last row this is -1, which clears the hover.
    setHovered(rowAt(event->position().toPoint()));
    event->accept();
}

QString TableBodyView::cutTextAt(QPoint viewportPos) const {
    const int row = rowAt(viewportPos);
    if (row < 0 || !hooks_.columnRects) return {};
    const std::vector<QRect> cols = hooks_.columnRects(viewport()->width());
    const std::vector<bool> numeric = hooks_.numericColumns ? hooks_.numericColumns() : std::vector<bool>{};
    for (int c = 0; c < int(cols.size()) && c < model_->columnCount(); ++c) {
        // Collapsed columns are skipped, and a point in a gap between columns matches none, ending
        // in an empty text.
        if (cols[c].width() <= 0 || viewportPos.x() < cols[c].left() || viewportPos.x() > cols[c].right()) continue;
        const TableCell cell = model_->cellAt(row, c);
        // The same measure by which paintCell picks the short form of a text cell: one needing 120
        // px in a 100 px column returns its whole text, one needing 100 returns nothing.
        if (TableDelegate::cellWidth(cell, c < int(numeric.size()) && numeric[c], this) <= cols[c].width()) return {};
        return cell.trailing.isEmpty() ? cell.text : cell.text + QStringLiteral("  ") + cell.trailing;
    }
    return {};
}

bool TableBodyView::viewportEvent(QEvent *event) {
    // No move event arrives once the pointer is outside, so the hover is cleared here; the event
    // still goes on to the tree.
    if (event->type() == QEvent::Leave) setHovered(-1);
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString whole = cutTextAt(help->pos());
        if (whole.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), whole, viewport());
        // Handled here, so the base class does not show a tooltip of its own.
        return true;
    }
    return QTreeView::viewportEvent(event);
}

void TableBodyView::keyPressEvent(QKeyEvent *event) {
    if (hooks_.key && hooks_.key(event)) {
        event->accept();
        return;
    }
    // An ignored key goes to the parent widget; the tree's own arrow key navigation never runs.
    event->ignore();
}

void TableBodyView::focusInEvent(QFocusEvent *event) {
    // The item view would make its first row current and scroll to it; the table keeps
    // its own selection and scroll position.
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

} // namespace corvela::desk
