/*
 * Shows the staff list with its commands, search and detail pane, and turns the owner's choices
 * into writes to the staff repository. Filter input, a new selection and data changes all lead to
 * showMembers(), which recomputes who is on shift, then fills the table, the commands and the pane
 * from the repository. Writes run as coroutines begun by the start methods: they ask first where
 * needed, write, and show a toast after most changes. The page keeps only the selected id, not the
 * record, so what it draws comes from the repository each time. The owner flag is read once, on
 * construction, and decides which actions exist.
 */
#include "desktop/pages/staff/staff_page.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "desktop/controls/confirm.h"
#include "desktop/controls/desktop_page.h"
#include "desktop/controls/detail_pane.h"
#include "desktop/controls/empty_state.h"
#include "desktop/controls/icons.h"
#include "desktop/controls/toast.h"
#include "desktop/desktop_colors.h"
#include "desktop/pages/staff/staff_detail.h"
#include "desktop/pages/staff/staff_dialog.h"
#include "desktop/shell/shell_controller.h"
#include "features/staff/data/drift_staff_repository.h"
#include "features/staff/models/shift_rules.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace corvela::desk {

namespace {
// Sorts on shift first, then active, then off shift; deactivated members last.
int staffStatusRank(const StaffMember &m, const QSet<QString> &onShift) {
    // Tested before the shift state, because a deactivated member can still be clocked in and
    // would otherwise rank first. The 9 only has to be larger than the other ranks.
    if (m.deactivated) return 9;
    switch (shownStaffStatus(m, onShift)) {
    case StaffStatus::onShift: return 0;
    case StaffStatus::active: return 1;
    case StaffStatus::offShift: return 2;
    }
    // Reached only by a status outside the three cases, which then sorts with the active members.
    return 1;
}
} // namespace

// A member is listed when the trimmed query is found in the name, the role label or the phone.
// Name and role are compared in lower case; the phone is searched as stored, so spaces inside a
// number count. An empty query lets everyone through.
QList<StaffMember> StaffPage::visibleMembers(const QString &search, bool showDeactivated, qsizetype *active) {
    const QString query = search.trimmed().toLower();
    QList<StaffMember> out;
    if (active) *active = 0;
    for (const StaffMember &m : AppData::staff().members()) {
        // Counted before the filters, so the figure does not move while someone types. With five
        // members, one of them deactivated, and a search that matches two, the list has two rows
        // and the count is still 4.
        if (active && !m.deactivated) ++*active;
        if (m.deactivated && !showDeactivated) continue;
        if (!query.isEmpty() && !m.name.toLower().contains(query) &&
            !staffRoleLabel(m.role).toLower().contains(query) && !m.phone.contains(query))
            continue;
        out.push_back(m);
    }
    return out;
}

// Builds commands, tools and table, then connects the data notifications and fills everything
// once. owner_ is fixed here, so the page must be built anew to follow a change of session.
StaffPage::StaffPage(QWidget *parent) : QWidget(parent), owner_(AppData::isOwner()) {
    setObjectName(QStringLiteral("staffPage"));

    QList<QAction *> commands;
    // For a staff session these three actions stay null; code that touches them has to test owner_
    // first, as updateCommands() does.
    if (owner_) {
        add_ = new QAction(glyphIcon(glyphs::kAdd, kTextPrimary, 16, 4), QStringLiteral("Add staff"), this);
        add_->setObjectName(QStringLiteral("staffAdd"));
        connect(add_, &QAction::triggered, this, [this] { startEdit(std::nullopt); });
        edit_ = new QAction(glyphIcon(glyphs::kEdit, kTextPrimary, 16, 4), QStringLiteral("Edit or reset PIN"), this);
        edit_->setObjectName(QStringLiteral("staffEdit"));
        connect(edit_, &QAction::triggered, this, [this] {
            // The member is looked up at the moment of the click, so the dialog opens on the
            // current record.
            if (const auto m = selectedMember()) startEdit(m);
        });
        toggle_ = new QAction(QStringLiteral("Deactivate"), this);
        toggle_->setObjectName(QStringLiteral("staffToggle"));
        connect(toggle_, &QAction::triggered, this, [this] {
            if (const auto m = selectedMember()) startToggle(*m);
        });
        commands << add_ << edit_ << toggle_;
    }
    auto *attendance =
        new QAction(glyphIcon(glyphs::kSchedule, kTextPrimary, 16, 4), QStringLiteral("Attendance"), this);
    attendance->setObjectName(QStringLiteral("staffAttendance"));
    connect(attendance, &QAction::triggered, this, [this] {
        if (auto *shell = ShellScope::maybeOf(this)) shell->go(DesktopSection::attendance);
    });
    commands << attendance;

    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    auto *tools = new QHBoxLayout;
    showDeactivated_ = new QCheckBox(QStringLiteral("Show deactivated staff"));
    showDeactivated_->setObjectName(QStringLiteral("staffShowDeactivated"));
    connect(showDeactivated_, &QCheckBox::toggled, this, [this] { rebuild(); });
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("staffSearch"));
    search_->setFixedWidth(280);
    // No clear button and a narrow right padding: the placeholder needs the whole width.
    search_->setClearButtonEnabled(false);
    search_->setStyleSheet(QStringLiteral("QLineEdit { padding-right: 2px; }"));
    search_->setPlaceholderText(QStringLiteral("Search name, role or phone (Ctrl+F)"));
    search_->addAction(glyphIcon(glyphs::kSearch, kTextSecondary, 16), QLineEdit::LeadingPosition);
    connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });
    tools->addWidget(showDeactivated_);
    tools->addStretch(1);
    tools->addWidget(search_);
    col->addLayout(tools);
    split_ = new QHBoxLayout;
    split_->setSpacing(16);
    table_ = new DesktopTable<StaffMember>;
    table_->setObjectName(QStringLiteral("staffTable"));
    buildTable();
    split_->addWidget(table_, 1);
    col->addLayout(split_, 1);

    page_ = new DesktopPage(QStringLiteral("Staff"), QString(), commands, body);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);

    if (auto *shell = ShellScope::maybeOf(this)) shell->setSearchFocus(search_);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape closes the pane only while the focus is on this page or one of its children, which
    // leaves the key free elsewhere in the window.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { select(std::nullopt); });

    connect(AppData::notifier(), &AppDataNotifier::changed, this, [this](const DataChange &change) {
        // Rows and the pane show each member's branch by name: a renamed branch is a
        // change of its members.
        if (change.other || change.staff.all || change.branches.all) {
            rebuild();
            return;
        }
        // Collects the ids of the members to redraw. If one branch changed and two members work
        // there, both ids are added, unless the change already names them. A change that touches
        // neither staff nor a member's branch leaves the list empty and nothing is redrawn.
        QList<QString> named = change.staff.keys;
        if (!change.branches.keys.isEmpty())
            for (const StaffMember &m : AppData::staff().members())
                if (change.branches.keys.contains(m.branchPublicId) && !named.contains(m.id)) named.append(m.id);
        if (!named.isEmpty()) showMembers(&named);
    });
    // Has to come last: it reads the search box and the checkbox and writes to the table, the page
    // header and the commands built above.
    rebuild();
}

// Looks the id up in the repository and not in the visible rows, so a selected member keeps the
// pane and the commands even when the search hides the row. The result is empty when nothing is
// selected or the id is no longer found.
std::optional<StaffMember> StaffPage::selectedMember() const {
    if (!selected_) return std::nullopt;
    return AppData::staff().byId(*selected_);
}

// Setting the same id again does nothing, which spares a rebuild when the selected row is chosen a
// second time.
void StaffPage::select(const std::optional<QString> &id) {
    if (selected_ == id) return;
    selected_ = id;
    rebuild();
}

// The order matters: onShift_ is refreshed before the rows, because the Status column reads it for
// both its pill and its sort key. The selection is set after the rows, and the pane comes last. A
// null list means everything is redrawn.
void StaffPage::showMembers(const QList<QString> *changedIds) {
    qsizetype active = 0;
    QList<StaffMember> visible = visibleMembers(search_->text(), showDeactivated_->isChecked(), &active);
    // The count the Attendance page and the team figures give, and the rows' status: a
    // clocked-in member whose stored status still reads Active is on shift, deactivated or not.
    onShift_ = onShiftNow(AppData::staff().members(), AppData::staff().attendance());
    page_->setSubtitle(QString::number(active) + QStringLiteral(" active \u00B7 ") + QString::number(onShift_.size()) +
                       QStringLiteral(" on shift now"));
    // Asks about the whole shop and not the filtered rows, so a search without hits does not bring
    // up the invitation to add staff.
    setEmptyState(AppData::staff().members().isEmpty());
    if (changedIds)
        table_->updateRows(std::move(visible), [changedIds](const StaffMember &m) { return changedIds->contains(m.id); });
    else table_->setRows(std::move(visible));
    table_->setSelectedId(selected_);
    updateCommands();
    // A partial update that does not name the selected member leaves the pane alone, so it is not
    // torn down for someone else's change.
    if (!changedIds || (selected_ && changedIds->contains(*selected_))) rebuildPane();
}

// Follows the selected member: both commands are disabled without one, and the toggle's text names
// the step it would take, "Reactivate" for a deactivated member.
void StaffPage::updateCommands() {
    if (!owner_) return;
    const auto m = selectedMember();
    edit_->setEnabled(m.has_value());
    toggle_->setEnabled(m.has_value());
    toggle_->setText(m && m->deactivated ? QStringLiteral("Reactivate") : QStringLiteral("Deactivate"));
}

void StaffPage::rebuildPane() {
    const auto m = selectedMember();
    // The scroll position lives in the old pane, so it is read before that pane is deleted and
    // given to the new one.
    int scrolled = 0;
    if (pane_)
        if (auto *scroll = pane_->findChild<QScrollArea *>(QStringLiteral("paneScroll")))
            scrolled = scroll->verticalScrollBar()->value();
    // pane_ is a QPointer and turns null with the deletion, so it does not dangle when the return
    // below leaves the page without a pane.
    delete pane_.data();
    if (!m) return;
    StaffDetailActions actions;
    actions.close = [this] { select(std::nullopt); };
    // Without these three callbacks the pane offers no owner actions. Edit and remove carry a copy
    // of the member as drawn, while the toggle carries only the id and looks up the current record
    // when pressed.
    if (owner_) {
        const StaffMember member = *m;
        actions.edit = [this, member] { startEdit(member); };
        actions.toggleActive = [this, id = member.id] {
            if (const auto current = AppData::staff().byId(id)) startToggle(*current);
        };
        actions.remove = [this, member] { startRemove(member); };
    }
    pane_ = buildStaffDetail(*m, actions);
    split_->addWidget(pane_);
    if (auto *scroll = pane_->findChild<QScrollArea *>(QStringLiteral("paneScroll"))) {
        // Sizes the content first so the scroll bar has its range; a value set beyond the range
        // would be cut back to the maximum.
        scroll->widget()->adjustSize();
        scroll->verticalScrollBar()->setValue(scrolled);
    }
}

// Starts the coroutine without waiting for it. The start methods are the way in for actions,
// table, menu and pane, and each does nothing in a staff session.
void StaffPage::startEdit(const std::optional<StaffMember> &member) {
    if (owner_) fireAndForget(edit(member), QStringLiteral("Editing a staff member"));
}

void StaffPage::startToggle(const StaffMember &member) {
    if (owner_) fireAndForget(toggleActive(member), QStringLiteral("Deactivating a staff member"));
}

void StaffPage::startRemove(const StaffMember &member) {
    if (owner_) fireAndForget(remove(member), QStringLiteral("Removing a staff member"));
}

// Takes the member by value so that the copy lives in the coroutine and is still there after the
// wait for the dialog. Without a member the result is added, otherwise it updates the existing
// record.
QCoro::Task<void> StaffPage::edit(std::optional<StaffMember> member) {
    if (!owner_) co_return;
    // The page may be destroyed while the dialog is open; the pointer then turns null and the
    // coroutine ends before it touches this.
    QPointer<StaffPage> self(this);
    auto asking = showStaffDialog(this, member);
    const auto result = co_await asking;
    if (!result || !self) co_return;
    const QString name = result->member.name;
    StaffWriteOptions options;
    options.tempPin = result->pin;
    if (!member) {
        AppData::staff().add(result->member, options);
        // Comes after the add, because the rebuild it causes looks the new id up in the
        // repository.
        select(result->member.id);
        showToast(this, name + QStringLiteral(" added.") +
                            (result->pin ? QStringLiteral(" They can sign in with their phone and PIN.") : QString()));
    } else {
        AppData::staff().update(result->member, options);
        showToast(this, result->pin ? name + QStringLiteral("'s PIN changed. Their old sign-ins stop working.")
                                    : name + QStringLiteral(" updated."));
    }
}

QCoro::Task<void> StaffPage::toggleActive(StaffMember member) {
    if (!owner_) co_return;
    QPointer<StaffPage> self(this);
    // The direction is settled before the question is asked, so a change made while the dialog is
    // open cannot turn a confirmed deactivation into a reactivation.
    const bool deactivating = !member.deactivated;
    // Only deactivating asks first; reactivating goes straight to the write. For a member on
    // shift, the message may gain an extra note worked out from the attendance records.
    if (deactivating) {
        QString message = QStringLiteral("They will be signed out and can no longer sign in. You can reactivate them "
                                         "later.");
        if (const auto note = onShiftDeactivationNote(member, AppData::staff().attendance()))
            message += QStringLiteral("\n\n") + *note;
        auto asking = confirm(this, QStringLiteral("Deactivate ") + member.name + QStringLiteral("?"), message,
                              QStringLiteral("Deactivate"), true);
        if (!co_await asking) co_return;
    }
    // The record as the list holds it now, so edits made meanwhile are kept.
    StaffMember current = AppData::staff().byId(member.id).value_or(member);
    current.deactivated = deactivating;
    AppData::staff().update(current);
    // The write above goes through the repository and does not need the page. Only the toast does,
    // as it is shown on this widget.
    if (self)
        showToast(this, current.name + (deactivating ? QStringLiteral(" deactivated.") : QStringLiteral(" reactivated.")));
}

QCoro::Task<void> StaffPage::remove(StaffMember member) {
    if (!owner_) co_return;
    QPointer<StaffPage> self(this);
    auto asking = confirm(this, QStringLiteral("Remove ") + member.name + QStringLiteral("?"),
                          QStringLiteral("This removes them from your staff list and stops their sign-in. Their past "
                                         "attendance stays in reports."),
                          QStringLiteral("Remove"), true);
    const bool yes = co_await asking;
    if (!yes || !self) co_return;
    AppData::staff().remove(member.id);
    // Clears the selection, which closes the pane and disables the commands for the removed
    // member.
    select(std::nullopt);
}

// Sets up columns, row identity and handlers; the rows themselves come from showMembers(). A
// column's sort key can differ from its text: Name sorts on folded text, Status on a rank, and
// Phone has no sort key.
void StaffPage::buildTable() {
    std::vector<TableColumn<StaffMember>> columns;
    columns.push_back({QStringLiteral("Name"), [](const StaffMember &m) { return TableCell::avatar(m.name); }, 3,
                       std::nullopt, [](const StaffMember &m) -> TableSortKey { return FoldedText{m.name}; }, false, 0,
                       true});
    columns.push_back({QStringLiteral("Role"),
                       [](const StaffMember &m) { return TableCell::plain(staffRoleLabel(m.role)); }, 2, std::nullopt,
                       [](const StaffMember &m) -> TableSortKey { return staffRoleLabel(m.role); }});
    columns.push_back({QStringLiteral("Branch"),
                       [](const StaffMember &m) { return TableCell::plain(staffBranchText(m)); }, 2, std::nullopt,
                       [](const StaffMember &m) -> TableSortKey { return m.branchPublicId; }});
    columns.push_back({QStringLiteral("Phone"),
                       [](const StaffMember &m) {
                           return TableCell::plain(m.phone.isEmpty() ? QStringLiteral("\u2014") : m.phone);
                       },
                       2, std::nullopt, nullptr});
    // Cell and sort key reach onShift_ through this, so they see the set as it is when they run
    // and not as it was when the column was built.
    columns.push_back({QStringLiteral("Status"),
                       [this](const StaffMember &m) {
                           if (m.deactivated) return TableCell::pill(QStringLiteral("Deactivated"), kTextTertiary);
                           const StaffStatus shown = shownStaffStatus(m, onShift_);
                           return TableCell::pill(staffStatusLabel(shown),
                                                  shown == StaffStatus::onShift ? kSuccess : kTextSecondary);
                       },
                       1, 120,
                       [this](const StaffMember &m) -> TableSortKey { return qint64(staffStatusRank(m, onShift_)); }});
    table_->setColumns(std::move(columns));
    // The member id ties a row to selected_ and to the ids in a change notification.
    table_->setRowId([](const StaffMember &m) { return m.id; });
    table_->setRowHeight(44);
    // Counts columns from zero, so 0 is Name; putting another column in front would change the
    // initial sort.
    table_->setInitialSort(0, true);
    table_->setOnSelect([this](const StaffMember &m) { select(m.id); });
    if (owner_) {
        table_->setOnOpen([this](const StaffMember &m) {
            select(m.id);
            startEdit(m);
        });
        // The entries run after this handler has returned, so each captures its own copy of the
        // member and not the reference.
        table_->setMenu([this](const StaffMember &m) {
            std::vector<TableMenuEntry> entries;
            entries.push_back(TableMenuEntry::item(QStringLiteral("Edit or reset PIN\u2026"),
                                                   [this, m] { startEdit(m); }, glyphs::kEdit));
            entries.push_back(TableMenuEntry::item(
                m.deactivated ? QStringLiteral("Reactivate") : QStringLiteral("Deactivate\u2026"),
                [this, m] { startToggle(m); }));
            entries.push_back(TableMenuEntry::separatorLine());
            TableMenuEntry remove =
                TableMenuEntry::item(QStringLiteral("Remove\u2026"), [this, m] { startRemove(m); }, glyphs::kDelete);
            remove.destructive = true;
            entries.push_back(remove);
            return entries;
        });
    } else {
        // A staff session reads only: opening a row just selects it.
        table_->setOnOpen([this](const StaffMember &m) { select(m.id); });
    }
}

// Creates a new placeholder only when the reason changes, not on each keystroke.
// emptyForNoMembers_ starts unset, which equals neither true nor false, so the first call always
// installs one.
void StaffPage::setEmptyState(bool noMembers) {
    if (emptyForNoMembers_ == noMembers) return;
    emptyForNoMembers_ = noMembers;
    if (!noMembers) {
        table_->setEmpty(new EmptyState(glyphs::kSearch, QStringLiteral("No staff match"),
                                        QStringLiteral("Try a different search.")));
        return;
    }
    // Stays null in a staff session, whose placeholder then comes without a button.
    QPushButton *add = nullptr;
    if (owner_) {
        add = new QPushButton(glyphIcon(glyphs::kAdd, Qt::white, 16, 4), QStringLiteral("Add staff"));
        add->setObjectName(QStringLiteral("staffEmptyAdd"));
        add->setProperty("role", QStringLiteral("filled"));
        connect(add, &QPushButton::clicked, this, [this] { startEdit(std::nullopt); });
    }
    table_->setEmpty(new EmptyState(glyphs::kBadge, QStringLiteral("No staff yet"),
                                    QStringLiteral("Add your team so they can take orders and clock in."), add));
}

} // namespace corvela::desk
