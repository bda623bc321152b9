/*
 * Builds the analytics page and keeps it in step with its controller. Each controller change leads
 * to rebuild(), which shows the skeleton while loading without a snapshot, and otherwise takes the
 * figures from the snapshot or, lacking one, from the local orders. Local figures come from a
 * tally that follow() updates with each data change; follow() itself redraws nothing. The cards
 * are built once, then updated or swapped in place. The last figures and period shown are kept so
 * that an unchanged result costs no redraw.
 */
#include "features/analytics/views/analytics_view.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "core/data/data_change.h"
#include "features/analytics/data/analytics_controller.h"
#include "features/analytics/models/local_analytics.h"
#include "features/analytics/views/analytics_grid.h"
#include "features/analytics/views/analytics_sync_status.h"
#include "features/analytics/views/period_toggle.h"
#include "features/analytics/views/revenue_trends_chart.h"
#include "features/analytics/views/service_breakdown_chart.h"
#include "features/analytics/views/status_distribution_chart.h"
#include "features/analytics/views/team_snapshot_card.h"
#include "features/analytics/views/top_customers_card.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/staff/models/shift_rules.h"
#include "phone_widgets/phone_api.h"
#include "phone_widgets/pull_to_refresh.h"
#include "phone_widgets/scroll_column.h"
#include "phone_widgets/section_header.h"
#include "phone_widgets/sub_app_bar.h"
#include "ui/shimmer.h"
#include "ui/skeleton_box.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <utility>

namespace corvela {

namespace {

QWidget *whiteCard(QWidget *content, QWidget *parent) {
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("chartCard"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The selector names the box, so the border and rounding do not spread to the widgets inside
    // it.
    box->setStyleSheet(QStringLiteral("#chartCard { background: white; border: 1px solid #E6E0D6; border-radius: 18px; }"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(8, 8, 8, 8);
    // The box becomes the content's parent, which is how swap() later finds the layout to replace
    // it in.
    content->setParent(box);
    column->addWidget(content);
    return box;
}

// Two rows of two card boxes, a title bar, a chart box, a second title bar and box.
QWidget *analyticsSkeleton(QWidget *parent) {
    auto *shapes = new QWidget;
    auto *column = new QVBoxLayout(shapes);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The 124 px boxes and 12 px gaps repeat the card height and spacing of AnalyticsGrid, so the
    // top rows keep their place when the figures arrive.
    for (int row = 0; row < 2; ++row) {
        auto *line = new QHBoxLayout;
        line->setSpacing(12);
        line->addWidget(new SkeletonBox(std::nullopt, 124, 18));
        line->addWidget(new SkeletonBox(std::nullopt, 124, 18));
        column->addLayout(line);
    }
    column->addWidget(new SkeletonBox(160, 18, 6));
    column->addWidget(new SkeletonBox(std::nullopt, 260, 18));
    column->addWidget(new SkeletonBox(140, 18, 6));
    column->addWidget(new SkeletonBox(std::nullopt, 160, 18));
    auto *shimmer = new Shimmer(shapes, parent);
    shimmer->setObjectName(QStringLiteral("analyticsSkeleton"));
    return shimmer;
}

QList<StaffMember> membersOnDuty(const QList<StaffMember> &staff, const QList<AttendanceLog> &logs) {
    // The set has no order of its own; walking the staff list keeps the members in list order.
    const QSet<QString> on = onShiftNow(staff, logs);
    QList<StaffMember> out;
    for (const StaffMember &m : staff)
        if (on.contains(m.id)) out << m;
    return out;
}

AnalyticsControllerOptions controllerOptions() {
    AnalyticsControllerOptions o;
    o.client = PhoneApi::makeClient();
    return o;
}

} // namespace

AnalyticsFigures AnalyticsFigures::choose(const std::optional<DashboardSnapshot> &snapshot, const QList<Order> &orders,
                                          const QList<StaffMember> &staff, const QList<AttendanceLog> &logs,
                                          AnalyticsPeriod period) {
    AnalyticsFigures f;
    // A snapshot is taken whole and nothing local is mixed in: the lists and the period go unread,
    // and onDuty stays empty.
    if (snapshot) {
        f.summary = snapshot->summary;
        f.deltas = snapshot->deltas;
        f.monthly = snapshot->monthlyRevenue;
        f.statuses = snapshot->statusCounts;
        f.services = snapshot->serviceBreakdown;
        f.customers = snapshot->topCustomers;
        f.team = snapshot->team;
        return f;
    }
    // Statuses, services and customers count the orders of the period alone. The summary gets the
    // full list and the period, while deltas and monthly revenue take the full list whatever the
    // period.
    const QList<Order> inPeriod = forPeriod(orders, period);
    f.summary = buildAnalyticsSummary(orders, period);
    f.deltas = buildAnalyticsDeltas(orders);
    f.monthly = buildMonthlyRevenue(orders);
    f.statuses = statusDistribution(inPeriod);
    f.services = serviceRevenue(inPeriod);
    f.customers = topCustomers(inPeriod);
    f.team = teamSnapshot(staff, logs);
    f.onDuty = membersOnDuty(staff, logs);
    return f;
}

// Fills the same fields as the local branch of choose(), but reads the order figures from the
// tally. `orders` must be the list the tally follows, since orderings are read from it. The team
// fields are still worked out from the staff lists on each call.
AnalyticsFigures AnalyticsFigures::counted(const LocalAnalyticsTally &tally, const QList<Order> &orders,
                                           const LocalAnalyticsTally::PositionOf &positionOf,
                                           const QList<StaffMember> &staff, const QList<AttendanceLog> &logs) {
    AnalyticsFigures f;
    f.summary = tally.summary();
    f.deltas = tally.deltas();
    f.monthly = tally.monthly(orders);
    f.statuses = tally.statuses();
    f.services = tally.services(orders);
    f.customers = tally.customers(orders, positionOf);
    f.team = teamSnapshot(staff, logs);
    f.onDuty = membersOnDuty(staff, logs);
    return f;
}

AnalyticsView::AnalyticsView(QWidget *parent)
    : QWidget(parent),
      follower_(connect(AppData::notifier(), &AppDataNotifier::changed, this,
                        [this](const DataChange &change) { follow(change); })),
      controller_(new AnalyticsController(AnalyticsPeriod::thisMonth, controllerOptions(), this)) {
    setObjectName(QStringLiteral("AnalyticsView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new SubAppBar(QStringLiteral("Analytics"), this, true));
    scroll_ = makeScrollColumn(QStringLiteral("analyticsColumn"), this);
    QWidget *content = centredContent(scroll_, 720, {16, 8, 16, 24});
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(14);
    status_ = new AnalyticsSyncStatus(controller_, content);
    column_->addWidget(status_);
    toggle_ = new PeriodToggle(controller_->period(), [this](AnalyticsPeriod period) {
        // A tap on the period already selected starts no new request.
        if (period == controller_->period()) return;
        toggle_->setPeriod(period);
        fireAndForget(controller_->selectPeriod(period), QStringLiteral("analytics period"));
        rebuild();
    }, content);
    column_->addWidget(toggle_);
    skeleton_ = analyticsSkeleton(content);
    column_->addWidget(skeleton_);
    column_->addStretch(1);
    outer->addWidget(scroll_, 1);
    // The lambda is no coroutine itself; it hands on the task that refresh() returns.
    pull_ = new PullToRefresh(scroll_, [this]() -> QCoro::Task<void> { return controller_->refresh(); });

    // Connected before start(), so that a change signalled during the start is not missed. The
    // rebuild() after it draws the first state even if no signal came, and needs all the widgets
    // made above.
    connect(controller_, &AnalyticsController::changed, this, &AnalyticsView::rebuild);
    controller_->start();
    rebuild();
}

// The controller is a child of the view and is deleted only after this body has run, so it is
// still alive here.
AnalyticsView::~AnalyticsView() { controller_->dispose(); }

bool AnalyticsView::showsSkeleton() const { return !skeleton_->isHidden(); }

void AnalyticsView::rebuild() {
    status_->rebuild();
    toggle_->setPeriod(controller_->period());
    const std::optional<DashboardSnapshot> snapshot = controller_->snapshot();
    const bool skeleton = !snapshot && controller_->loading();
    // The shorter skeleton would pull the column back; the figures return where they were.
    if (skeleton && figures_ && !figures_->isHidden()) heldScroll_ = scroll_->verticalScrollBar()->value();
    skeleton_->setVisible(skeleton);
    if (figures_) figures_->setVisible(!skeleton);
    if (skeleton) return;
    const AnalyticsPeriod period = controller_->period();
    // choose() does not read the lists when it has a snapshot, so empty ones do.
    AnalyticsFigures figures = snapshot ? AnalyticsFigures::choose(snapshot, {}, {}, {}, period) : localFigures(period);
    // The period is compared as well because the chips depend on it: equal deltas read "ALL TIME"
    // for one period and a percentage for another. The scroll position still has to return, as the
    // skeleton may just have been hidden.
    if (figures_ && shown_ == figures && shownPeriod_ == period) return scrollBack();
    const int scrolled = scroll_->verticalScrollBar()->value();
    if (!figures_) {
        buildFigures(figures, period);
    } else {
        // The charts stay and take the new values, so that they move from the old ones;
        // the cards without motion are drawn anew in their places.
        trend_->setMonths(figures.monthly);
        ring_->setCounts(figures.statuses);
        swap(grid_, new AnalyticsGrid(figures.summary, figures.deltas, period));
        swap(services_, new ServiceBreakdownChart(figures.services));
        swap(customers_, new TopCustomersCard(figures.customers));
        swap(team_, new TeamSnapshotCard(figures.team, figures.onDuty));
    }
    // Moved only now, since the cards above are made from `figures`.
    shown_ = std::move(figures);
    shownPeriod_ = period;
    // Undoes any shift caused by swapping the cards. A position held from before the skeleton then
    // takes precedence in scrollBack().
    scroll_->verticalScrollBar()->setValue(scrolled);
    scrollBack();
}

void AnalyticsView::scrollBack() {
    // Taking the value out also clears it, so a later rebuild does not jump back to an old
    // position.
    const std::optional<int> held = std::exchange(heldScroll_, std::nullopt);
    if (!held) return;
    // The column's height follows the figures back only once its layouts have run.
    column_->activate();
    scroll_->widget()->layout()->activate();
    QCoreApplication::sendPostedEvents(scroll_->viewport(), QEvent::LayoutRequest);
    scroll_->verticalScrollBar()->setValue(*held);
}

void AnalyticsView::follow(const DataChange &change) {
    // Only marks the tally as invalid; the recount is left to localFigures(), so a reload costs
    // nothing while a snapshot supplies the figures.
    if (change.ordersReloaded) tally_.invalidate();
    // An order that is gone is passed as null, which takes it out of the count.
    for (const OrderChange &c : change.orders) tally_.move(c.id, c.order ? &*c.order : nullptr);
}

AnalyticsFigures AnalyticsView::localFigures(AnalyticsPeriod period) {
    const QList<Order> &orders = appdata::orders();
    const quint64 serial = AppData::hasDatabase() ? AppData::generation().databaseSerial : 0;
    // The serial guards against a tally counted from another database, whose period could match
    // all the same. Without a database the serial is 0.
    if (!tally_.counts(period) || tallySerial_ != serial) {
        tally_.reset(orders, period);
        tallySerial_ = serial;
    }
    const auto positionOf = [](const QString &id) -> qsizetype {
        // Without a database no place can be looked up, and -1 says so as PositionOf prescribes.
        return AppData::hasDatabase() ? AppData::orders().positionOf(id) : -1;
    };
    return AnalyticsFigures::counted(tally_, orders, positionOf, appdata::staffMembers(), appdata::shiftHistory());
}

// Puts `fresh` where `slot` stands and updates the caller's pointer through the reference. The old
// widget must sit in the layout of its direct parent.
void AnalyticsView::swap(QWidget *&slot, QWidget *fresh) {
    QWidget *holder = slot->parentWidget();
    fresh->setParent(holder);
    // replaceWidget() hands back the layout item of the old widget, which the caller owns; the
    // widget itself is not deleted by it.
    delete holder->layout()->replaceWidget(slot, fresh);
    slot->hide();
    // Taken out of the holder at once, so the old card is no longer among its children while its
    // deletion waits for the event loop.
    slot->setParent(nullptr);
    slot->deleteLater();
    slot = fresh;
    fresh->show();
}

void AnalyticsView::buildFigures(const AnalyticsFigures &figures, AnalyticsPeriod period) {
    auto *box = new QWidget(column_->parentWidget());
    box->setObjectName(QStringLiteral("analyticsFigures"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Gives the grid a holder with its own layout, as whiteCard() does for the charts, so swap()
    // treats them alike.
    auto *gridBox = new QWidget(box);
    auto *gridColumn = new QVBoxLayout(gridBox);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    grid_ = new AnalyticsGrid(figures.summary, figures.deltas, period, gridBox);
    gridColumn->addWidget(grid_);
    column->addWidget(gridBox);
    column->addWidget(new SectionHeader(QStringLiteral("Revenue Trends"), box, QStringLiteral("Monthly growth comparison"),
                                        QStringLiteral("GH\u20B5")));
    trend_ = new RevenueTrendsChart(figures.monthly);
    column->addWidget(whiteCard(trend_, box));
    column->addWidget(new SectionHeader(QStringLiteral("Order Status"), box, QStringLiteral("Distribution of all orders")));
    ring_ = new StatusDistributionChart(figures.statuses);
    column->addWidget(whiteCard(ring_, box));
    column->addWidget(new SectionHeader(QStringLiteral("Service Breakdown"), box, QStringLiteral("Revenue by service type")));
    services_ = new ServiceBreakdownChart(figures.services);
    column->addWidget(whiteCard(services_, box));
    column->addWidget(new SectionHeader(QStringLiteral("Top Customers"), box, QStringLiteral("Highest spenders this period")));
    customers_ = new TopCustomersCard(figures.customers);
    column->addWidget(whiteCard(customers_, box));
    column->addWidget(new SectionHeader(QStringLiteral("Team Snapshot"), box, QStringLiteral("Live staff overview")));
    team_ = new TeamSnapshotCard(figures.team, figures.onDuty);
    column->addWidget(whiteCard(team_, box));
    // Goes right after the skeleton and before the closing stretch, so both take the same place in
    // the column and rebuild() shows one or the other.
    column_->insertWidget(column_->indexOf(skeleton_) + 1, box);
    // A non-null figures_ tells rebuild() that the charts and cards exist and can be updated, so
    // it is set once they all do.
    figures_ = box;
    box->show();
}

} // namespace corvela
