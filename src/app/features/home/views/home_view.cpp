/*
 * Assembles the dashboard and keeps it current through rebuild(), which reads the controller, the
 * sync state and busy_ afresh and hands the results to the child widgets. Signals from the
 * controller and the sync notifier lead there without carrying data of their own. A manual sync,
 * started from the app bar or by pulling, refreshes analytics, branches and shop profile one after
 * another, with busy_ keeping a second run out. The shop profile is also refreshed when the screen
 * is built and when the app becomes active.
 */
#include "features/home/views/home_view.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "core/navigations/route_request.h"
#include "core/network/api_error.h"
#include "core/sync/op_log_sync.h"
#include "core/sync/op_log_sync_notifier.h"
#include "features/analytics/data/analytics_controller.h"
#include "features/analytics/views/analytics_sync_status.h"
#include "features/branch/data/branch_refresh.h"
#include "features/branch/data/shop_profile_refresh.h"
#include "features/home/views/dashboard_grid_cards.h"
#include "features/home/views/main_home_buttons.h"
#include "features/home/views/main_view_body.h"
#include "features/home/views/offline_banner.h"
#include "phone_widgets/app_drawer.h"
#include "phone_widgets/dashboard_app_bar.h"
#include "phone_widgets/detailed_order_card.h"
#include "phone_widgets/empty_state_placeholder.h"
#include "phone_widgets/phone_api.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_platform.h"
#include "phone_widgets/pull_to_refresh.h"
#include "phone_widgets/scroll_column.h"
#include "phone_widgets/section_header.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace corvela {

namespace {

constexpr int kRecentShown = 5;
constexpr char16_t kReceiptGlyph = 0xE8B0;

AnalyticsControllerOptions controllerOptions() {
    AnalyticsControllerOptions o;
    o.client = PhoneApi::makeClient();
    return o;
}

} // namespace

HomeView::HomeView(QWidget *parent)
    : QWidget(parent), controller_(new AnalyticsController(AnalyticsPeriod::allTime, controllerOptions(), this)) {
    setObjectName(QStringLiteral("HomeView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    DashboardAppBar::Inputs inputs;
    inputs.syncAction = [this] { fireAndForget(manualSync(), QStringLiteral("manual sync")); };
    bar_ = new DashboardAppBar(inputs, this);
    connect(bar_, &DashboardAppBar::menuRequested, this, [this] { AppDrawer::openOver(this); });
    outer->addWidget(bar_);

    scroll_ = makeScrollColumn(QStringLiteral("homeColumn"), this);
    QWidget *content = centredContent(scroll_, 720, {16, 8, 16, MainViewBody::kBarReserve});
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    banner_ = new OfflineBanner(content);
    column->addWidget(banner_);
    status_ = new AnalyticsSyncStatus(controller_, content);
    column->addWidget(status_);
    cards_ = new DashboardGridCards(content);
    column->addWidget(cards_);
    buttons_ = new MainHomeButtons(content);
    column->addWidget(buttons_);
    column->addWidget(new SectionHeader(QStringLiteral("Recent orders"), content, {}, QStringLiteral("View all"), [this] {
        if (auto *navigator = PhoneNavigator::of(this)) navigator->open(RouteRequests::allOrders());
    }));
    auto *recentBox = new QWidget(content);
    // This layout holds the placeholder first and the order cards after it. The placeholder stays
    // in place and is only shown or hidden, so recentCards() has to pick out the cards by type.
    recent_ = new QVBoxLayout(recentBox);
    recent_->setContentsMargins(0, 0, 0, 0);
    recent_->setSpacing(0);
    empty_ = new EmptyStatePlaceholder(kReceiptGlyph, QStringLiteral("No orders yet"),
                                       QStringLiteral("Your recent orders will appear here."), recentBox);
    recent_->addWidget(empty_);
    column->addWidget(recentBox);
    column->addStretch(1);
    outer->addWidget(scroll_, 1);

    // Pulling and the app bar button both end in manualSync(), so busy_ covers both. A pull during
    // a running sync gets a task that finishes at once.
    pull_ = new PullToRefresh(
        scroll_, [this]() -> QCoro::Task<void> { return manualSync(); }, false);

    connect(controller_, &AnalyticsController::changed, this, &HomeView::rebuild);
    connect(OpLogSync::notifier(), &OpLogSyncNotifier::isSyncingChanged, this, &HomeView::rebuild);
    connect(OpLogSync::notifier(), &OpLogSyncNotifier::lastErrorChanged, this, &HomeView::rebuild);
    connect(&PhonePlatform::instance(), &PhonePlatform::applicationStateChanged, this,
            [](Qt::ApplicationState state) {
                // The lambda captures nothing, because refreshShopProfile uses no state of the
                // screen; a refresh already running can therefore outlast it.
                if (state == Qt::ApplicationActive)
                    fireAndForget(refreshShopProfile(), QStringLiteral("shop profile refresh"));
            });

    // Needs all the child widgets above to exist. Starting the controller only after this and
    // after the connections means a change it reports while starting reaches a complete screen.
    rebuild();
    controller_->start();
    fireAndForget(refreshShopProfile(), QStringLiteral("shop profile refresh"));
}

// The controller is a child object, deleted only later by the QObject base destructor, so it is
// still alive for this call.
HomeView::~HomeView() { controller_->dispose(); }

QList<QWidget *> HomeView::recentCards() const {
    QList<QWidget *> out;
    for (int i = 0; i < recent_->count(); ++i)
        if (auto *card = qobject_cast<DetailedOrderCard *>(recent_->itemAt(i)->widget())) out << card;
    return out;
}

void HomeView::rebuild() {
    const bool problem = controller_->error().has_value() || OpLogSync::lastError().has_value();
    // busy_ is needed beside the other two flags: during the branch and shop profile steps of a
    // manual sync the controller may no longer be loading.
    bar_->setSyncState(busy_ || controller_->loading() || OpLogSync::isSyncing(), problem);
    bar_->rebuild();
    status_->rebuild();
    cards_->setInputs(controller_->snapshot(), controller_->loading());
    buttons_->rebuild();
    rebuildRecent();
}

void HomeView::rebuildRecent() {
    const QList<Order> orders = controller_->recentOrders().mid(0, kRecentShown);
    QList<QWidget *> old = recentCards();
    // Cards are kept if the same orders come back in the same order, so a change in sync state
    // alone does not recreate them. The size test comes first and guards the index into old. Going
    // from A, B to C, A, B replaces all the cards.
    bool same = old.size() == orders.size();
    for (int i = 0; same && i < orders.size(); ++i)
        same = static_cast<DetailedOrderCard *>(old.at(i))->order() == orders.at(i);
    // No cards and no orders also count as the same, yet the placeholder may still need showing.
    // isHidden() reads its own flag, whereas isVisible() would be false as long as the screen
    // itself is not shown.
    if (same && !(orders.isEmpty() && empty_->isHidden())) return;
    for (QWidget *card : old) {
        // Taking the card out of the layout at once makes recentCards() correct straight away. Its
        // deletion waits for the event loop, in case an event of that very card led here.
        recent_->removeWidget(card);
        card->deleteLater();
    }
    for (const Order &order : orders) recent_->addWidget(new DetailedOrderCard(order, recent_->parentWidget()));
    empty_->setVisible(orders.isEmpty());
}

QCoro::Task<void> HomeView::refreshShopProfile() {
    try {
        ShopProfileRefresh refresh{RemoteShopService(PhoneApi::makeClient())};
        co_await refresh.refresh();
    } catch (const ApiError &) {
    }
}

QCoro::Task<void> HomeView::manualSync() { return runManualSync(this); }

// Takes a QPointer because the screen may be closed while the coroutine is suspended. After each
// co_await, members may be reached only through self, and only once it has been tested again.
QCoro::Task<void> HomeView::runManualSync(QPointer<HomeView> self) {
    // No co_await lies between this test and setting busy_, so two calls on the interface thread
    // cannot both get through.
    if (!self || self->busy_) co_return;
    self->busy_ = true;
    self->rebuild();
    // The controller lives as long as the screen; a closed screen ends the sequence.
    QPointer<AnalyticsController> controller = self->controller_;
    std::exception_ptr failure;
    try {
        // The steps run in order and the first exception skips the rest: if the branch refresh
        // throws, the shop profile is not refreshed. An ApiError caught below is not recorded
        // here; the problem mark in the bar comes from the controller and OpLogSync.
        co_await controller->refresh();
        if (self) {
            BranchRefresh branches{RemoteBranchesService(PhoneApi::makeClient())};
            co_await branches.refresh();
        }
        if (self) {
            ShopProfileRefresh shop{RemoteShopService(PhoneApi::makeClient())};
            co_await shop.refresh();
        }
    } catch (const ApiError &) {
    } catch (...) {
        // Held back until busy_ is cleared below. Leaving early would keep busy_ set, and every
        // later manual sync on this screen would return at once.
        failure = std::current_exception();
    }
    if (self) {
        self->busy_ = false;
        self->rebuild();
    }
    if (failure) std::rethrow_exception(failure);
}

} // namespace corvela
