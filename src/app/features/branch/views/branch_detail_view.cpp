/*
 * Shows one branch and keeps it in step with the local data. The constructor builds the fixed
 * widgets, and rebuild() then fills them from a fresh lookup of the branch. Later data changes
 * arrive through the AppData notifier and lead to a full rebuild or to an update of the staff
 * tiles alone. Approval and editing run as coroutines that hold the screen through a QPointer,
 * because it may close while they wait. The lists staffTiles_, tileMembers_ and staffIds_ describe
 * the same rows and have to change together.
 */
#include "features/branch/views/branch_detail_view.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "core/data/data_change.h"
#include "core/data/perms.h"
#include "core/formatters/formatters.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/branch/views/add_branch_view.h"
#include "features/branch/views/branch_detail_parts.h"
#include "features/staff/data/drift_staff_repository.h"
#include "features/staff/views/staff_view_frame.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/snack_bar.h"
#include "phone_widgets/sub_app_bar.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvela {

namespace {

constexpr char16_t kCheckCircleGlyph = 0xE86C;
constexpr char16_t kReceiptGlyph = 0xE8B0;
constexpr char16_t kMoneyGlyph = 0xE227;
constexpr char16_t kSpeedGlyph = 0xE9E4;
// Width of the metric box from which the four cards share one row: at 460, three gaps of 12 leave
// (460 - 36) / 4 = 106 for each card.
constexpr int kOneRow = 460;
constexpr int kGap = 12;

} // namespace

BranchDetailView::BranchDetailView(Branch branch, QWidget *parent) : QWidget(parent), passed_(std::move(branch)) {
    setObjectName(QStringLiteral("BranchDetailView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new SubAppBar(QStringLiteral("Branch Detail"), this, true));
    auto *scroll = staffScrollArea(this, QStringLiteral("branchDetailScroll"));
    outer->addWidget(scroll, 1);
    const CentredColumn frame = centredColumn(720, {16, 16, 16, 32}, 16);
    QWidget *column = frame.column;
    QVBoxLayout *col = frame.layout;
    scroll->setWidget(frame.content);

    // Anyone may open the edit form and the approval; the form and the approval refuse
    // a change that is not the owner's.
    summary_ = new BranchSummaryCard(
        [this] { fireAndForget(edit(QPointer<BranchDetailView>(this)), QStringLiteral("Editing a branch")); }, column);
    col->addWidget(summary_);
    approve_ = new PhoneButton(glyph(kCheckCircleGlyph) + QStringLiteral("  Approve Branch"), PhoneButton::Kind::Filled,
                               column);
    approve_->setObjectName(QStringLiteral("branchApprove"));
    approve_->setMinimumHeight(48);
    // The QPointer is made at the click and passed by value, so the coroutine can still tell
    // whether the screen exists after it has waited.
    connect(approve_, &QPushButton::clicked, this,
            [this] { fireAndForget(approve(QPointer<BranchDetailView>(this)), QStringLiteral("Approving a branch")); });
    col->addWidget(approve_);

    metricBox_ = new QWidget(column);
    // The width of this box, not of the whole screen, decides how the cards are arranged, so its
    // own resize events are watched.
    metricBox_->installEventFilter(this);
    metricGrid_ = new QGridLayout(metricBox_);
    metricGrid_->setContentsMargins(0, 0, 0, 0);
    metricGrid_->setSpacing(kGap);
    // The order here fixes the indexes that rebuild() writes to: open orders go to metrics_[0] and
    // utilization to metrics_[3]. Moving an entry here alone would put a number under the wrong
    // label.
    const std::pair<const char *, char16_t> figures[] = {{"Open Orders", kReceiptGlyph},
                                                         {"Staff Count", phoneGlyphs::kPeople},
                                                         {"Revenue Today", kMoneyGlyph},
                                                         {"Capacity Utilized", kSpeedGlyph}};
    for (const auto &[label, icon] : figures) metrics_ << new BranchMetricCard(QString::fromUtf8(label), icon, metricBox_);
    col->addWidget(metricBox_);

    auto *heading = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Staff at Branch"), column);
    title->setFont(phoneFont(24, 600));
    heading->addWidget(title, 1);
    // The staff screens are shown only to those who may see staff; the staff list
    // itself does not ask.
    if (Perms::seesStaff()) {
        // The permission is asked once, while the screen is built; manage_ stays null for the life
        // of the screen when it is refused.
        manage_ = new PhoneButton(QStringLiteral("Manage"), PhoneButton::Kind::Text, column);
        manage_->setObjectName(QStringLiteral("branchManageStaff"));
        connect(manage_, &QPushButton::clicked, this, [this] {
            // The navigator is looked up at the click; without one the click does nothing.
            if (auto *nav = PhoneNavigator::of(this)) nav->open(RouteRequests::staffManagement());
        });
        heading->addWidget(manage_);
    }
    col->addLayout(heading);
    staffList_ = new QVBoxLayout;
    staffList_->setSpacing(10);
    col->addLayout(staffList_);
    auto *none = new QFrame(column);
    none->setObjectName(QStringLiteral("branchNoStaff"));
    // The id selector keeps the border and background on the frame; a bare rule would also reach
    // the labels inside it.
    none->setStyleSheet(QStringLiteral("#branchNoStaff { background: white; border: 1px solid #E6E0D6; border-radius: 16px; }"));
    auto *noneRow = new QVBoxLayout(none);
    noneRow->setContentsMargins(16, 20, 16, 20);
    auto *people = new QLabel(glyph(phoneGlyphs::kPeople), none);
    people->setFont(phoneIconFont(28));
    people->setAlignment(Qt::AlignCenter);
    people->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    auto *noneText = new QLabel(QStringLiteral("No staff assigned yet"), none);
    noneText->setAlignment(Qt::AlignCenter);
    noneText->setFont(phoneFont(14));
    noneRow->addWidget(people);
    noneRow->addWidget(noneText);
    // Besides being the empty notice, this widget gives showTile() its parent: new tiles are made
    // under noStaff_->parentWidget(), which is the column.
    noStaff_ = none;
    col->addWidget(noStaff_);
    col->addStretch(1);

    // Orders do not show here: only branches, staff and the session redraw it.
    connect(AppData::notifier(), &AppDataNotifier::changed, this, [this](const DataChange &change) {
        // A change to this branch is tested first because rebuild() also redraws the staff, which
        // covers a change that names both. Changes that name only other branches fall through and
        // redraw nothing unless staff changed too.
        if (change.other || change.branches.all || change.branches.keys.contains(passed_.id)) rebuild();
        else if (change.staff.all) showStaff(shownBranch().name, nullptr);
        else if (!change.staff.keys.isEmpty()) showStaff(shownBranch().name, &change.staff.keys);
    });
    // The cards have no grid cell until this first placement, which placed_ being false forces
    // whatever the width is.
    placeMetrics();
    rebuild();
}

// Looks the branch up by id on each call, so a rename or edit made elsewhere is picked up. The
// passed copy serves when the store has no such id, so a result does not prove that the branch is
// stored.
Branch BranchDetailView::shownBranch() const {
    if (std::optional<Branch> stored = AppData::branches().byId(passed_.id)) return *stored;
    return passed_;
}

// Staff are tied to a branch by its name, not its id: after a rename, a member whose workLocation
// still holds the old name is no longer listed, and two branches of the same name list the same
// people.
QList<StaffMember> BranchDetailView::staffAt(const QString &branchName) {
    QList<StaffMember> out;
    for (const StaffMember &m : AppData::staff().members())
        if (m.workLocation == branchName) out << m;
    return out;
}

QStringList BranchDetailView::staffShown() const { return staffIds_; }

void BranchDetailView::rebuild() {
    const Branch branch = shownBranch();
    summary_->setBranch(branch);
    approve_->setVisible(branch.status == BranchStatus::pending);
    metrics_[0]->setValue(QString::number(branch.openOrders));
    // This figure comes from the branch record and not from the tiles below, so the two can
    // differ.
    metrics_[1]->setValue(QString::number(branch.staffCount));
    metrics_[2]->setValue(formatAmount(branch.revenueToday));
    // A missing utilization reads "0%", the same as a real zero.
    metrics_[3]->setValue(QString::number(branch.utilization.value_or(0)) + QStringLiteral("%"));

    // Null means that no changed members are named, so each tile is compared with its member.
    showStaff(branch.name, nullptr);
}

// Puts a tile at row i: an existing row is replaced, and i equal to the number of tiles appends
// one. Callers go through the rows in ascending order, so i never skips past the end, and
// staffTiles_ and tileMembers_ stay parallel.
void BranchDetailView::showTile(qsizetype i, const StaffMember &member) {
    auto *tile = new BranchStaffTile(member, noStaff_->parentWidget());
    if (i < staffTiles_.size()) {
        // replaceWidget() hands back the old layout item, which the caller must delete. The old
        // tile itself survives that, so it is hidden at once and freed later from the event loop.
        delete staffList_->replaceWidget(staffTiles_[i], tile);
        staffTiles_[i]->hide();
        staffTiles_[i]->deleteLater();
        staffTiles_[i] = tile;
        tileMembers_[i] = member;
    } else {
        staffList_->addWidget(tile);
        staffTiles_ << tile;
        tileMembers_ << member;
    }
    tile->show();
}

void BranchDetailView::showStaff(const QString &branchName, const QList<QString> *named) {
    const QList<StaffMember> staff = staffAt(branchName);
    QStringList ids;
    for (const StaffMember &m : staff) ids << m.id;
    // Equal id lists mean that row i holds the same member before and after, so the indexes can be
    // trusted. With rows a, b, c and only b named, at most row 1 is remade; a named member of
    // another branch changes nothing.
    if (named && ids == staffIds_) {
        for (qsizetype i = 0; i < staff.size(); ++i)
            if (named->contains(staff[i].id) && !(tileMembers_[i] == staff[i])) showTile(i, staff[i]);
        return;
    }
    noStaff_->setVisible(staff.isEmpty());
    // A tile stays while its member is unchanged; the others are made again in place.
    for (qsizetype i = 0; i < staff.size(); ++i)
        if (i >= staffTiles_.size() || !(tileMembers_[i] == staff[i])) showTile(i, staff[i]);
    // Rows are matched by position, and the surplus is cut from the end. When a, b, c becomes a,
    // c, row 0 stays, row 1 is remade for c, and the old third row goes here.
    while (staffTiles_.size() > staff.size()) {
        QWidget *tile = staffTiles_.takeLast();
        tile->hide();
        tile->deleteLater();
        tileMembers_.removeLast();
    }
    staffIds_ = ids;
}

void BranchDetailView::placeMetrics() {
    const bool oneRow = metricBox_->width() >= kOneRow;
    // Resize events come often, so the grid is touched only at the first placement or when the
    // width crosses kOneRow.
    if (placed_ && oneRow == oneRow_) return;
    placed_ = true;
    oneRow_ = oneRow;
    for (BranchMetricCard *card : metrics_) metricGrid_->removeWidget(card);
    // In the narrow form the cards fill two columns row by row: card 3 goes to row 3 / 2 = 1,
    // column 3 % 2 = 1.
    for (int i = 0; i < metrics_.size(); ++i) {
        if (oneRow) metricGrid_->addWidget(metrics_[i], 0, i);
        else metricGrid_->addWidget(metrics_[i], i / 2, i % 2);
    }
    // The grid remembers a column's stretch even when the column is empty, so columns 2 and 3 are
    // set back to 0 in the narrow form; otherwise they would keep taking a share of the width.
    for (int c = 0; c < 4; ++c) metricGrid_->setColumnStretch(c, oneRow || c < 2 ? 1 : 0);
}

bool BranchDetailView::eventFilter(QObject *watched, QEvent *event) {
    // The event is only observed: it is passed on below, so the box still handles its own resize.
    if (watched == metricBox_ && event->type() == QEvent::Resize) placeMetrics();
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<void> BranchDetailView::approve(QPointer<BranchDetailView> self) {
    if (!self || self->approving_) co_return;
    const Branch shown = self->shownBranch();
    // A notice opens this screen for anyone; only the owner may approve.
    if (!AppData::isOwner()) {
        SnackBar::show(self, AddBranchView::kOwnerOnly);
        co_return;
    }
    // shownBranch() may have returned the passed copy, so the store itself is asked before
    // anything is changed.
    if (!AppData::branches().byId(shown.id)) {
        SnackBar::show(self, shown.name + QStringLiteral(" is not among the branches saved on this device. "
                                                         "Nothing was approved."));
        co_return;
    }
    Branch approved = shown;
    approved.status = BranchStatus::active;
    AppData::branches().update(approved);
    // Until the flush ends, a further click returns at the check at the top.
    self->approving_ = true;
    self->approve_->setBusy(true);
    bool stored = true;
    try {
        auto flushing = AppData::flush();
        co_await flushing;
    } catch (...) {
        // The facade reloaded the lists: the branch shows its stored status.
        stored = false;
    }
    // The screen may have closed during the flush; no member may be touched before this check.
    if (!self) co_return;
    self->approving_ = false;
    self->approve_->setBusy(false);
    self->rebuild();
    if (stored) SnackBar::show(self, shown.name + QStringLiteral(" approved"));
}

// Opens the form with the branch as it stands at the click, waits for the pushed screen to end,
// then redraws if this screen still exists. It does nothing without a navigator.
QCoro::Task<void> BranchDetailView::edit(QPointer<BranchDetailView> self) {
    PhoneNavigator *nav = self ? PhoneNavigator::of(self) : nullptr;
    if (!nav) co_return;
    auto pushing = nav->push(RouteRequests::branchAdd(self->shownBranch()));
    co_await pushing;
    if (self) self->rebuild();
}

} // namespace corvela
