/*
 * Shows the branches in a table beside a detail pane and runs the add, edit and remove flows.
 * Branches come from AppData, while the page itself keeps the selected identifier and two maps of
 * counts. The table's columns and the pane read those maps, so they must be filled before rows are
 * set. A data change leads to a full rebuild or a narrower update, and a selection change goes
 * through the full one. The dialog flows are coroutines that can outlive the page, so they hold a
 * guarded pointer and test it after waiting.
 */
#include "desktop/pages/branches/branches_page.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "core/formatters/formatters.h"
#include "desktop/controls/confirm.h"
#include "desktop/controls/desktop_page.h"
#include "desktop/controls/desktop_table.h"
#include "desktop/controls/menu_flyout.h" // desktop_table_base.h needs it whole
#include "desktop/controls/detail_pane.h"
#include "desktop/controls/field_row.h"
#include "desktop/controls/icons.h"
#include "desktop/controls/info_bar.h"
#include "desktop/controls/section_label.h"
#include "desktop/controls/toast.h"
#include "desktop/desktop_colors.h"
#include "desktop/pages/branches/branch_dialog.h"
#include "desktop/pages/branches/branch_rules.h"
#include "features/branch/data/drift_branches_repository.h"

#include <QAction>
#include <QSet>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace corvela::desk {

BranchesPage::BranchesPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("branchesPage"));
    auto *add = new QAction(glyphIcon(glyphs::kAdd, kTextPrimary, 16, 4), QStringLiteral("Add branch"), this);
    add->setObjectName(QStringLiteral("addBranch"));
    connect(add, &QAction::triggered, this, [this] { edit(std::nullopt); });
    editCommand_ = new QAction(glyphIcon(glyphs::kEdit, kTextPrimary, 16, 4), QStringLiteral("Edit"), this);
    editCommand_->setObjectName(QStringLiteral("editBranch"));
    // The selection is looked up when the command fires, not when it is connected, so the form
    // opens with the branch's current fields.
    connect(editCommand_, &QAction::triggered, this, [this] {
        if (const auto b = selectedBranch()) edit(*b);
    });
    removeCommand_ = new QAction(glyphIcon(glyphs::kDelete, kTextPrimary, 16, 4), QStringLiteral("Remove"), this);
    removeCommand_->setObjectName(QStringLiteral("removeBranch"));
    connect(removeCommand_, &QAction::triggered, this, [this] {
        if (const auto b = selectedBranch()) remove(*b);
    });

    auto *body = new QWidget;
    bodyRow_ = new QHBoxLayout(body);
    bodyRow_->setContentsMargins(0, 0, 0, 0);
    bodyRow_->setSpacing(16);
    table_ = new DesktopTable<Branch>;
    table_->setObjectName(QStringLiteral("branchesTable"));
    // The columns must be in place before the constructor's closing rebuild supplies the first
    // rows.
    buildTable();
    bodyRow_->addWidget(table_, 1);

    frame_ = new DesktopPage(QStringLiteral("Branches"), QString(), {add, editCommand_, removeCommand_}, body, nullptr, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);

    // This context limits Escape to when the focus is on the page or a widget inside it; the
    // default one would react across the whole window.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { clearSelection(); });
    // Order changes need the full path, because updateBranches keeps the order counts of branches
    // it already knows. A change that meets neither test redraws nothing.
    connect(AppData::notifier(), &AppDataNotifier::changed, this, [this](const DataChange &change) {
        if (change.other || change.branches.all || change.anyOrders()) rebuild();
        else if (change.branches.any() || change.staff.any()) updateBranches(change);
    });
    rebuild();
}

// Defined here, where the types that the header only declares are complete.
BranchesPage::~BranchesPage() = default;

void BranchesPage::buildTable() {
    const auto orNone = [](const QString &text) { return TableCell::plain(text.isEmpty() ? QStringLiteral("\u2014") : text); };
    std::vector<TableColumn<Branch>> columns;
    // The sort key is the bare name, so the " (main)" suffix affects only what is displayed.
    columns.push_back({QStringLiteral("Branch"),
                       [](const Branch &b) { return TableCell::plain(b.isMain() ? b.name + QStringLiteral(" (main)") : b.name); },
                       3, std::nullopt, [](const Branch &b) { return TableSortKey(b.name); }});
    columns.push_back({QStringLiteral("Address"), [orNone](const Branch &b) { return orNone(b.address); }, 3});
    columns.push_back({QStringLiteral("Manager"), [orNone](const Branch &b) { return orNone(b.manager); }, 2});
    // The cell and its sort key look the count up when called, not when the column is built. A new
    // count therefore shows only once the map is updated and the row drawn again; a branch missing
    // from the map reads as 0.
    columns.push_back({QStringLiteral("Open orders"),
                       [this](const Branch &b) { return TableCell::plain(QString::number(openOrders_.value(b.id))); }, 1,
                       110, [this](const Branch &b) { return TableSortKey(qint64(openOrders_.value(b.id))); }, true});
    columns.push_back({QStringLiteral("Staff"),
                       [this](const Branch &b) { return TableCell::plain(QString::number(staff_.value(b.id))); }, 1, 80,
                       [this](const Branch &b) { return TableSortKey(qint64(staff_.value(b.id))); }, true});
    columns.push_back({QStringLiteral("Status"),
                       [](const Branch &b) {
                           // Only an active branch gets the success colour; every other status,
                           // pending included, is drawn as a caution.
                           return TableCell::pill(branchStatusLabel(b.status),
                                                  b.status == BranchStatus::active ? kSuccess : kCaution);
                       },
                       1, 150});
    table_->setColumns(std::move(columns));
    table_->setInitialSort(std::nullopt);
    table_->setRowHeight(44);
    table_->setRowId([](const Branch &b) { return b.id; });
    table_->setOnSelect([this](const Branch &b) { select(b); });
    table_->setOnOpen([this](const Branch &b) { edit(b); });
    // Each entry captures a copy of the branch, because the reference passed in need not last
    // until the user picks an entry. The main branch gets no Remove entry.
    table_->setMenu([this](const Branch &b) {
        std::vector<TableMenuEntry> entries;
        entries.push_back(TableMenuEntry::item(QStringLiteral("Edit\u2026"), [this, b] { edit(b); }, glyphs::kEdit));
        if (!b.isMain()) {
            TableMenuEntry del = TableMenuEntry::item(QStringLiteral("Remove\u2026"), [this, b] { remove(b); }, glyphs::kDelete);
            del.destructive = true;
            entries.push_back(del);
        }
        return entries;
    });
}

std::optional<Branch> BranchesPage::selectedBranch() const {
    if (!selected_) return std::nullopt;
    return AppData::branches().byId(*selected_);
}

// Recounts everything from the stored orders and staff. The maps are cleared first, so counts of
// branches that no longer exist do not stay behind.
void BranchesPage::rebuild() {
    const QList<Branch> &branches = AppData::branches().branches();
    frame_->setSubtitle(branchesSubtitle(branches.size()));
    openOrders_.clear();
    staff_.clear();
    for (const Branch &b : branches) {
        openOrders_.insert(b.id, openAt(b.id, appdata::orders()));
        staff_.insert(b.id, staffAt(b.id, appdata::staffMembers()));
    }
    table_->setSelectedId(selected_);
    // Comes after the counting loop, since drawing and sorting the rows read both maps.
    table_->setRows(branches);
    const std::optional<Branch> shown = selectedBranch();
    editCommand_->setEnabled(shown.has_value());
    // Testing `shown` first avoids reading an empty optional; Remove is off with nothing selected
    // and for the main branch.
    removeCommand_->setEnabled(shown && !shown->isMain());
    rebuildPane(shown);
}

void BranchesPage::updateBranches(const DataChange &change) {
    const QList<Branch> &branches = AppData::branches().branches();
    frame_->setSubtitle(branchesSubtitle(branches.size()));
    // Starts with the branches named in the change and grows in the loop by those whose counts
    // differ. The finished set decides which rows are drawn again.
    QSet<QString> changed(change.branches.keys.cbegin(), change.branches.keys.cend());
    for (const Branch &b : branches) {
        // A branch absent from the map is new to the page, so its orders are counted even if the
        // change does not name it.
        if (changed.contains(b.id) || !openOrders_.contains(b.id)) {
            openOrders_.insert(b.id, openAt(b.id, appdata::orders()));
            changed.insert(b.id);
        }
        // Staff are recounted for every branch, because moving one member changes the counts of
        // two. A real count is never -1, so a branch not yet in the map counts as changed even
        // with 0 staff, while 3 against a stored 3 leaves its row alone.
        const qsizetype staff = staffAt(b.id, appdata::staffMembers());
        if (staff != staff_.value(b.id, -1)) changed.insert(b.id);
        staff_.insert(b.id, staff);
    }
    table_->setSelectedId(selected_);
    table_->updateRows(branches, [&changed](const Branch &b) { return changed.contains(b.id); });
    const std::optional<Branch> shown = selectedBranch();
    editCommand_->setEnabled(shown.has_value());
    removeCommand_->setEnabled(shown && !shown->isMain());
    rebuildPane(shown);
}

void BranchesPage::rebuildPane(const std::optional<Branch> &shown) {
    const qsizetype open = shown ? openOrders_.value(shown->id) : 0;
    const qsizetype staff = shown ? staff_.value(shown->id) : 0;
    // Rebuilt only when what it shows changes, so its scroll position stays.
    QString state;
    // The text covers the serialised branch and both counts: 4 open orders and 2 staff end it with
    // "/4/2". The arg calls apply only to the short literal, so a "%1" typed into a branch name is
    // left as it is.
    if (shown) state = QString::fromStdString(shown->toJson().dump()) + QStringLiteral("/%1/%2").arg(open).arg(staff);
    // Equal text is not enough while a branch is shown: if the pane was destroyed elsewhere, the
    // guarded pointer is null and it must be built again. With nothing selected and an empty
    // state, there is no work to do.
    if (state == paneState_ && (pane_ || !shown)) return;
    paneState_ = state;
    // Deleting the pane also takes it out of the row layout and nulls the guarded pointer, so
    // returning just below leaves no pane. Deleting null does nothing.
    delete pane_.data();
    if (!shown) return;

    QList<QAbstractButton *> actions;
    QPushButton *editButton = paneButton(QStringLiteral("Edit"), glyphs::kEdit, QStringLiteral("paneEdit"));
    // The button keeps its own copy, since `shown` refers to a variable of the caller that is gone
    // by the time of a click. A changed branch gets a new pane and with it a new copy.
    connect(editButton, &QPushButton::clicked, this, [this, b = *shown] { edit(b); });
    actions << editButton;
    if (!shown->isMain()) {
        QPushButton *removeButton = paneButton(QStringLiteral("Remove"), glyphs::kDelete, QStringLiteral("paneRemove"));
        connect(removeButton, &QPushButton::clicked, this, [this, b = *shown] { remove(b); });
        actions << removeButton;
    }
    QList<QWidget *> children{new SectionLabel(QStringLiteral("Location")),
                              new FieldRow(QStringLiteral("Address"), shown->address),
                              new FieldRow(QStringLiteral("Phone"), shown->phone),
                              new FieldRow(QStringLiteral("Manager"), shown->manager),
                              new FieldRow(QStringLiteral("Hours"), shown->operatingHours),
                              new FieldRow(QStringLiteral("Status"), branchStatusLabel(shown->status)),
                              new SectionLabel(QStringLiteral("Today")),
                              new FieldRow(QStringLiteral("Open orders"), QString::number(open)),
                              new FieldRow(QStringLiteral("Staff"), QString::number(staff)),
                              new FieldRow(QStringLiteral("Revenue today"), formatAmount(shown->revenueToday))};
    if (shown->isMain()) {
        auto *holder = new QWidget;
        auto *column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 12, 0, 0);
        auto *info = new InfoBar(InfoBarSeverity::Info, QStringLiteral("Main branch"),
                                 QStringLiteral("Orders default here. It can be edited but not removed."));
        info->setObjectName(QStringLiteral("mainBranchInfo"));
        info->setClosable(false);
        column->addWidget(info);
        children << holder;
    }
    pane_ = new DetailPane(shown->name, shown->id, [this] { clearSelection(); }, actions, children);
    pane_->setObjectName(QStringLiteral("branchPane"));
    bodyRow_->addWidget(pane_);
    // Shown at its final size at once: laid out later, a pane that fits kept a scroll bar.
    pane_->show();
    bodyRow_->activate();
}

// Only the identifier is kept; the rebuild reads the branch back from AppData for the pane and the
// commands.
void BranchesPage::select(const Branch &branch) {
    selected_ = branch.id;
    rebuild();
}

// With no selection, the rebuild disables Edit and Remove and deletes the pane.
void BranchesPage::clearSelection() {
    selected_.reset();
    rebuild();
}

void BranchesPage::edit(std::optional<Branch> branch) {
    fireAndForget(editFlow(QPointer<BranchesPage>(this), std::move(branch)), QStringLiteral("edit a branch"));
}

void BranchesPage::remove(const Branch &branch) {
    fireAndForget(removeFlow(QPointer<BranchesPage>(this), branch), QStringLiteral("remove a branch"));
}

// Static and with parameters by value, so the coroutine's frame owns all it needs after suspending
// and never relies on `this`.
QCoro::Task<void> BranchesPage::editFlow(QPointer<BranchesPage> page, std::optional<Branch> branch) {
    auto dialog = showBranchDialog(page, branch);
    const std::optional<Branch> result = co_await dialog;
    // Even an accepted form is dropped if the page was destroyed during the wait.
    if (!result || !page) co_return;
    // The original argument, not the result, tells an addition from an edit. A new branch is
    // selected at once, so the pane opens on it.
    if (!branch) {
        AppData::branches().add(*result);
        page->selected_ = result->id;
        page->rebuild();
        showToast(page, result->name + QStringLiteral(" added. It becomes active once approved."));
    } else {
        // Unlike an addition, an edit leaves the selection alone and does not rebuild directly;
        // redrawing is left to the change handler set up in the constructor.
        AppData::branches().update(*result);
        showToast(page, result->name + QStringLiteral(" updated."));
    }
}

QCoro::Task<void> BranchesPage::removeFlow(QPointer<BranchesPage> page, Branch branch) {
    // Tested again here, before the question is asked, so the main branch stays even if a caller
    // did not check.
    if (branch.isMain()) co_return;
    auto ask = confirm(page, QStringLiteral("Remove %1?").arg(branch.name),
                       QStringLiteral("Staff assigned to this branch lose access until you move them. You cannot undo this."),
                       QStringLiteral("Remove branch"), true);
    const bool yes = co_await ask;
    if (!yes || !page) co_return;
    AppData::branches().remove(branch.id);
    // Follows the removal, so that the rebuild inside it lists the remaining branches and no
    // selection points at the removed one.
    page->clearSelection();
}

} // namespace corvela::desk
