/*
 * Shows the staff repository as a searchable grid and merges the server's list into that
 * repository. Typing, the filter pills, a change in the number of columns, the end of a pushed
 * route and the server merge all lead to rebuild(), which filters the members, picks one of three
 * bodies and makes the cards anew. The coroutines are static and hold a QPointer, so they can tell
 * that the view has gone before they touch it again. The constructor has to make the search box,
 * pills and bodies before its first rebuild(), which uses them.
 */
#include "features/staff/views/staff_management_view.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/network/api_error.h"
#include "features/home/views/custom_search_field.h"
#include "features/staff/data/drift_staff_repository.h"
#include "features/staff/data/remote_staff_service.h"
#include "features/staff/models/shift_rules.h"
#include "features/staff/views/staff_cards.h"
#include "phone_widgets/phone_api.h"
#include "features/staff/views/staff_view_frame.h"
#include "phone_widgets/empty_state_placeholder.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/screen_parts.h"
#include "phone_widgets/sub_app_bar.h"
#include "ui/skeletons.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <exception>

namespace corvela {

namespace {

constexpr char16_t kSearchGlyph = 0xE8B6;
constexpr char16_t kFilterGlyph = 0xE152;
constexpr char16_t kBoltGlyph = 0xEA0B;
constexpr char16_t kPersonAddGlyph = 0xE7FE;

} // namespace

StaffManagementView::StaffManagementView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("StaffManagementView"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new SubAppBar(QStringLiteral("Staff Management"), this, true));

    ListTools tools(this);
    // The same search box as the order and branch lists.
    auto *searchBox = new CustomSearchField(QStringLiteral("Search staff by name or role..."),
                                            [this](const QString &) { rebuild(); }, tools.panel);
    search_ = searchBox->edit();
    search_->setObjectName(QStringLiteral("staffSearch"));
    tools.column->addWidget(searchBox);
    tools.addFilterPills({QStringLiteral("All Roles"), kFilterGlyph, QStringLiteral("staffFilterAll")},
                         {QStringLiteral("On Shift"), kBoltGlyph, QStringLiteral("staffFilterOnShift")},
                         [this](bool onShift) { setOnShift(onShift); });
    allRoles_ = tools.first;
    onShift_ = tools.second;
    col->addWidget(tools.panel);

    scroll_ = staffScrollArea(this, QStringLiteral("staffScroll"));
    auto *content = new QWidget(scroll_);
    content->setObjectName(QStringLiteral("staffScrollContent"));
    auto *contentCol = new QVBoxLayout(content);
    // The 96 px at the bottom let the last card scroll clear of the floating button, which takes
    // up 56 + 24 = 80 px there.
    contentCol->setContentsMargins(16, 8, 16, 96);
    contentCol->setSpacing(0);
    loading_ = new SkeletonList(6, true, {}, true, content);
    empty_ = new EmptyStatePlaceholder(phoneGlyphs::kPeople, QStringLiteral("No staff found"),
                                       QStringLiteral("Try a different search or filter to find what you're looking for."),
                                       content);
    gridPage_ = new QWidget(content);
    grid_ = new QGridLayout(gridPage_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(12);
    contentCol->addWidget(loading_);
    contentCol->addWidget(empty_);
    contentCol->addWidget(gridPage_);
    contentCol->addStretch(1);
    scroll_->setWidget(content);
    col->addWidget(scroll_, 1);

    // add_ stays null for anyone but an owner, and placeAddButton() relies on that. The button is
    // in no layout, so it can float over the scroll area.
    if (AppData::isOwner()) {
        add_ = new PhoneButton(QString(), PhoneButton::Kind::Floating, this);
        add_->setObjectName(QStringLiteral("staffAddButton"));
        add_->setGlyph(kPersonAddGlyph);
        add_->setToolTip(QStringLiteral("Add staff"));
        add_->setFixedSize(56, 56);
        connect(add_, &QPushButton::clicked, this, [this] { push(RouteRequests::staffAdd()); });
    }
    // Stored members show at once. With an empty repository this call also fixes firstLoad_ to
    // true before the refresh can add anyone.
    rebuild();
    fireAndForget(refreshFrom(QPointer<StaffManagementView>(this)), QStringLiteral("Refreshing the staff list"));
}

// The first call decides and the answer is kept until refreshFrom() sets it to false. Deactivated
// members count here though filteredMembers() drops them, so a shop with only such members gets
// the empty notice, not the skeleton.
bool StaffManagementView::firstLoad() const {
    if (!firstLoad_) firstLoad_ = AppData::staff().members().isEmpty();
    return *firstLoad_;
}

// The query may match the name or the role label, whatever the case: " ALI " is cut to "ali" and
// finds "Alina". The on-shift set is worked out only when that filter is on.
QList<StaffMember> StaffManagementView::filteredMembers() const {
    const QString query = search_->text().trimmed().toLower();
    const QList<StaffMember> &members = AppData::staff().members();
    const QSet<QString> onShift = onShiftOnly_ ? onShiftNow(members, AppData::staff().attendance()) : QSet<QString>();
    QList<StaffMember> out;
    for (const StaffMember &m : members) {
        if (m.deactivated) continue;
        if (onShiftOnly_ && !onShift.contains(m.id)) continue;
        if (!query.isEmpty() && !m.name.toLower().contains(query) && !staffRoleLabel(m.role).toLower().contains(query))
            continue;
        out.push_back(m);
    }
    return out;
}

QString StaffManagementView::bodyState() const {
    // isVisibleTo() asks whether the body would show if the content widget did, so the answer
    // holds even before the window is on screen.
    if (loading_->isVisibleTo(scroll_->widget())) return QStringLiteral("loading");
    if (empty_->isVisibleTo(scroll_->widget())) return QStringLiteral("empty");
    return QStringLiteral("grid");
}

void StaffManagementView::setOnShift(bool on) {
    onShiftOnly_ = on;
    rebuild();
}

void StaffManagementView::rebuild() {
    allRoles_->setChecked(!onShiftOnly_);
    onShift_->setChecked(onShiftOnly_);
    const QList<StaffMember> members = filteredMembers();
    const bool loading = members.isEmpty() && firstLoad();
    loading_->setVisible(loading);
    empty_->setVisible(members.isEmpty() && !loading);
    gridPage_->setVisible(!members.isEmpty());

    // The cards are made again from the repository; the scroll position stays.
    const int scrolled = scroll_->verticalScrollBar()->value();
    // takeAt() gives up the layout item but not its widget, so each is disposed of separately.
    // deleteLater() keeps a card alive until control is back in the event loop, in case its own
    // mouse handler led here; hide() takes it off the screen meanwhile.
    while (QLayoutItem *item = grid_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // columns_ keeps its old value on this path; the next rebuild with members works it out again.
    if (members.isEmpty()) return;
    columns_ = width() >= 560 ? 2 : 1;
    const QSet<QString> onShift = onShiftNow(members, AppData::staff().attendance());
    QList<QWidget *> items;
    for (const StaffMember &m : members) {
        const StaffMember member = m;
        // The callback outlives the local list, so it holds its own copy of the member.
        items << new StaffCard(
            member, shownStaffStatus(member, onShift), [this, member] { push(RouteRequests::staffProfile(member)); },
            [this] {
                if (auto *nav = PhoneNavigator::of(this)) nav->open(RouteRequests::staffAttendance());
            },
            gridPage_);
    }
    // An owner whose search finds nobody doesn't get this card, because of the return above.
    if (AppData::isOwner()) items << new HireStaffCard([this] { push(RouteRequests::staffAdd()); }, gridPage_);
    // Fills row by row: with two columns, item 3 goes to row 1, column 1.
    for (int i = 0; i < items.size(); ++i) {
        grid_->addWidget(items[i], i / columns_, i % columns_);
        items[i]->show();
    }
    // Both columns are set each time; after a change from two to one, column 1 would otherwise
    // keep its stretch and half the width.
    for (int c = 0; c < 2; ++c) grid_->setColumnStretch(c, c < columns_ ? 1 : 0);
    // The content must take its new height first, since a scroll bar clamps its value to its
    // current range.
    scroll_->widget()->adjustSize();
    scroll_->verticalScrollBar()->setValue(scrolled);
}

void StaffManagementView::push(const RouteRequest &request) {
    fireAndForget(pushWithRefresh(QPointer<StaffManagementView>(this), request), QStringLiteral("Opening a staff screen"));
}

// The request is taken by value because the coroutine can outlive the reference that push() was
// given. The rebuild afterwards picks up what the opened screen changed in the repository.
QCoro::Task<void> StaffManagementView::pushWithRefresh(QPointer<StaffManagementView> self, RouteRequest request) {
    PhoneNavigator *nav = self ? PhoneNavigator::of(self) : nullptr;
    if (!nav) co_return;
    auto pushing = nav->push(std::move(request));
    co_await pushing;
    if (self) self->rebuild();
}

QCoro::Task<void> StaffManagementView::refreshFromServer() { return refreshFrom(QPointer<StaffManagementView>(this)); }

QCoro::Task<void> StaffManagementView::refreshFrom(QPointer<StaffManagementView> self) {
    // Taken before the first wait, so a switch of account during the fetch makes isCurrent() false
    // and nothing is written.
    const AppData::Generation started = AppData::generation();
    std::exception_ptr failure;
    try {
        auto fetching = RemoteStaffService(PhoneApi::makeClient()).list();
        const QList<StaffMember> members = co_await fetching;
        // An answer that finds the view closed is dropped whole. Once merging has begun, the loop
        // goes on without the view and stops early only if the generation changes or something
        // throws.
        if (self && AppData::isCurrent(started)) {
            for (const StaffMember &member : members) {
                auto asking = AppData::canApplyRemote(QStringLiteral("staff"), member.id);
                const bool apply = co_await asking;
                // Another account bound meanwhile: its database must not get this shop's staff.
                if (!AppData::isCurrent(started)) break;
                if (!apply) continue;
                StaffWriteOptions quiet;
                quiet.enqueueSync = false;
                if (AppData::staff().byId(member.id)) AppData::staff().update(member, quiet);
                else AppData::staff().add(member, quiet);
            }
            if (self) self->rebuild();
        }
    } catch (const ApiError &) {
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached after success and failure alike; without it an empty shop or a failed first fetch
    // would keep the skeleton up. An ApiError ends here quietly, while any other exception is
    // rethrown only after the view has settled.
    if (self && self->firstLoad()) {
        self->firstLoad_ = false;
        self->rebuild();
    }
    if (failure) std::rethrow_exception(failure);
}

void StaffManagementView::placeAddButton() {
    if (!add_) return;
    // In a 400 by 800 view the button lands at 324, 720. raise() keeps it above the scroll area.
    add_->move(width() - add_->width() - 20, height() - add_->height() - 24);
    add_->raise();
}

void StaffManagementView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeAddButton();
    // This limit must equal the one in rebuild(), or widths between the two would rebuild the grid
    // on every resize.
    const int columns = width() >= 560 ? 2 : 1;
    if (columns != columns_ && !gridPage_->isHidden()) rebuild();
}

} // namespace corvela
