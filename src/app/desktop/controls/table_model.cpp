#include "desktop/controls/table_model.h"

#include "desktop/controls/table_sort.h"

#include <algorithm>

namespace corvela::desk {

TableModel::TableModel(const TableSource *source, QObject *parent) : QAbstractTableModel(parent), source_(source) {}

void TableModel::reload() {
    beginResetModel();
    sorted_.clear();
    foundRows_.reset();
    computeOrder();
    endResetModel();
}

void TableModel::setSort(std::optional<int> column, bool ascending) {
    if (column && *column < 0) column.reset();
    sortColumn_ = column;
    ascending_ = ascending;
    beginResetModel();
    computeOrder();
    endResetModel();
}

const std::vector<int> &TableModel::ascendingOrder(int column) {
    if (sorted_.size() != size_t(columns_)) sorted_.assign(size_t(columns_), std::nullopt);
    std::optional<std::vector<int>> &cached = sorted_[size_t(column)];
    if (!cached) {
        std::vector<TableSortKey> keys;
        keys.reserve(size_t(rows_));
        for (int r = 0; r < rows_; ++r) keys.push_back(source_->sourceSortKey(r, column));
        cached = sortedRowOrder(keys, true);
    }
    return *cached;
}

void TableModel::computeOrder() {
    rows_ = source_->sourceRowCount();
    columns_ = source_->sourceColumnCount();
    order_.clear();
    displayOf_.clear();
    if (!sortColumn_ || *sortColumn_ >= columns_ || !source_->sortable(*sortColumn_)) return;
    const std::vector<int> &up = ascendingOrder(*sortColumn_);
    // Descending is the exact reverse, rows without a key first.
    order_.assign(up.size(), 0);
    if (ascending_) std::copy(up.begin(), up.end(), order_.begin());
    else std::copy(up.rbegin(), up.rend(), order_.begin());
    displayOf_.assign(order_.size(), -1);
    for (size_t d = 0; d < order_.size(); ++d) displayOf_[size_t(order_[d])] = int(d);
}

int TableModel::sourceRow(int displayRow) const {
    if (displayRow < 0 || displayRow >= rows_) return -1;
    return order_.empty() ? displayRow : order_[size_t(displayRow)];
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
    if (!foundRows_ || foundId_ != id) {
        std::vector<int> found;
        for (int r = 0; r < rows_; ++r)
            if (source_->sourceRowId(r) == id) found.push_back(r);
        foundId_ = id;
        foundRows_ = std::move(found);
    }
    // Rows sharing an identifier: the first one shown.
    int best = -1;
    for (const int r : *foundRows_) {
        const int d = displayOf_.empty() ? r : displayOf_[size_t(r)];
        if (best < 0 || d < best) best = d;
    }
    return best;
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
