#pragma once

#include "desktop/controls/table_types.h"

#include <QAbstractTableModel>

#include <optional>
#include <vector>

namespace corvela::desk {

// The rows behind a table, by their position in the page's list; DesktopTable<T>
// answers for its columns and rows.
class TableSource {
public:
    virtual ~TableSource() = default;
    virtual int sourceRowCount() const = 0;
    virtual int sourceColumnCount() const = 0;
    virtual TableCell sourceCell(int row, int column) const = 0;
    virtual QString sourceRowId(int row) const = 0;
    virtual bool sortable(int column) const = 0;
    virtual TableSortKey sourceSortKey(int row, int column) const = 0;
};

// How the source's rows changed: where each old row went, and which new rows are new or
// changed in what they show. Either every old row's new place (`oldToNew`), or, for a
// change of a few rows in a long list, only the rows that went and came: the others
// keep their order around them.
struct RowEdit {
    int newCount = 0;
    std::vector<int> oldToNew; // per old source row: its new source row, -1 when gone
    std::vector<int> fresh;    // new source rows that are new or changed, ascending
    // Told by the rows that went and came instead: the old rows gone and the new rows
    // that came, ascending; `oldToNew` is then not used.
    bool byPlace = false;
    std::vector<int> gone;
    std::vector<int> came;

    // An old row's new place, -1 when gone or unknown.
    int newRowOf(int oldRow) const;
};

// The one item model of a table: the source's rows in display order. Cells are asked
// for only when painted. A column's sort keys are asked for once per row after the rows
// change, and its order is kept until they change again, so header clicks between two
// changes only reverse or switch orders (a key that reads anything besides the row
// needs a reload when that changes).
class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kCellRole = Qt::UserRole + 1; // a TableCell
    static constexpr int kRowIdRole = Qt::UserRole + 2;

    explicit TableModel(const TableSource *source, QObject *parent = nullptr);

    // The source's rows changed: display order again with the current sort.
    void reload();
    // Some rows came, went or changed: each column's order is mended rather than taken
    // again, and the view hears of the rows that moved only.
    void applyEdit(const RowEdit &edit);
    void setSort(std::optional<int> column, bool ascending);
    std::optional<int> sortColumn() const { return sortColumn_; }
    bool ascending() const { return ascending_; }

    int sourceRow(int displayRow) const;
    QString rowIdAt(int displayRow) const;
    TableCell cellAt(int displayRow, int column) const;
    // The display position of the row with this identifier, or -1. The same identifier
    // asked again (the selection after a sort) costs no search.
    int displayRowOf(const QString &id) const;
    // The display position of a source row.
    int displayOf(int sourceRow) const {
        return displayOf_.empty() ? sourceRow : displayOf_[size_t(sourceRow)];
    }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void applyByPlace(const RowEdit &edit);
    void computeOrder();
    int sourceRowUnchecked(int displayRow) const;
    void placeFresh(std::vector<int> &ascending, int column, const std::vector<int> &fresh) const;
    bool rowLess(int column, int a, const TableSortKey &ka, int b) const;
    const std::vector<int> &ascendingOrder(int column);

    const TableSource *source_;
    std::optional<int> sortColumn_;
    bool ascending_ = true;
    // Counts as of the last reload: the source is not asked while its owner is built.
    int rows_ = 0;
    int columns_ = 0;
    std::vector<int> order_;     // display row -> source row; empty: the page's order
    std::vector<int> displayOf_; // source row -> display row; empty: the page's order
    // Per column, its ascending order since the last reload (computed: set).
    std::vector<std::optional<std::vector<int>>> sorted_;
    // The last identifier looked up and its source rows; none: no lookup since the rows
    // changed.
    mutable QString foundId_;
    mutable std::optional<std::vector<int>> foundRows_;
};

} // namespace corvela::desk

Q_DECLARE_METATYPE(corvela::desk::TableCell)
