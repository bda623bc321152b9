/*
 * Maps display rows to source rows for a Qt view and keeps that mapping current as the source
 * changes. order_ and displayOf_ are inverse maps, both empty when rows show in source order, and
 * sorted_ caches an ascending order per column from which computeOrder builds them. reload and
 * setSort reset the view, while applyEdit mends the caches and sends only row signals. The source
 * must already hold its new rows when reload or applyEdit is called, because keys, identifiers and
 * counts are read from it right away.
 */
#include "desktop/controls/table_model.h"

#include "desktop/controls/table_sort.h"

#include <algorithm>
#include <functional>

namespace corvela::desk {

TableModel::TableModel(const TableSource *source, QObject *parent) : QAbstractTableModel(parent), source_(source) {}

void TableModel::reload() {
    beginResetModel();
    sorted_.clear();
    foundRows_.reset();
    computeOrder();
    endResetModel();
}

// A strict total order: equal keys fall back to the row number, so two different rows never tie.
// It has to agree with sortedRowOrder, or a mended order would differ from one computed afresh.
// The caller passes a's key so that a search reads it once.
bool TableModel::rowLess(int column, int a, const TableSortKey &ka, int b) const {
    const TableSortKey kb = source_->sourceSortKey(b, column);
    const bool na = std::holds_alternative<std::monostate>(ka), nb = std::holds_alternative<std::monostate>(kb);
    if (na || nb) return na && nb ? a < b : nb; // rows without a key last
    if (sortKeyLess(ka, kb)) return true;
    if (sortKeyLess(kb, ka)) return false;
    return a < b;
}

// `ascending` must already be sorted by rowLess and hold none of the fresh rows, or the halving
// search goes astray. With rows {0, 2, 3} keyed 10, 20, 30, a fresh row 1 keyed 20 ties with row
// 2, wins by its lower number and gets slot 1, giving {0, 1, 2, 3}.
void TableModel::placeFresh(std::vector<int> &ascending, int column, const std::vector<int> &fresh) const {
    if (fresh.empty()) return;
    // Where each fresh row goes among the others, found by halving: a few keys per row.
    std::vector<std::pair<size_t, int>> places;
    places.reserve(fresh.size());
    for (const int f : fresh) {
        const TableSortKey key = source_->sourceSortKey(f, column);
        const auto at = std::partition_point(ascending.begin(), ascending.end(),
                                             [&](int other) { return !rowLess(column, f, key, other); });
        places.emplace_back(size_t(at - ascending.begin()), f);
    }
    // Fresh rows that fall into the same slot still have to be ordered among themselves.
    std::sort(places.begin(), places.end(), [&](const auto &x, const auto &y) {
        if (x.first != y.first) return x.first < y.first;
        return rowLess(column, x.second, source_->sourceSortKey(x.second, column), y.second);
    });
    std::vector<int> merged;
    merged.reserve(ascending.size() + fresh.size());
    size_t next = 0;
    // Runs one step past the end, for fresh rows that sort after every kept one.
    for (size_t i = 0; i <= ascending.size(); ++i) {
        while (next < places.size() && places[next].first == i) merged.push_back(places[next++].second);
        if (i < ascending.size()) merged.push_back(ascending[i]);
    }
    ascending = std::move(merged);
}

// In the by-place form both lists must ascend. With gone {1} and came {0, 3}, old row 2 is place 1
// among the rows that stayed; the new row at 0 pushes it to 2, and the one at 3 lies beyond it, so
// the answer is 2.
int RowEdit::newRowOf(int oldRow) const {
    if (oldRow < 0) return -1;
    if (!byPlace) return oldRow < int(oldToNew.size()) ? oldToNew[size_t(oldRow)] : -1;
    const auto before = std::lower_bound(gone.cbegin(), gone.cend(), oldRow);
    if (before != gone.cend() && *before == oldRow) return -1;
    // Its place among the rows that stayed, then past the new rows up to it.
    int at = oldRow - int(before - gone.cbegin());
    for (const int c : came) {
        if (c > at) break;
        ++at;
    }
    return at < newCount ? at : -1;
}

namespace {
// The same edit with every old row's new place.
RowEdit everyRow(const RowEdit &edit, int oldRows) {
    // byPlace keeps its default of false, so applyEdit takes the result down its full path instead
    // of converting it again.
    RowEdit dense;
    dense.newCount = edit.newCount;
    dense.fresh = edit.fresh;
    dense.oldToNew.assign(size_t(oldRows), -1);
    size_t g = 0, c = 0;
    int at = 0;
    for (int o = 0; o < oldRows; ++o) {
        if (g < edit.gone.size() && edit.gone[g] == o) {
            ++g;
            continue;
        }
        // Steps over places taken by rows that came, several at once if they adjoin: came {0, 1}
        // puts the first kept row at 2.
        for (; c < edit.came.size() && edit.came[c] == at; ++c) ++at;
        dense.oldToNew[size_t(o)] = at++;
    }
    return dense;
}
} // namespace

void TableModel::applyByPlace(const RowEdit &edit) {
    // Sorted orders of other columns are taken again when next asked for.
    sorted_.clear();
    // A row that stayed is taken to keep its identifier, so only the rows that came are asked for
    // theirs.
    if (foundRows_) {
        std::vector<int> found;
        for (const int o : *foundRows_)
            if (const int n = edit.newRowOf(o); n >= 0) found.push_back(n);
        for (const int c : edit.came)
            if (source_->sourceRowId(c) == foundId_) found.push_back(c);
        foundRows_ = std::move(found);
    }
    // Runs of neighbouring rows go in one signal: gone rows from the bottom up, then the
    // new places from the top down.
    for (size_t end = edit.gone.size(); end > 0;) {
        size_t start = end - 1;
        while (start > 0 && edit.gone[start - 1] == edit.gone[start] - 1) --start;
        // Working upwards leaves the old numbers of the remaining gone rows valid: {2, 3, 7}
        // removes 7, then 2 to 3. rows_ changes between the begin and end calls, so rowCount
        // agrees with each signal.
        beginRemoveRows({}, edit.gone[start], edit.gone[end - 1]);
        rows_ -= int(end - start);
        endRemoveRows();
        end = start;
    }
    for (size_t i = 0; i < edit.came.size();) {
        size_t j = i + 1;
        while (j < edit.came.size() && edit.came[j] == edit.came[j - 1] + 1) ++j;
        // Everything above this run is already in its final place, so the new row numbers can be
        // used as they are.
        beginInsertRows({}, edit.came[i], edit.came[j - 1]);
        rows_ += int(j - i);
        endInsertRows();
        i = j;
    }
    rows_ = edit.newCount;
    int first = -1, last = -1;
    for (const int f : edit.fresh) {
        // The insert signal already covers rows that came; only changed rows that stayed need
        // dataChanged.
        if (std::binary_search(edit.came.cbegin(), edit.came.cend(), f)) continue;
        if (first < 0) first = f;
        last = f;
    }
    if (first >= 0) emit dataChanged(index(first, 0), index(last, std::max(0, columns_ - 1)));
}

// Rows not listed in `fresh` must keep their order among themselves, since no signal is sent for
// them. Columns must not change here either, as the view hears only of rows; that takes a reload.
void TableModel::applyEdit(const RowEdit &edit) {
    if (edit.byPlace) {
        // In the page's order the rows that stayed keep their places among themselves.
        if (order_.empty()) applyByPlace(edit);
        else applyEdit(everyRow(edit, rows_));
        return;
    }
    const int oldRows = rows_;
    const int newRows = edit.newCount;
    std::vector<char> fresh(size_t(newRows), 0);
    for (const int f : edit.fresh) fresh[size_t(f)] = 1;
    std::vector<int> newToOld(size_t(newRows), -1);
    for (int o = 0; o < oldRows && o < int(edit.oldToNew.size()); ++o)
        if (const int n = edit.oldToNew[size_t(o)]; n >= 0) newToOld[size_t(n)] = o;
    const auto oldToNew = [&](int o) { return o < int(edit.oldToNew.size()) ? edit.oldToNew[size_t(o)] : -1; };

    // Old display order, before the caches change.
    std::vector<int> oldOrder = order_;
    if (oldOrder.empty()) {
        oldOrder.resize(size_t(oldRows));
        for (int r = 0; r < oldRows; ++r) oldOrder[size_t(r)] = r;
    }

    rows_ = newRows; // the keys of new rows are read from here on
    for (size_t c = 0; c < sorted_.size(); ++c) {
        if (!sorted_[c]) continue;
        std::vector<int> kept;
        kept.reserve(size_t(newRows));
        // Dropping the changed rows leaves a list that is still sorted under the new numbers,
        // which placeFresh relies on.
        for (const int o : *sorted_[c])
            if (const int n = oldToNew(o); n >= 0 && !fresh[size_t(n)]) kept.push_back(n);
        placeFresh(kept, int(c), edit.fresh);
        sorted_[c] = std::move(kept);
    }
    if (foundRows_) {
        std::vector<int> found;
        for (const int o : *foundRows_)
            if (const int n = oldToNew(o); n >= 0) found.push_back(n);
        for (const int f : edit.fresh)
            if (newToOld[size_t(f)] < 0 && source_->sourceRowId(f) == foundId_) found.push_back(f);
        foundRows_ = std::move(found);
    }
    rows_ = oldRows;
    const std::vector<int> oldDisplayOf = displayOf_;
    computeOrder(); // sets rows_ to the new count
    // The view still counts the old rows, so the old count has to stand until the signals below
    // step it to the new one.
    rows_ = oldRows;

    // A changed row moved when the unchanged rows before it are no longer the same count.
    const auto unchanged = [&](int n) { return n >= 0 && !fresh[size_t(n)]; };
    // For each changed row, the number of unchanged rows shown before it in the old order. With A
    // B C D shown and C changed, C has 2; if it now sorts first it has 0 and moves, and if it
    // stays between B and D it is only updated.
    std::vector<int> beforeOld(size_t(newRows), -1);
    int count = 0;
    for (const int o : oldOrder) {
        const int n = oldToNew(o);
        if (unchanged(n)) ++count;
        else if (n >= 0) beforeOld[size_t(n)] = count;
    }
    std::vector<int> removals, insertions, updates;
    count = 0;
    for (int d = 0; d < newRows; ++d) {
        const int n = sourceRowUnchecked(d);
        if (!fresh[size_t(n)]) {
            ++count;
            continue;
        }
        const int o = newToOld[size_t(n)];
        // Changed rows that trade places between the same unchanged neighbours also land here: the
        // slots stay and just show new contents.
        if (o >= 0 && beforeOld[size_t(n)] == count) {
            updates.push_back(d);
            continue;
        }
        insertions.push_back(d);
        // A moved row is told as a removal at its old display row plus an insertion at its new
        // one.
        if (o >= 0) removals.push_back(oldDisplayOf.empty() ? o : oldDisplayOf[size_t(o)]);
    }
    for (int o = 0; o < oldRows; ++o)
        if (oldToNew(o) < 0) removals.push_back(oldDisplayOf.empty() ? o : oldDisplayOf[size_t(o)]);

    // Runs of neighbouring rows go in one signal: gone rows from the bottom up, then the
    // new places from the top down.
    std::sort(removals.begin(), removals.end(), std::greater<>());
    for (size_t i = 0; i < removals.size();) {
        size_t j = i + 1;
        while (j < removals.size() && removals[j] == removals[j - 1] - 1) ++j;
        // The list descends, so the last entry of a run is its lowest row.
        beginRemoveRows({}, removals[j - 1], removals[i]);
        rows_ -= int(j - i);
        endRemoveRows();
        i = j;
    }
    for (size_t i = 0; i < insertions.size();) {
        size_t j = i + 1;
        while (j < insertions.size() && insertions[j] == insertions[j - 1] + 1) ++j;
        beginInsertRows({}, insertions[i], insertions[j - 1]);
        rows_ += int(j - i);
        endInsertRows();
        i = j;
    }
    rows_ = newRows;
    if (!updates.empty())
        emit dataChanged(index(updates.front(), 0), index(updates.back(), std::max(0, columns_ - 1)));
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
    // A length mismatch means the orders were cleared or the column count changed, so all are
    // dropped.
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
    // Leaving both maps empty stands for source order, also when the sort column is out of range
    // or not sortable.
    if (!sortColumn_ || *sortColumn_ >= columns_ || !source_->sortable(*sortColumn_)) return;
    const std::vector<int> &up = ascendingOrder(*sortColumn_);
    // Descending is the exact reverse, rows without a key first.
    order_.assign(up.size(), 0);
    if (ascending_) std::copy(up.begin(), up.end(), order_.begin());
    else std::copy(up.rbegin(), up.rend(), order_.begin());
    // The inverse map: order_ {2, 0, 1} gives displayOf_ {1, 2, 0}.
    displayOf_.assign(order_.size(), -1);
    for (size_t d = 0; d < order_.size(); ++d) displayOf_[size_t(order_[d])] = int(d);
}

// applyEdit walks the new order while rows_ still holds the old count, so the bounds check in
// sourceRow would turn away rows past it.
int TableModel::sourceRowUnchecked(int displayRow) const {
    return order_.empty() ? displayRow : order_[size_t(displayRow)];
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
    // Source rows are cached rather than display rows, so the result outlives a new sort. An
    // identifier that was not found is remembered too, as an empty list.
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
