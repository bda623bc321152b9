/*
 * Builds the home page's widgets once and afterwards only gives them new values. Changes arrive as
 * signals, through the base class and from DesktopRefresh, and end in rebuild(), which reads the
 * controller's snapshot and the local data and writes both into the widgets. User actions go the
 * other way, to the controller, to DesktopRefresh or to the enclosing shell. build() must come
 * before watchChanges(), because that rebuilds at once through the member pointers.
 */
#include "desktop/pages/dashboard/dashboard_page.h"

#include "core/async/fire_and_forget.h"
#include "core/clock.h"
#include "core/data/app_data.h"
#include "core/formatters/formatters.h"
#include "desktop/charts/labeled_bars.h"
#include "desktop/charts/revenue_trend.h"
#include "desktop/charts/stat_tile.h"
#include "desktop/controls/desktop_page.h"
#include "desktop/controls/icons.h"
#include "desktop/controls/panel.h"
#include "desktop/data/desktop_refresh.h"
#include "desktop/desktop_colors.h"
#include "desktop/pages/dashboard/dashboard_texts.h"
#include "desktop/pages/dashboard/loading_slot.h"
#include "desktop/pages/dashboard/open_order.h"
#include "desktop/pages/dashboard/page_scroll.h"
#include "desktop/pages/dashboard/period_box.h"
#include "desktop/pages/dashboard/recent_orders_table.h"
#include "desktop/pages/dashboard/status_bars.h"
#include "desktop/shell/shell_controller.h"
#include "features/analytics/data/analytics_controller.h"
#include "features/orders/data/drift_orders_repository.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvela::desk {

namespace {
// RecentOrdersTable gets its fixed height in build() to suit this count, so change the two
// together.
constexpr int kRecentCount = 6;
constexpr char16_t kAttendanceGlyph = glyphs::kSchedule;
constexpr char16_t kWalletGlyph = 0xE850;     // account balance wallet

} // namespace

DashboardPage::DashboardPage(QWidget *parent) : DashboardPage(parent, AnalyticsControllerOptions{}) {}

// The base class is constructed first, so controller() can already be used when build() asks it
// for the period.
DashboardPage::DashboardPage(QWidget *parent, const AnalyticsControllerOptions &options)
    : AnalyticsPage(AnalyticsPeriod::thisMonth, options, parent) {
    setObjectName(QStringLiteral("dashboardPage"));
    build();
    // A refresh can change whether the data is stale without changing any figure, and rebuild()
    // reads that state for the recent orders table.
    connect(&DesktopRefresh::instance(), &DesktopRefresh::changed, this, &DashboardPage::rebuild);
    // Called here and not in the base constructor, where the pure virtual rebuild() could not yet
    // reach this class.
    watchChanges();
}

void DashboardPage::build() {
    auto *newOrder = new QAction(glyphIcon(glyphs::kAdd, kTextPrimary), QStringLiteral("New order"), this);
    newOrder->setObjectName(QStringLiteral("cmdNewOrder"));
    newOrder->setToolTip(QStringLiteral("Ctrl+N"));
    connect(newOrder, &QAction::triggered, this, [this] {
        // The shell is looked up at the moment of the click, so the page can be built before it is
        // placed in one; outside a shell the action does nothing.
        if (ShellController *shell = ShellScope::maybeOf(this)) shell->startNewOrder();
    });
    auto *attendance = new QAction(glyphIcon(kAttendanceGlyph, kTextPrimary), QStringLiteral("Attendance"), this);
    attendance->setObjectName(QStringLiteral("cmdAttendance"));
    connect(attendance, &QAction::triggered, this, [this] {
        if (ShellController *shell = ShellScope::maybeOf(this)) shell->go(DesktopSection::attendance);
    });
    auto *refresh = new QAction(glyphIcon(glyphs::kRefresh, kTextPrimary), QStringLiteral("Refresh"), this);
    refresh->setObjectName(QStringLiteral("cmdRefresh"));
    refresh->setToolTip(QStringLiteral("F5"));
    connect(refresh, &QAction::triggered, this, [this] {
        // Two separate refreshes, one for the local data and one for this page's figures. Neither
        // waits for the other, and the click handler returns without waiting for them.
        fireAndForget(DesktopRefresh::instance().refreshAll(), QStringLiteral("desktop refresh"));
        fireAndForget(controller()->refresh(), QStringLiteral("dashboard refresh"));
    });

    period_ = new PeriodBox(controller()->period());
    // The choice goes only to the controller. rebuild() later sets the box from the controller's
    // period, so the two cannot drift apart.
    connect(period_, &PeriodBox::chosen, this, [this](AnalyticsPeriod p) {
        fireAndForget(controller()->selectPeriod(p), QStringLiteral("dashboard period"));
    });

    auto *content = new ShadowSurface;
    content->setObjectName(QStringLiteral("dashboardContent"));
    QVBoxLayout *column = cardColumn(content);
    // The order matters: rebuild() addresses the tiles by index, 0 for revenue to 3 for the
    // balances owed. The outer braces are for std::array and the array inside it.
    tiles_ = makeTiles({{{"tileRevenue", "Revenue (delivered)", glyphs::kPayments},
                         {"tileOrders", "Orders", glyphs::kReceipt},
                         {"tileAverage", "Average order", glyphs::kTrendingUp},
                         {"tileOwed", "Customers owe", kWalletGlyph}}});
    auto *tilesRow = new QHBoxLayout;
    tilesRow->setSpacing(16);
    for (size_t i = 0; i < tiles_.size(); ++i) {
        tileSlots_[i] = new LoadingSlot(tiles_[i], 110);
        // Equal stretch factors share the width evenly between the four tiles.
        tilesRow->addWidget(tileSlots_[i], 1);
    }
    column->addLayout(tilesRow);

    trend_ = new RevenueTrend({}, 220);
    trend_->setObjectName(QStringLiteral("revenueTrend"));
    trendSlot_ = new LoadingSlot(trend_, 220);
    bars_ = new LabeledBars({});
    bars_->setObjectName(QStringLiteral("statusBars"));
    // The bars sit at the top of a box as high as the trend chart, with the stretch taking what is
    // left, so both panels stay level however many bars there are.
    auto *barsBox = new QWidget;
    barsBox->setFixedHeight(220);
    auto *barsLayout = new QVBoxLayout(barsBox);
    barsLayout->setContentsMargins(0, 8, 0, 0);
    barsLayout->addWidget(bars_);
    barsLayout->addStretch(1);
    barsSlot_ = new LoadingSlot(barsBox, 220);
    auto *charts = new QHBoxLayout;
    charts->setSpacing(16);
    // The panels share the width 3 to 2: at 1016 wide, less the gap of 16, the trend gets about
    // 600 and the bars about 400.
    charts->addWidget(new Panel(QStringLiteral("Revenue by month"), trendSlot_), 3);
    charts->addWidget(new Panel(QStringLiteral("Orders by status"), barsSlot_), 2);
    column->addLayout(charts);

    recent_ = new RecentOrdersTable([this](const QString &id) { openOrderSoon(this, id); });
    // Six rows of 44 take 264, which leaves 40 for the rest of the table.
    recent_->setFixedHeight(304);
    auto *viewAll = new QPushButton(QStringLiteral("View all orders"));
    viewAll->setObjectName(QStringLiteral("viewAllOrders"));
    viewAll->setProperty("role", QStringLiteral("subtle"));
    connect(viewAll, &QPushButton::clicked, this, [this] {
        if (ShellController *shell = ShellScope::maybeOf(this)) shell->go(DesktopSection::orders);
    });
    column->addWidget(new Panel(QStringLiteral("Recent orders"), recent_, viewAll));
    column->addStretch(1);

    // Created last because it takes the finished body, actions and period box. The two empty
    // strings are the title and subtitle, which rebuild() fills in.
    frame_ = new DesktopPage(QString(), QString(), QList<QAction *>{newOrder, attendance, refresh}, pageScroll(content, this),
                             period_, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);
}

// Derives everything shown from the current state and keeps nothing between calls, so it may run
// any number of times and in response to any signal.
void DashboardPage::rebuild() {
    const QDateTime now = Clock::now();
    frame_->setTitle(dashboardTitle(now));
    frame_->setSubtitle(dashboardSubtitle(now));
    period_->setPeriod(controller()->period());

    const std::optional<DashboardSnapshot> figures = controller()->snapshot();
    // Placeholders appear only while a load runs with nothing to show yet. Once there is a
    // snapshot, a reload keeps the old figures visible instead of flashing the shimmer.
    const bool placeholders = !figures && controller()->loading();
    const QString periodLabel = analyticsPeriodLabel(controller()->period());
    const QList<Order> &local = AppData::orders().orders();

    tiles_[0]->setValue(formatAmount(figures ? figures->summary.totalRevenue : 0));
    tiles_[0]->setCaption(periodLabel);
    // Without a snapshot the tile counts the local orders, so 12 local orders show as 12, while
    // revenue and average show an amount of 0.
    tiles_[1]->setValue(QString::number(figures ? figures->summary.orderVolume : local.size()));
    tiles_[1]->setCaption(openReadyCaption());
    tiles_[2]->setValue(formatAmount(figures ? figures->summary.avgOrderValue : 0));
    tiles_[2]->setCaption(periodLabel);
    tiles_[3]->setValue(formatAmount(customersOwe()));
    tiles_[3]->setCaption(QStringLiteral("Unpaid order balances"));
    for (LoadingSlot *slot : tileSlots_) slot->setLoading(placeholders);

    trend_->setMonths(figures ? std::vector<MonthlyRevenue>(figures->monthlyRevenue.begin(), figures->monthlyRevenue.end())
                              : std::vector<MonthlyRevenue>{});
    trendSlot_->setLoading(placeholders);
    // The lambda holds references to locals of this method, which works because statusBars() calls
    // it before returning and does not keep it.
    bars_->setItems(statusBars([&](OrderStatus status) -> double {
        if (figures) {
            const auto it = figures->statusCounts.find(status);
            if (it != figures->statusCounts.end()) return double(it->second);
        }
        return double(std::count_if(local.begin(), local.end(), [&](const Order &o) { return o.status == status; }));
    }));
    barsSlot_->setLoading(placeholders);

    // mid() returns fewer orders when there are fewer than six, and an empty list when there are
    // none.
    recent_->setOrders(controller()->recentOrders().mid(0, kRecentCount));
    recent_->setLoading(placeholders || DesktopRefresh::instance().stale());
}

} // namespace corvela::desk
