#pragma once

#include "desktop/controls/card.h"
#include "desktop/controls/menu_flyout.h"
#include "desktop/controls/table_model.h"
#include "desktop/controls/table_types.h"

#include <QPointer>
#include <QTimer>

#include <optional>
#include <vector>

class QAbstractButton;
class QAbstractItemView;
class QKeyEvent;
class QStackedLayout;

namespace corvela::desk {

class TableBodyView;
class TableDelegate;
class TableHeader;
class TableSkeleton;

// Everything of DesktopTable<T> that does not depend on the row type: the card, header,
// rows, skeleton and empty state, sorting, the selection mark, keys and mouse. The
// page owns rows and selection; the table only reports.
class DesktopTableBase : public Card, protected TableSource {
    Q_OBJECT
public:
    explicit DesktopTableBase(QWidget *parent = nullptr);
    ~DesktopTableBase() override;

    // Null, or a position without a sort key: the page's order.
    void setInitialSort(std::optional<int> column, bool ascending = true);
    void setSelectedId(std::optional<QString> id);
    const std::optional<QString> &selectedId() const { return selectedId_; }
    void setLoading(bool loading);
    bool loading() const { return loading_; }
    // Shown when there are no rows and nothing loads; the table takes ownership and
    // deletes the previous one. Null shows a blank body.
    void setEmpty(QWidget *empty);
    QWidget *emptyWidget() const { return empty_; }
    void setRowHeight(int height);
    int rowHeight() const { return rowHeight_; }

    std::optional<int> sortColumn() const { return shownSort(); }
    bool sortAscending() const { return model_->ascending(); }
    // Same as clicking the column's header.
    void sortBy(int column);

    int rowCount() const { return model_->rowCount(); }
    // The identifier of the row shown at a display position.
    QString rowIdAt(int displayRow) const { return model_->rowIdAt(displayRow); }
    // The display position of the selected row, or -1.
    int selectedRow() const;
    // Scrolls the selected row into view at once (after the page selected a row itself).
    void scrollToSelected();
    // The cell a display position shows (what the delegate paints).
    TableCell cellAt(int displayRow, int column) const { return model_->cellAt(displayRow, column); }

    // A single click takes effect after this delay so that the clicks of a double click
    // are not also single clicks; the system's double-click interval unless set.
    void setClickDelay(int ms);

    QAbstractItemView *view() const;
    TableHeader *header() const { return header_; }
    QAbstractButton *sortButton(int column) const;
    TableSkeleton *skeleton() const { return skeleton_; }
    // The open context menu, if any.
    MenuFlyout *openMenu() const { return menu_; }
    // The rectangles of the columns in a body `width` px wide; a column left out for
    // want of room (an empty one first, then those with a drop order) has no width.
    std::vector<QRect> columnRects(int width) const;

protected:
    struct ColumnLayout {
        QString label;
        int flex = 1;
        std::optional<int> width;
        bool sortable = false;
        bool numeric = false;
        int dropOrder = 0;
        bool cutsFirst = false;
    };
    // Called by DesktopTable<T> once, before any rows.
    void setColumnLayout(std::vector<ColumnLayout> columns);
    int sourceRowAt(int displayRow) const { return model_->sourceRow(displayRow); }
    // Called by DesktopTable<T> after its rows changed.
    void rowsChanged();
    // Called by DesktopTable<T> after some of its rows came, went or changed.
    void rowsEdited(const RowEdit &edit);

    virtual void selectRow(int sourceRow) = 0;
    virtual void openRow(int sourceRow) = 0;
    virtual bool canOpen() const = 0;
    virtual bool hasMenu() const = 0;
    virtual std::vector<TableMenuEntry> menuFor(int sourceRow) = 0;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool onKey(QKeyEvent *event);
    void keySelect(int displayRow);
    void pressed(int displayRow);
    void doubleClicked(int displayRow);
    void rightClicked(int displayRow, QPoint globalPos);
    void clickTimeout();
    void updateBody();
    void relayoutColumns();
    void measureColumns();
    void measureRow(int sourceRow);
    void updateSelectionMark();
    // The sort column when it can sort; the chevron shows only there.
    std::optional<int> shownSort() const;

    // Each column's width before the texts are fitted, 0 for one not shown: its own when
    // fixed, else its share of the room the fixed ones leave.
    std::vector<int> baseWidths(const std::vector<bool> &shown, int inner) const;
    std::vector<ColumnLayout> columns_;
    // What each column's widest label or cell (of the first rows, and of the rows edited
    // since) needs.
    std::vector<int> needed_;
    // The same for the cells' shorter forms.
    std::vector<int> neededCompact_;
    // Each column's header label, measured with the rest rather than on every painted row.
    std::vector<int> labelWidths_;
    // Whether any of those cells shows something.
    std::vector<bool> filled_;
    TableModel *model_;
    TableDelegate *delegate_;
    TableHeader *header_;
    TableBodyView *view_;
    TableSkeleton *skeleton_;
    QWidget *blank_;
    QStackedLayout *body_;
    QPointer<QWidget> empty_;
    QPointer<MenuFlyout> menu_;
    QTimer clickTimer_;
    QString pendingClickId_;
    std::optional<QString> selectedId_;
    bool loading_ = false;
    int rowHeight_ = 44;
};

} // namespace corvela::desk
