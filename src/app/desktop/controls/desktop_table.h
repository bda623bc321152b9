#pragma once

#include "desktop/controls/desktop_table_base.h"
#include "desktop/controls/table_types.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace corvela::desk {

// One column of a DesktopTable<T>.
template <typename T>
struct TableColumn {
    QString label;                              // shown in capitals
    std::function<TableCell(const T &)> cell;   // what the row's cell shows
    int flex = 1;                               // share of the width the fixed columns leave
    std::optional<int> width;                   // fixed width; flex is then not used
    std::function<TableSortKey(const T &)> sortKey; // none: the column cannot be sorted
    bool numeric = false;                       // header and cells aligned to the end
    // 0: always shown. Otherwise the column is left out while the table is too narrow to
    // show every text in full, even in the cells' shorter forms; 1 goes first.
    int dropOrder = 0;
    // A text that still reads when cut with an ellipsis (a name): where the room is short
    // even so, this column gives its room first, so that no other's text is cut.
    bool cutsFirst = false;
};

// The list control of the desktop pages: rows of T in columns, one painted item model
// (no widget per row). The page owns the rows and the selection: it sets them, and the
// table reports through onSelect, onOpen and menu. Set the columns once, first.
template <typename T>
class DesktopTable : public DesktopTableBase {
public:
    explicit DesktopTable(QWidget *parent = nullptr) : DesktopTableBase(parent) {}
    ~DesktopTable() override {
        // Nothing may ask for these rows once they are gone.
        rows_.clear();
        rowsChanged();
    }

    void setColumns(std::vector<TableColumn<T>> columns) {
        columns_ = std::move(columns);
        std::vector<ColumnLayout> layout;
        for (const TableColumn<T> &c : columns_)
            layout.push_back({c.label, c.flex, c.width, bool(c.sortKey), c.numeric, c.dropOrder, c.cutsFirst});
        setColumnLayout(std::move(layout));
        rowsChanged();
    }
    const std::vector<TableColumn<T>> &columns() const { return columns_; }

    // The rows in the page's order; sorted again with the current sort column.
    void setRows(QList<T> rows) {
        rows_ = std::move(rows);
        rowsChanged();
    }
    const QList<T> &rows() const { return rows_; }
    // Some rows came, went or changed: the sort, selection and scroll position hold.
    void editRows(QList<T> rows, const RowEdit &edit) {
        rows_ = std::move(rows);
        rowsEdited(edit);
    }
    // A few rows went, came or changed, mended where they lie instead of copied: `gone`
    // are old rows; `came` and `changed` rows with their places in the new list, all
    // ascending.
    void editRowsInPlace(std::vector<int> gone, std::vector<std::pair<int, T>> came,
                         std::vector<std::pair<int, T>> changed) {
        RowEdit edit;
        edit.byPlace = true;
        if (gone.size() + came.size() <= 16) {
            // At the head or the tail a list moves its end, not its rows.
            for (auto it = gone.crbegin(); it != gone.crend(); ++it) rows_.remove(*it);
            for (auto &[at, row] : came) rows_.insert(at, std::move(row));
        } else {
            qsizetype write = gone.empty() ? rows_.size() : gone.front();
            size_t g = 0;
            for (qsizetype read = write; read < rows_.size(); ++read) {
                if (g < gone.size() && gone[g] == read) {
                    ++g;
                    continue;
                }
                rows_[write++] = std::move(rows_[read]);
            }
            rows_.resize(write);
            qsizetype read = rows_.size() - 1;
            rows_.resize(rows_.size() + qsizetype(came.size()));
            for (qsizetype w = rows_.size() - 1, c = qsizetype(came.size()); c > 0; --w) {
                if (came[size_t(c - 1)].first == w) rows_[w] = std::move(came[size_t(--c)].second);
                else rows_[w] = std::move(rows_[read--]);
            }
        }
        std::vector<int> redrawn;
        for (auto &[at, row] : changed) {
            rows_[at] = std::move(row);
            redrawn.push_back(at);
        }
        edit.newCount = int(rows_.size());
        edit.gone = std::move(gone);
        for (const auto &c : came) edit.came.push_back(c.first);
        std::merge(edit.came.cbegin(), edit.came.cend(), redrawn.cbegin(), redrawn.cend(), std::back_inserter(edit.fresh));
        rowsEdited(edit);
    }
    // The rows again after the records `changed` names changed: while the same rows come
    // in the same order, only the named ones are drawn again; otherwise as setRows.
    void updateRows(QList<T> rows, const std::function<bool(const T &)> &changed) {
        bool same = rowId_ && rows.size() == rows_.size();
        for (qsizetype i = 0; same && i < rows.size(); ++i) same = rowId_(rows[i]) == rowId_(rows_[i]);
        if (!same) {
            setRows(std::move(rows));
            return;
        }
        RowEdit edit;
        edit.newCount = int(rows.size());
        edit.oldToNew.resize(size_t(rows.size()));
        for (int i = 0; i < int(rows.size()); ++i) {
            edit.oldToNew[size_t(i)] = i;
            if (changed(rows[i])) edit.fresh.push_back(i);
        }
        editRows(std::move(rows), edit);
    }
    // The row shown at a display position.
    const T *rowAt(int displayRow) const {
        const int r = sourceRowAt(displayRow);
        return r < 0 ? nullptr : &rows_[r];
    }

    void setRowId(std::function<QString(const T &)> rowId) {
        rowId_ = std::move(rowId);
        rowsChanged();
    }
    void setOnSelect(std::function<void(const T &)> onSelect) { onSelect_ = std::move(onSelect); }
    void setOnOpen(std::function<void(const T &)> onOpen) { onOpen_ = std::move(onOpen); }
    void setMenu(std::function<std::vector<TableMenuEntry>(const T &)> menu) { menu_ = std::move(menu); }

protected:
    int sourceRowCount() const override { return int(rows_.size()); }
    int sourceColumnCount() const override { return int(columns_.size()); }
    TableCell sourceCell(int row, int column) const override {
        const auto &cell = columns_[column].cell;
        return cell ? cell(rows_[row]) : TableCell{};
    }
    QString sourceRowId(int row) const override { return rowId_ ? rowId_(rows_[row]) : QString::number(row); }
    bool sortable(int column) const override { return bool(columns_[column].sortKey); }
    TableSortKey sourceSortKey(int row, int column) const override { return columns_[column].sortKey(rows_[row]); }

    void selectRow(int sourceRow) override {
        if (onSelect_ && sourceRow >= 0) callWithCopy(onSelect_, sourceRow);
    }
    void openRow(int sourceRow) override {
        if (onOpen_ && sourceRow >= 0) callWithCopy(onOpen_, sourceRow);
    }
    bool canOpen() const override { return bool(onOpen_); }
    bool hasMenu() const override { return bool(menu_); }
    std::vector<TableMenuEntry> menuFor(int sourceRow) override {
        if (!menu_ || sourceRow < 0) return {};
        const T row = rows_[sourceRow];
        return menu_(row);
    }

private:
    // The callback may give the table new rows; it gets its own copy of the row.
    void callWithCopy(const std::function<void(const T &)> &callback, int sourceRow) {
        const T row = rows_[sourceRow];
        const auto keep = callback;
        keep(row);
    }

    std::vector<TableColumn<T>> columns_;
    QList<T> rows_;
    std::function<QString(const T &)> rowId_;
    std::function<void(const T &)> onSelect_;
    std::function<void(const T &)> onOpen_;
    std::function<std::vector<TableMenuEntry>(const T &)> menu_;
};

} // namespace corvela::desk
