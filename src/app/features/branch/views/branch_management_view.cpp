/*
 * Lists the branches from the local store as cards and brings the store up to date from the
 * server. rebuild() draws what filteredBranches() returns and reuses the cards whose branch is
 * unchanged, while updateCards() replaces single cards as long as the order holds. Each trigger
 * for a refresh ends in refreshFrom(), where loading_ and rerun_ keep the runs from overlapping.
 * The coroutines take a QPointer to the screen and test it after each wait, since the screen may
 * be closed by then.
 */
#include "features/branch/views/branch_management_view.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "core/data/data_change.h"
#include "core/network/api_error.h"
#include "core/network/connectivity_gate.h"
#include "core/sync/op_log_sync.h"
#include "core/sync/op_log_sync_notifier.h"
#include "features/branch/data/branch_refresh.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/branch/views/branch_cards.h"
#include "features/home/views/custom_search_field.h"
#include "features/staff/views/staff_view_frame.h"
#include "phone_widgets/empty_state_placeholder.h"
#include "phone_widgets/phone_alert_dialog.h"
#include "phone_widgets/phone_api.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_platform.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/pull_to_refresh.h"
#include "phone_widgets/screen_parts.h"
#include "phone_widgets/snack_bar.h"
#include "phone_widgets/sub_app_bar.h"
#include "ui/main_app_colors.h"

#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace corvela {

const QString BranchManagementView::kOffline = QStringLiteral("Offline \u2014 showing saved branches");
const QString BranchManagementView::kServerDown =
    QStringLiteral("Could not update branches. Your saved branches are available.");
const QString BranchManagementView::kTapRetry = QStringLiteral("Could not update branches. Tap retry.");

namespace {

constexpr char16_t kFilterGlyph = 0xEF4F;
constexpr char16_t kActiveFilterGlyph = 0xE86C;
constexpr char16_t kAddBranchGlyph = 0xE729;
// The widest a card may grow; together with kTileGap it is also the step from which columnsFor()
// counts columns.
constexpr int kTileWidth = 360;
constexpr int kTileHeight = 250;
constexpr int kTileGap = 16;


// Turns a failed refresh into the text of the error row. Code 401 keeps the error's own message,
// -1 gives the offline text, and other codes such as 500 give kServerDown; exceptions of other
// types ask for a retry. The pointer must not be null, because rethrowing a null one is undefined.
QString refreshFailure(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError &e) {
        if (e.code() == 401) return e.message();
        if (e.code() == -1) return BranchManagementView::kOffline;
        return BranchManagementView::kServerDown;
    } catch (...) {
        return BranchManagementView::kTapRetry;
    }
}

} // namespace

BranchManagementView::BranchManagementView(QWidget *parent)
    : QWidget(parent), refresher_(std::make_shared<BranchRefresh>(RemoteBranchesService(PhoneApi::makeClient()))),
      gate_(new ConnectivityGate(this)) {
    setObjectName(QStringLiteral("BranchManagementView"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new SubAppBar(QStringLiteral("Branch Management"), this, true));

    ListTools tools(this);
    errorRow_ = new QWidget(tools.panel);
    errorRow_->setObjectName(QStringLiteral("branchRefreshError"));
    auto *errorLine = new QHBoxLayout(errorRow_);
    errorLine->setContentsMargins(0, 0, 0, 0);
    errorText_ = new QLabel(errorRow_);
    errorText_->setObjectName(QStringLiteral("branchRefreshErrorText"));
    errorText_->setFont(phoneFont(12));
    errorText_->setWordWrap(true);
    errorText_->setStyleSheet(QStringLiteral("color: #BA1A1A;"));
    retry_ = new PhoneButton(QStringLiteral("Retry"), PhoneButton::Kind::Text, errorRow_);
    retry_->setObjectName(QStringLiteral("branchRetry"));
    connect(retry_, &QPushButton::clicked, this, [this] {
        fireAndForget(refreshFrom(QPointer<BranchManagementView>(this)), QStringLiteral("Refreshing the branch list"));
    });
    errorLine->addWidget(errorText_, 1);
    errorLine->addWidget(retry_);
    errorRow_->hide();
    tools.column->addWidget(errorRow_);
    search_ = new CustomSearchField(QStringLiteral("Search branches by name or manager..."),
                                    [this](const QString &) { rebuild(); }, tools.panel);
    search_->setObjectName(QStringLiteral("branchSearch"));
    tools.column->addWidget(search_);
    tools.addFilterPills({QStringLiteral("All Branches"), kFilterGlyph, QStringLiteral("branchFilterAll")},
                         {QStringLiteral("Active"), kActiveFilterGlyph, QStringLiteral("branchFilterActive")},
                         [this](bool activeOnly) { setActiveOnly(activeOnly); });
    // The helper ends with the constructor, so the two pills are kept here for rebuild() to check
    // and uncheck.
    all_ = tools.first;
    active_ = tools.second;
    col->addWidget(tools.panel);

    scroll_ = staffScrollArea(this, QStringLiteral("branchScroll"));
    auto *content = new QWidget(scroll_);
    content->setObjectName(QStringLiteral("branchScrollContent"));
    auto *contentCol = new QVBoxLayout(content);
    // The 96 at the bottom lets the last row scroll clear of the floating button, which takes 56 +
    // 24 = 80. The side margins, 16 + 16, are the 32 that columnsFor() subtracts.
    contentCol->setContentsMargins(16, 8, 16, 96);
    contentCol->setSpacing(0);
    noBranches_ = new EmptyStatePlaceholder(phoneGlyphs::kStore, QStringLiteral("No branches yet"),
                                            QStringLiteral("Add a branch to get started."), content);
    noBranches_->setObjectName(QStringLiteral("branchNoneYet"));
    noMatches_ = new EmptyStatePlaceholder(phoneGlyphs::kStore, QStringLiteral("No branches found"),
                                           QStringLiteral("Try a different search or filter."), content);
    noMatches_->setObjectName(QStringLiteral("branchNoMatches"));
    gridPage_ = new QWidget(content);
    grid_ = new QGridLayout(gridPage_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(kTileGap);
    contentCol->addWidget(noBranches_);
    contentCol->addWidget(noMatches_);
    contentCol->addWidget(gridPage_);
    contentCol->addStretch(1);
    scroll_->setWidget(content);
    col->addWidget(scroll_, 1);
    pull_ = new PullToRefresh(scroll_, [this] { return refreshFrom(QPointer<BranchManagementView>(this)); });

    // This button floats over the list and is in no layout, so placeAddButton() has to position it
    // at each resize.
    add_ = new PhoneButton(QString(), PhoneButton::Kind::Floating, this);
    add_->setObjectName(QStringLiteral("branchAddButton"));
    add_->setGlyph(kAddBranchGlyph);
    add_->setToolTip(QStringLiteral("Add branch"));
    add_->setFixedSize(56, 56);
    connect(add_, &QPushButton::clicked, this, [this] { push(RouteRequests::branchAdd()); });

    connect(AppData::notifier(), &AppDataNotifier::changed, this, [this](const DataChange &change) {
        // Only a change that names its branches can be handled card by card; the other kinds
        // redraw the whole grid.
        if (change.branches.all || change.other) rebuild();
        else if (!change.branches.keys.isEmpty()) updateCards(change.branches.keys);
    });
    connect(OpLogSync::notifier(), &OpLogSyncNotifier::completedRevisionChanged, this, [this] { onSynced(); });
    connect(&PhonePlatform::instance(), &PhonePlatform::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        // Only becoming active starts a refresh; leaving the foreground does not.
        if (s == Qt::ApplicationActive) onSynced();
    });
    gate_->watchOnline(this, [this](bool online) {
        if (online) onSynced();
    });
    // Saved branches are drawn before the server is asked, so the list does not wait for the
    // network.
    rebuild();
    fireAndForget(refreshFrom(QPointer<BranchManagementView>(this)), QStringLiteral("Refreshing the branch list"));
}

// search_ is declared as a plain QWidget; the cast holds because the constructor puts a
// CustomSearchField there.
QLineEdit *BranchManagementView::searchField() const { return static_cast<CustomSearchField *>(search_)->edit(); }

// Reads the store afresh on each call. The query is trimmed and compared without regard to case,
// and it matches anywhere in the name, the manager or the address. The active filter drops each
// branch with another status, the main one included.
QList<Branch> BranchManagementView::filteredBranches() const {
    const QString query = searchField()->text().trimmed().toLower();
    QList<Branch> out;
    for (const Branch &b : AppData::branches().branches()) {
        if (activeOnly_ && b.status != BranchStatus::active) continue;
        if (!query.isEmpty() && !b.name.toLower().contains(query) && !b.manager.toLower().contains(query) &&
            !b.address.toLower().contains(query))
            continue;
        out.push_back(b);
    }
    // By code units, so "Zeta" comes before "alpha".
    std::stable_sort(out.begin(), out.end(), [](const Branch &a, const Branch &b) {
        // The main branch leads whatever its name is. Branches with equal names keep their stored
        // order because the sort is stable.
        if (a.isMain() != b.isMain()) return a.isMain();
        return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
    });
    return out;
}

QString BranchManagementView::bodyState() const {
    // Visibility is asked relative to the scroll content, so the answer is right even while the
    // screen itself is not shown.
    return gridPage_->isVisibleTo(scroll_->widget()) ? QStringLiteral("grid") : QStringLiteral("empty");
}

void BranchManagementView::setActiveOnly(bool on) {
    activeOnly_ = on;
    rebuild();
}

// Rounds up, so that cards shrink below kTileWidth rather than leave a wide gap. A width of 400
// leaves 368, and 368 / 376 gives 1 column; 412 leaves 380 and gives 2; 1000 leaves 968 and gives
// 3. The result is at least 1, which rebuild() needs because it divides by it.
int BranchManagementView::columnsFor(int width) const {
    const int room = std::max(1, width - 32);
    return std::max(1, int(std::ceil(double(room) / (kTileWidth + kTileGap))));
}

// The row follows error_ alone. refreshFrom() clears error_ before it calls this, so an old
// message disappears as soon as a new attempt starts.
void BranchManagementView::showRefreshState() {
    errorText_->setText(error_.value_or(QString()));
    errorRow_->setVisible(error_.has_value());
    retry_->setEnabled(!loading_);
}

void BranchManagementView::rebuild() {
    all_->setChecked(!activeOnly_);
    active_->setChecked(activeOnly_);
    showRefreshState();
    const QList<Branch> branches = filteredBranches();
    // Asks the unfiltered store, to tell a shop without branches from a search or filter that
    // matches none.
    const bool none = AppData::branches().branches().isEmpty();
    noBranches_->setVisible(branches.isEmpty() && none);
    noMatches_->setVisible(branches.isEmpty() && !none);
    gridPage_->setVisible(!branches.isEmpty());

    // A card stays while its branch is unchanged; the others are made again and the
    // gone ones dropped. The scroll position stays.
    const int scrolled = scroll_->verticalScrollBar()->value();
    while (QLayoutItem *item = grid_->takeAt(0)) delete item;
    // Emptying the grid deletes only the layout items; the cards remain children of gridPage_ and
    // can be placed again. If a, b, c were shown and the list is now a, a changed b, and d, only a
    // is kept: the old b and c are dropped, and b and d are made below.
    QHash<QString, std::pair<Branch, QWidget *>> kept;
    for (const Branch &b : branches) {
        const auto old = cards_.constFind(b.id);
        if (old != cards_.cend() && old->first == b) kept.insert(b.id, *old);
    }
    for (auto it = cards_.cbegin(); it != cards_.cend(); ++it) {
        if (kept.contains(it.key())) continue;
        it->second->hide();
        it->second->deleteLater();
    }
    cards_ = kept;
    shownIds_.clear();
    for (const Branch &b : branches) shownIds_ << b.id;
    // cards_ is empty by now. columns_ keeps its old value, which does no harm because
    // resizeEvent() ignores a hidden grid and the next filled rebuild sets it.
    if (branches.isEmpty()) {
        if (newCard_) newCard_->hide();
        return;
    }
    columns_ = columnsFor(width());
    QList<QWidget *> items;
    for (const Branch &b : branches) {
        if (const auto card = cards_.constFind(b.id); card != cards_.cend()) {
            items << card->second;
            continue;
        }
        QWidget *card = makeCard(b);
        cards_.insert(b.id, {b, card});
        items << card;
    }
    // Made once and kept outside cards_, so the clean-up above never drops it; it is placed after
    // the last branch.
    if (!newCard_) newCard_ = new NewBranchCard([this] { push(RouteRequests::branchAdd()); }, gridPage_);
    items << newCard_;
    for (int i = 0; i < items.size(); ++i) {
        items[i]->setFixedHeight(kTileHeight);
        items[i]->setMaximumWidth(kTileWidth);
        // Fills row by row: with 3 columns and 4 branches, the new-branch card is item 4 and lands
        // in row 1, column 1.
        grid_->addWidget(items[i], i / columns_, i % columns_);
        items[i]->show();
    }
    // Columns left over from a wider layout keep their stretch in the grid, so they are reset to
    // 0; going from 3 columns to 2 clears column 2.
    for (int c = 0; c < std::max(columns_, grid_->columnCount()); ++c) grid_->setColumnStretch(c, c < columns_ ? 1 : 0);
    scroll_->widget()->adjustSize();
    // Restored after the content has its new height. The scroll bar limits the value to its range,
    // so a list that became shorter ends at its bottom.
    scroll_->verticalScrollBar()->setValue(scrolled);
}

// Both callbacks hold a copy of the branch as it was when the card was made. A card must therefore
// be replaced when its branch changes, or it would open and delete with old data.
QWidget *BranchManagementView::makeCard(const Branch &branch) {
    return new BranchCard(
        branch, [this, branch] { push(RouteRequests::branchDetail(branch)); },
        [this, branch] {
            fireAndForget(confirmDelete(QPointer<BranchManagementView>(this), branch), QStringLiteral("Deleting a branch"));
        },
        gridPage_);
}

void BranchManagementView::updateCards(const QList<QString> &changedIds) {
    const QList<Branch> branches = filteredBranches();
    bool same = branches.size() == shownIds_.size();
    // A changed branch may have moved, or entered or left the filter. If main, a, b were shown and
    // b now sorts before a, the ids differ at index 1 and the whole grid is rebuilt.
    for (qsizetype i = 0; same && i < branches.size(); ++i) same = branches[i].id == shownIds_[i];
    if (!same) {
        rebuild();
        return;
    }
    for (const Branch &b : branches) {
        if (!changedIds.contains(b.id)) continue;
        const auto old = cards_.find(b.id);
        // A named branch whose record is equal to the one shown keeps its card.
        if (old == cards_.end() || old->first == b) continue;
        QWidget *card = makeCard(b);
        card->setFixedHeight(kTileHeight);
        card->setMaximumWidth(kTileWidth);
        // The new card takes over the old one's grid cell; the returned layout item belongs to the
        // caller and is deleted.
        delete grid_->replaceWidget(old->second, card);
        // The old card is reached through the map entry, so it must be retired before the entry is
        // overwritten.
        old->second->hide();
        old->second->deleteLater();
        *old = {b, card};
        card->show();
    }
}

// Shared by replayed operations, the return to the foreground and the return of the connection.
// Several of these close together cost little, since refreshFrom() folds them into one further
// run.
void BranchManagementView::onSynced() {
    fireAndForget(refreshFrom(QPointer<BranchManagementView>(this)), QStringLiteral("Refreshing the branch list"));
}

QCoro::Task<void> BranchManagementView::refreshFromServer() {
    return refreshFrom(QPointer<BranchManagementView>(this));
}

QCoro::Task<void> BranchManagementView::refreshFrom(QPointer<BranchManagementView> self) {
    if (!self) co_return;
    // A flag and not a counter: three calls during one run set rerun_ three times but lead to a
    // single follow-up. Those callers return at once, without waiting for it.
    if (self->loading_) {
        self->rerun_ = true;
        co_return;
    }
    self->loading_ = true;
    self->error_.reset();
    ++self->started_;
    self->showRefreshState();
    // The refresher outlives this screen if it closes while the server answers.
    std::shared_ptr<BranchRefresh> refresher = self->refresher_;
    // The exception is carried out of the handler because error_ belongs to the screen, which must
    // first be shown to exist.
    std::exception_ptr failure;
    bool applied = true;
    try {
        auto refreshing = refresher->refresh();
        applied = co_await refreshing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    // A failure waits for the user or the next trigger, whereas a refresh that ended without being
    // applied asks for another run.
    if (failure) self->error_ = refreshFailure(failure);
    else if (!applied) self->rerun_ = true;
    // Cleared before rebuild(), which enables the retry button from it, and before the follow-up,
    // which would otherwise stop at the check above and only set rerun_ again.
    self->loading_ = false;
    self->rebuild();
    if (self->rerun_) {
        // Reset first, so that calls arriving during the follow-up can queue one of their own. The
        // follow-up is detached, and this task ends without waiting for it.
        self->rerun_ = false;
        fireAndForget(refreshFrom(self), QStringLiteral("Refreshing the branch list"));
    }
}

void BranchManagementView::push(const RouteRequest &request) {
    fireAndForget(pushWithRefresh(QPointer<BranchManagementView>(this), request),
                  QStringLiteral("Opening a branch screen"));
}

// The request is taken by value because the coroutine outlives the temporary that push() receives.
QCoro::Task<void> BranchManagementView::pushWithRefresh(QPointer<BranchManagementView> self, RouteRequest request) {
    PhoneNavigator *nav = self ? PhoneNavigator::of(self) : nullptr;
    if (!nav) co_return;
    auto pushing = nav->push(std::move(request));
    co_await pushing;
    if (!self) co_return;
    // Local changes made on the opened screen show at once, before the server is asked.
    self->rebuild();
    auto refreshing = refreshFrom(self);
    co_await refreshing;
}

QCoro::Task<void> BranchManagementView::confirmDelete(QPointer<BranchManagementView> self, Branch branch) {
    // The main branch is refused here as well, whatever the card offered.
    if (!self || branch.isMain()) co_return;
    auto asking = PhoneAlertDialog::ask(self, QStringLiteral("Delete this branch?"),
                                        QStringLiteral("Remove ") + branch.name + QStringLiteral(" from your shop?"),
                                        QStringLiteral("Delete"), true);
    const bool yes = co_await asking;
    // Checked again after the dialog: the user may have declined, or the screen may have closed
    // while it was open.
    if (!yes || !self) co_return;
    // The removal is made in the local store first; the flush below then writes it.
    AppData::branches().remove(branch.id);
    QString failure;
    try {
        // The facade's flush puts the stored list back when the write failed.
        auto flushing = AppData::flush();
        co_await flushing;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!self) co_return;
    // Redraws after success and failure alike, so that a branch put back after a failed write gets
    // its card again.
    self->rebuild();
    SnackBar::show(self, failure.isEmpty() ? QStringLiteral("Branch deleted") : failure);
}

// Keeps the button 20 from the right edge and 24 from the bottom: in a view of 400 by 800 its
// corner goes to x = 400 - 56 - 20 = 324 and y = 800 - 56 - 24 = 720. Raising it keeps it above
// the list.
void BranchManagementView::placeAddButton() {
    add_->move(width() - add_->width() - 20, height() - add_->height() - 24);
    add_->raise();
}

void BranchManagementView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeAddButton();
    // The cards are laid out again only when the number of columns changes; between those widths
    // the grid stretches by itself. isHidden() is true only for a grid that was itself hidden, so
    // the test also works before the screen is shown.
    if (columnsFor(width()) != columns_ && !gridPage_->isHidden()) rebuild();
}

} // namespace corvela
