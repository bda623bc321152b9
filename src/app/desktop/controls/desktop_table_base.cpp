#include "desktop/controls/desktop_table_base.h"

#include "desktop/controls/icons.h"
#include "desktop/controls/menu_flyout.h"
#include "desktop/controls/table_body_view.h"
#include "desktop/controls/table_delegate.h"
#include "desktop/controls/table_header.h"
#include "desktop/controls/table_skeleton.h"
#include "desktop/desktop_colors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace corvela::desk {

namespace {

constexpr int kRowInset = 8; // between the card's edge and the first and last columns
constexpr int kCutFloor = 120; // what a column that cuts first keeps: an avatar and a few letters
// The first rows stand for the rest: measuring every row of a large list on each change
// would cost more than the columns gain.
constexpr int kMeasuredRows = 200;

void addEntries(QMenu *menu, const std::vector<TableMenuEntry> &entries) {
    for (const TableMenuEntry &e : entries) {
        if (e.separator) {
            menu->addSeparator();
            continue;
        }
        const QColor color = e.destructive ? kCritical : kTextPrimary;
        if (!e.children.empty()) {
            QMenu *sub = menu->addMenu(e.text);
            if (e.icon) sub->setIcon(glyphIcon(e.icon, color));
            addEntries(sub, e.children);
            continue;
        }
        QAction *a = menu->addAction(e.text);
        if (e.icon) a->setIcon(glyphIcon(e.icon, color));
        auto action = e.action;
        QObject::connect(a, &QAction::triggered, menu, [action] {
            if (action) action();
        });
    }
}

} // namespace

DesktopTableBase::DesktopTableBase(QWidget *parent) : Card(parent) {
    setOutline(kLine);
    model_ = new TableModel(this, this);
    delegate_ = new TableDelegate(this);
    header_ = new TableHeader(this);
    view_ = new TableBodyView(model_, delegate_);
    skeleton_ = new TableSkeleton;
    blank_ = new QWidget;

    auto *layout = new QVBoxLayout(this);
    // 1 px for the outline; below, room for the rounded corners.
    layout->setContentsMargins(1, 1, 1, 10);
    layout->setSpacing(0);
    layout->addWidget(header_);
    // Placed before it gets its pages: a stack without a widget shows its first page as
    // a window of its own, which takes the activation from the application's window.
    body_ = new QStackedLayout;
    layout->addLayout(body_, 1);
    body_->addWidget(view_);
    body_->addWidget(skeleton_);
    body_->addWidget(blank_);

    clickTimer_.setSingleShot(true);
    clickTimer_.setInterval(QApplication::doubleClickInterval());
    connect(&clickTimer_, &QTimer::timeout, this, &DesktopTableBase::clickTimeout);
    connect(header_, &TableHeader::sortRequested, this, &DesktopTableBase::sortBy);

    TableBodyView::Hooks hooks;
    hooks.pressed = [this](int row) { pressed(row); };
    hooks.doubleClicked = [this](int row) { doubleClicked(row); };
    hooks.rightClicked = [this](int row, QPoint pos) { rightClicked(row, pos); };
    hooks.key = [this](QKeyEvent *e) { return onKey(e); };
    hooks.columnRects = [this](int width) { return columnRects(width); };
    hooks.numericColumns = [this] {
        std::vector<bool> numeric;
        for (const ColumnLayout &c : columns_) numeric.push_back(c.numeric);
        return numeric;
    };
    view_->setHooks(std::move(hooks));
    setFocusProxy(view_);
    view_->viewport()->installEventFilter(this);
    header_->installEventFilter(this);
    updateBody();
}

DesktopTableBase::~DesktopTableBase() {
    // The view and model call back into the row source while they go.
    view_->viewport()->removeEventFilter(this);
    header_->removeEventFilter(this);
    delete view_;
    view_ = nullptr;
}

void DesktopTableBase::setColumnLayout(std::vector<ColumnLayout> columns) {
    columns_ = std::move(columns);
    std::vector<TableHeader::Column> header;
    for (const ColumnLayout &c : columns_) header.push_back({c.label, c.sortable, c.numeric});
    header_->setColumns(std::move(header));
    header_->setSort(shownSort(), model_->ascending());
    needed_.clear();
    neededCompact_.clear();
    filled_.clear();
    relayoutColumns();
}

std::optional<int> DesktopTableBase::shownSort() const {
    const std::optional<int> c = model_->sortColumn();
    return c && *c < int(columns_.size()) && columns_[*c].sortable ? c : std::nullopt;
}

void DesktopTableBase::setInitialSort(std::optional<int> column, bool ascending) {
    model_->setSort(column, ascending);
    header_->setSort(shownSort(), ascending);
    updateSelectionMark();
}

void DesktopTableBase::sortBy(int column) {
    if (column < 0 || column >= int(columns_.size()) || !columns_[column].sortable) return;
    const bool ascending = model_->sortColumn() == column ? !model_->ascending() : true;
    view_->resetHover();
    model_->setSort(column, ascending);
    header_->setSort(column, ascending);
    updateSelectionMark();
}

void DesktopTableBase::rowsChanged() {
    view_->resetHover();
    model_->reload();
    measureColumns();
    relayoutColumns();
    updateSelectionMark();
    updateBody();
}

void DesktopTableBase::rowsEdited(const RowEdit &edit) {
    // The row at the top stays there while rows come and go above it, unless the view
    // is at its start, where new rows show.
    QScrollBar *bar = view_->verticalScrollBar();
    const int offset = bar->value();
    int anchor = -1, anchorAt = -1;
    if (offset > 0 && rowHeight_ > 0) {
        anchorAt = offset / rowHeight_;
        const int source = model_->sourceRow(anchorAt);
        anchor = edit.newRowOf(source);
    }
    const int hovered = view_->hoveredRow();
    model_->applyEdit(edit);
    // Rows that came or changed may hold longer texts than those measured: a list that
    // filled up by edits would otherwise keep the widths of its first, empty state.
    if (needed_.size() == columns_.size()) {
        const size_t measured = std::min(edit.fresh.size(), size_t(kMeasuredRows));
        for (size_t i = 0; i < measured; ++i) measureRow(edit.fresh[i]);
        if (measured > 0) {
            relayoutColumns();
            view_->viewport()->update();
        }
    }
    if (hovered >= 0) view_->resetHover();
    updateSelectionMark();
    updateBody();
    if (anchor >= 0) {
        const int shift = model_->displayOf(anchor) - anchorAt;
        if (shift != 0) view_->scrollByRows(shift, offset);
    }
}

void DesktopTableBase::setSelectedId(std::optional<QString> id) {
    selectedId_ = std::move(id);
    updateSelectionMark();
}

int DesktopTableBase::selectedRow() const { return view_->selectedRow(); }

void DesktopTableBase::scrollToSelected() { view_->revealRow(view_->selectedRow()); }

void DesktopTableBase::updateSelectionMark() {
    view_->setSelectedRow(selectedId_ ? model_->displayRowOf(*selectedId_) : -1);
}

void DesktopTableBase::setLoading(bool loading) {
    loading_ = loading;
    updateBody();
}

void DesktopTableBase::setEmpty(QWidget *empty) {
    if (empty_ == empty) return;
    if (empty_) {
        body_->removeWidget(empty_);
        delete empty_.data();
    }
    empty_ = empty;
    if (empty_) body_->addWidget(empty_);
    updateBody();
}

void DesktopTableBase::setRowHeight(int height) {
    rowHeight_ = height;
    view_->setRowHeight(height);
    delegate_->setRowHeight(height);
    relayoutColumns();
    model_->reload();
}

void DesktopTableBase::setClickDelay(int ms) { clickTimer_.setInterval(ms); }

QAbstractItemView *DesktopTableBase::view() const { return view_; }

QAbstractButton *DesktopTableBase::sortButton(int column) const { return header_->sortButton(column); }

void DesktopTableBase::updateBody() {
    QWidget *target = blank_;
    if (model_->rowCount() > 0) target = view_;
    else if (loading_) target = skeleton_;
    else if (empty_) target = empty_;
    if (body_->currentWidget() != target) {
        // Keep the keyboard focus on the table when its rows come and go.
        const bool hadFocus = view_->hasFocus();
        body_->setCurrentWidget(target);
        if (hadFocus && target != view_) setFocus();
        relayoutColumns();
    }
}

namespace {

// Flex shares of what the fixed columns leave, rounded so that together they fill it.
std::vector<int> flexShares(const std::vector<int> &flex, int rest) {
    const size_t n = flex.size();
    std::vector<int> share(n, 0);
    int total = 0;
    for (int f : flex) total += f;
    int used = 0, given = 0;
    for (size_t i = 0; i < n; ++i) {
        used += flex[i];
        const int upTo = total > 0 ? int(qint64(rest) * used / total) : 0;
        share[i] = upTo - given;
        given = upTo;
    }
    return share;
}

// Where a width cuts its column's text, the columns that may give (`gives`) and have room
// to spare give it up, as far as they can without cutting their own.
std::vector<int> fitToNeeds(std::vector<int> widths, const std::vector<int> &needed, const std::vector<bool> &gives) {
    const size_t n = widths.size();
    if (needed.size() != n) return widths;
    qint64 spare = 0, missing = 0;
    for (size_t i = 0; i < n; ++i) {
        if (widths[i] > needed[i]) spare += gives[i] ? widths[i] - needed[i] : 0;
        else missing += needed[i] - widths[i];
    }
    if (spare == 0 || missing == 0) return widths;
    const qint64 moved = std::min(spare, missing);
    const std::vector<int> base = widths;
    int taken = 0, received = 0;
    qint64 spareSeen = 0, missingSeen = 0;
    for (size_t i = 0; i < n; ++i) {
        if (base[i] > needed[i]) {
            if (!gives[i]) continue;
            spareSeen += base[i] - needed[i];
            const int upTo = int(moved * spareSeen / spare);
            widths[i] -= upTo - taken;
            taken = upTo;
        } else if (needed[i] > base[i]) {
            missingSeen += needed[i] - base[i];
            const int upTo = int(moved * missingSeen / missing);
            widths[i] += upTo - received;
            received = upTo;
        }
    }
    return widths;
}

} // namespace

std::vector<int> DesktopTableBase::baseWidths(const std::vector<bool> &shown, int inner) const {
    int fixed = 0;
    std::vector<int> flex;
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (!shown[i]) continue;
        if (columns_[i].width) fixed += *columns_[i].width;
        else flex.push_back(std::max(0, columns_[i].flex));
    }
    const std::vector<int> shares = flexShares(flex, std::max(0, inner - fixed));
    std::vector<int> widths(columns_.size(), 0);
    size_t f = 0;
    for (size_t i = 0; i < columns_.size(); ++i)
        if (shown[i]) widths[i] = columns_[i].width ? *columns_[i].width : shares[f++];
    return widths;
}

std::vector<QRect> DesktopTableBase::columnRects(int width) const {
    const size_t n = columns_.size();
    const int inner = std::max(0, width - 2 * kRowInset);
    // Every text whole where the room allows; else the cells' shorter forms; else the
    // columns that may go leave, in their order, until the rest fit.
    std::vector<bool> shown(n, true);
    std::vector<int> needs = needed_;
    // For what shows and what goes, a column that cuts first asks no more than its share
    // of the room: one long name is cut rather than push the other texts out of view.
    std::vector<int> asks = needs, asksCompact = neededCompact_;
    if (needs.size() == n && neededCompact_.size() == n) {
        const std::vector<int> share = baseWidths(shown, inner);
        for (size_t i = 0; i < n; ++i) {
            if (!columns_[i].cutsFirst) continue;
            const int most = std::max({share[i], labelWidths_[i], kCutFloor});
            asks[i] = std::min(asks[i], most);
            asksCompact[i] = std::min(asksCompact[i], most);
        }
    }
    const auto total = [&] {
        qint64 sum = 0;
        for (size_t i = 0; i < asks.size(); ++i) sum += shown[i] ? asks[i] : 0;
        return sum;
    };
    if (needs.size() == n && neededCompact_.size() == n && total() > inner) {
        needs = neededCompact_;
        asks = asksCompact;
        // A column with nothing in it says nothing: it goes before any other.
        std::vector<size_t> going, ranked;
        for (size_t i = 0; i < n; ++i) {
            if (filled_.size() == n && !filled_[i] && sourceRowCount() > 0) going.push_back(i);
            else if (columns_[i].dropOrder > 0) ranked.push_back(i);
        }
        std::stable_sort(ranked.begin(), ranked.end(),
                         [&](size_t a, size_t b) { return columns_[a].dropOrder < columns_[b].dropOrder; });
        going.insert(going.end(), ranked.begin(), ranked.end());
        for (size_t i : going) {
            if (total() <= inner) break;
            shown[i] = false;
        }
    }

    const std::vector<int> base = baseWidths(shown, inner);
    std::vector<int> widths, shownNeeds, cutNeeds;
    std::vector<bool> flexible, cutting;
    for (size_t i = 0; i < n; ++i) {
        if (!shown[i]) continue;
        const ColumnLayout &c = columns_[i];
        widths.push_back(base[i]);
        flexible.push_back(!c.width);
        cutting.push_back(c.cutsFirst);
        if (needs.size() == n) {
            shownNeeds.push_back(needs[i]);
            // A column that cuts first keeps at least its label and a few letters.
            cutNeeds.push_back(c.cutsFirst ? std::min(needs[i], std::max(labelWidths_[i], kCutFloor))
                                           : needs[i]);
        }
    }
    // The flex columns' spare room first (an empty column's above all); a fixed column
    // wider than its text gives only when that is not enough.
    widths = fitToNeeds(std::move(widths), shownNeeds, flexible);
    // Named before the call: an argument that moves `widths` may be made before the others.
    const std::vector<bool> everyColumn(widths.size(), true);
    widths = fitToNeeds(std::move(widths), shownNeeds, everyColumn);
    widths = fitToNeeds(std::move(widths), cutNeeds, cutting);
    std::vector<QRect> rects;
    int x = kRowInset;
    size_t s = 0;
    for (size_t i = 0; i < n; ++i) {
        const int w = shown[i] ? widths[s++] : 0;
        rects.emplace_back(x, 0, w, rowHeight_);
        x += w;
    }
    return rects;
}

void DesktopTableBase::measureColumns() {
    labelWidths_.assign(columns_.size(), 0);
    for (int c = 0; c < int(columns_.size()); ++c) labelWidths_[c] = header_->labelWidth(c);
    needed_ = labelWidths_;
    neededCompact_ = needed_;
    filled_.assign(columns_.size(), false);
    const int rows = std::min(sourceRowCount(), kMeasuredRows);
    for (int r = 0; r < rows; ++r) measureRow(r);
}

void DesktopTableBase::measureRow(int sourceRow) {
    for (int c = 0; c < int(columns_.size()); ++c) {
        const TableCell cell = sourceCell(sourceRow, c);
        const bool numeric = columns_[c].numeric;
        if (!cell.text.isEmpty() || !cell.trailing.isEmpty()) filled_[c] = true;
        needed_[c] = std::max(needed_[c], TableDelegate::cellWidth(cell, numeric, view_->viewport()));
        neededCompact_[c] =
            std::max(neededCompact_[c], TableDelegate::cellWidth(cell.shortForm(), numeric, view_->viewport()));
    }
}

void DesktopTableBase::relayoutColumns() {
    // The body's stack resizes only the page it shows, so while the rows are not shown
    // (empty state, skeleton) the header's own width is the one that is current.
    const int width = body_->currentWidget() == view_ ? view_->viewport()->width() : header_->width();
    header_->setColumnRects(columnRects(width));
    skeleton_->setColumnRects(columnRects(width), rowHeight_);
}

bool DesktopTableBase::eventFilter(QObject *watched, QEvent *event) {
    if (view_ && (watched == view_->viewport() || watched == header_) && event->type() == QEvent::Resize)
        relayoutColumns();
    return Card::eventFilter(watched, event);
}

bool DesktopTableBase::onKey(QKeyEvent *event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int count = model_->rowCount();
    if (count == 0) return false;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int s = selectedRow();
    // The keyboard's way to the right-click menu: the menu key or Shift+F10 on the
    // selected row.
    const bool menuKey = (event->key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
                         (event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
    if (menuKey) {
        if (s < 0 || !hasMenu()) return false;
        const QRect r = view_->visualRect(model_->index(s, 0));
        rightClicked(s, view_->viewport()->mapToGlobal(QPoint(r.left() + 24, r.bottom())));
        return true;
    }
    if (mods != Qt::NoModifier) return false;
    switch (event->key()) {
    case Qt::Key_Down:
        keySelect(std::clamp(s + 1, 0, count - 1));
        return true;
    case Qt::Key_Up:
        keySelect(std::clamp(s - 1, 0, count - 1));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (s < 0) return false;
        if (canOpen()) openRow(model_->sourceRow(s));
        return true;
    default: return false;
    }
}

void DesktopTableBase::keySelect(int displayRow) {
    selectRow(model_->sourceRow(displayRow));
    view_->revealRow(displayRow);
}

void DesktopTableBase::pressed(int displayRow) {
    pendingClickId_ = model_->rowIdAt(displayRow);
    clickTimer_.start();
}

void DesktopTableBase::clickTimeout() {
    const int row = model_->displayRowOf(pendingClickId_);
    pendingClickId_.clear();
    if (row >= 0) selectRow(model_->sourceRow(row));
}

void DesktopTableBase::doubleClicked(int displayRow) {
    clickTimer_.stop();
    pendingClickId_.clear();
    if (canOpen()) openRow(model_->sourceRow(displayRow));
}

void DesktopTableBase::rightClicked(int displayRow, QPoint globalPos) {
    if (!hasMenu()) return;
    const QString id = model_->rowIdAt(displayRow);
    selectRow(model_->sourceRow(displayRow));
    // The page may have rebuilt its rows when it took the selection.
    const int row = model_->displayRowOf(id);
    if (row < 0) return;
    const std::vector<TableMenuEntry> entries = menuFor(model_->sourceRow(row));
    if (entries.empty()) return;
    if (menu_) menu_->deleteLater();
    menu_ = new MenuFlyout(this);
    menu_->setObjectName(QStringLiteral("table-menu"));
    menu_->setAttribute(Qt::WA_DeleteOnClose);
    addEntries(menu_, entries);
    menu_->showAt(globalPos);
}

} // namespace corvela::desk
