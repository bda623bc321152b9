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

// The one item model of a table: the source's rows in display order. Cells are asked
// for only when painted; sort keys are computed once per row and sort.
class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kCellRole = Qt::UserRole + 1; // a TableCell
    static constexpr int kRowIdRole = Qt::UserRole + 2;

    explicit TableModel(const TableSource *source, QObject *parent = nullptr);

    // The source's rows changed: display order again with the current sort.
    void reload();
    void setSort(std::optional<int> column, bool ascending);
    std::optional<int> sortColumn() const { return sortColumn_; }
    bool ascending() const { return ascending_; }

    int sourceRow(int displayRow) const;
    QString rowIdAt(int displayRow) const;
    TableCell cellAt(int displayRow, int column) const;
    // The display position of the row with this identifier, or -1.
    int displayRowOf(const QString &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void computeOrder();

    const TableSource *source_;
    std::optional<int> sortColumn_;
    bool ascending_ = true;
    // Counts as of the last reload: the source is not asked while its owner is built.
    int rows_ = 0;
    int columns_ = 0;
    std::vector<int> order_; // empty: the page's order
};

} // namespace corvela::desk

Q_DECLARE_METATYPE(corvela::desk::TableCell)
