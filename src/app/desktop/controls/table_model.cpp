#include "desktop/controls/table_model.h"

#include "desktop/controls/table_sort.h"

namespace corvela::desk {

TableModel::TableModel(const TableSource *source, QObject *parent) : QAbstractTableModel(parent), source_(source) {}

void TableModel::reload() {
    beginResetModel();
    computeOrder();
    endResetModel();
}

void TableModel::setSort(std::optional<int> column, bool ascending) {
    if (column && *column < 0) column.reset();
    sortColumn_ = column;
    ascending_ = ascending;
    reload();
}

void TableModel::computeOrder() {
    rows_ = source_->sourceRowCount();
    columns_ = source_->sourceColumnCount();
    order_.clear();
    if (!sortColumn_ || *sortColumn_ >= columns_ || !source_->sortable(*sortColumn_)) return;
    std::vector<TableSortKey> keys;
    keys.reserve(rows_);
    for (int r = 0; r < rows_; ++r) keys.push_back(source_->sourceSortKey(r, *sortColumn_));
    order_ = sortedRowOrder(keys, ascending_);
}

int TableModel::sourceRow(int displayRow) const {
    if (displayRow < 0 || displayRow >= rows_) return -1;
    return order_.empty() ? displayRow : order_[displayRow];
}

QString TableModel::rowIdAt(int displayRow) const {
    const int r = sourceRow(displayRow);
    return r < 0 ? QString() : source_->sourceRowId(r);
}

TableCell TableModel::cellAt(int displayRow, int column) const {
    const int r = sourceRow(displayRow);
    if (r < 0 || column < 0 || column >= columns_) return {};
    return source_->sourceCell(r, column);
}

int TableModel::displayRowOf(const QString &id) const {
    for (int d = 0; d < rows_; ++d)
        if (source_->sourceRowId(sourceRow(d)) == id) return d;
    return -1;
}

int TableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : rows_; }

int TableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant TableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        const TableCell c = cellAt(index.row(), index.column());
        return c.trailing.isEmpty() ? c.text : c.text + QStringLiteral("  ") + c.trailing;
    }
    case kCellRole: return QVariant::fromValue(cellAt(index.row(), index.column()));
    case kRowIdRole: return rowIdAt(index.row());
    default: return {};
    }
}

} // namespace corvela::desk
