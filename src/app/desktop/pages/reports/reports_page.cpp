/*
 * Shows the analytics figures of a chosen period, switching a stack between loading placeholders,
 * the figures and an empty state with a Retry button. The constructor builds the placeholders and
 * the figure widgets once and then starts watching for changes; rebuild() reads the controller's
 * period, snapshot, loading flag and error, picks the face to show and refills the widgets. The
 * refresh command, Retry and the period box only ask the controller for work and never touch the
 * figures themselves. The empty state is made when first needed and replaced when its message
 * changes.
 */
#include "desktop/pages/reports/reports_page.h"

#include "core/async/fire_and_forget.h"
#include "core/formatters/formatters.h"
#include "desktop/charts/labeled_bars.h"
#include "desktop/charts/revenue_trend.h"
#include "desktop/charts/stat_tile.h"
#include "desktop/controls/desktop_page.h"
#include "desktop/controls/empty_state.h"
#include "desktop/controls/field_row.h"
#include "desktop/controls/icons.h"
#include "desktop/controls/panel.h"
#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"
#include "desktop/pages/dashboard/page_scroll.h"
#include "desktop/pages/dashboard/period_box.h"
#include "desktop/pages/dashboard/status_bars.h"
#include "desktop/pages/reports/report_texts.h"
#include "desktop/pages/reports/top_customers_list.h"
#include "features/analytics/data/analytics_controller.h"
#include "ui/shimmer.h"
#include "ui/skeleton_box.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace corvela::desk {

namespace {
// Panels side by side share the row's height; their content stays at the top.
Panel *rowPanel(const QString &title, QWidget *content) {
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    // Takes up the spare height when the neighbouring panel is taller.
    layout->addStretch(1);
    auto *panel = new Panel(title, box);
    // A Preferred height lets the panel grow past its size hint to fill the row.
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    return panel;
}

const QString kNoFiguresText = QStringLiteral("Reports come from the server. Connect to the internet and refresh.");
constexpr char16_t kInsightsGlyph = 0xE26B; // bar chart
constexpr char16_t kDoneGlyph = glyphs::kCheckCircle;
// The order of the service bars from left out to last; rebuild() walks this list, so a type
// missing here gets no bar.
constexpr std::array<ServiceType, 4> kServiceOrder{ServiceType::washAndFold, ServiceType::dryClean,
                                                    ServiceType::ironing, ServiceType::specialCare};
} // namespace

ReportsPage::ReportsPage(QWidget *parent) : ReportsPage(parent, AnalyticsControllerOptions{}) {}

ReportsPage::ReportsPage(QWidget *parent, const AnalyticsControllerOptions &options)
    : AnalyticsPage(AnalyticsPeriod::allTime, options, parent) {
    setObjectName(QStringLiteral("reportsPage"));
    auto *refresh = new QAction(glyphIcon(glyphs::kRefresh, kTextPrimary), QStringLiteral("Refresh"), this);
    refresh->setObjectName(QStringLiteral("cmdRefresh"));
    // The click does not wait for the refresh to finish; the text names the task. The Retry button
    // starts the same work.
    connect(refresh, &QAction::triggered, this,
            [this] { fireAndForget(controller()->refresh(), QStringLiteral("reports refresh")); });
    // Starts from the controller's period, so the box and the figures agree from the outset.
    period_ = new PeriodBox(controller()->period());
    connect(period_, &PeriodBox::chosen, this, [this](AnalyticsPeriod p) {
        fireAndForget(controller()->selectPeriod(p), QStringLiteral("reports period"));
    });

    states_ = new QStackedWidget;
    loading_ = buildLoading();
    // The placeholders are cut off on a short window rather than make the page (and so
    // the window) taller than the figures, which scroll.
    loading_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    figures_ = buildFigures();
    states_->addWidget(loading_);
    states_->addWidget(figures_);
    frame_ = new DesktopPage(QStringLiteral("Reports"), QString(), QList<QAction *>{refresh}, states_, period_, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);
    // Comes last because rebuild() uses the period box, the frame, the stack and the figure
    // widgets without checking them for null.
    watchChanges();
}

// The placeholders follow the layout of the figures, four tiles across and then large blocks
// below, so that the page shifts little when the figures arrive.
QWidget *ReportsPage::buildLoading() {
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(16);
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    for (int i = 0; i < 4; ++i) row->addWidget(new SkeletonBox(std::nullopt, 110, 16));
    layout->addLayout(row);
    layout->addWidget(new SkeletonBox(std::nullopt, 280, 16));
    layout->addWidget(new SkeletonBox(std::nullopt, 220, 16));
    layout->addStretch(1);
    // The shimmer wraps the whole column, so it is the widget that goes into the stack and carries
    // the object name.
    auto *shimmer = new Shimmer(column);
    shimmer->setObjectName(QStringLiteral("reportsLoading"));
    return shimmer;
}

QWidget *ReportsPage::buildFigures() {
    auto *content = new ShadowSurface;
    content->setObjectName(QStringLiteral("reportsContent"));
    QVBoxLayout *column = cardColumn(content);
    // rebuild() fills the tiles by index, so this order must match the one there: revenue, orders,
    // average order, delivered.
    tiles_ = makeTiles({{{"tileRevenue", "Revenue (delivered)", glyphs::kPayments},
                         {"tileOrders", "Orders", glyphs::kReceipt},
                         {"tileAverage", "Average order", glyphs::kTrendingUp},
                         {"tileDelivered", "Delivered", kDoneGlyph}}});
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(16);
    // An equal stretch gives the four tiles equal shares of the width, however long their texts
    // are.
    for (StatTile *tile : tiles_) tiles->addWidget(tile, 1);
    column->addLayout(tiles);

    trend_ = new RevenueTrend({}, 260);
    trend_->setObjectName(QStringLiteral("revenueTrend"));
    column->addWidget(new Panel(QStringLiteral("Revenue by month"), trend_));

    statuses_ = new LabeledBars({});
    statuses_->setObjectName(QStringLiteral("statusBars"));
    // These bars carry money and need a formatter; the status bars carry counts and do without
    // one.
    services_ = new LabeledBars({}, [](double v) { return formatCedi(v); });
    services_->setObjectName(QStringLiteral("serviceBars"));
    auto *bars = new QHBoxLayout;
    bars->setSpacing(16);
    bars->addWidget(rowPanel(QStringLiteral("Orders by status"), statuses_), 1);
    bars->addWidget(rowPanel(QStringLiteral("Revenue by service"), services_), 1);
    column->addLayout(bars);

    customers_ = new TopCustomersList;
    customers_->setFixedHeight(260);
    auto *team = new QWidget;
    auto *teamLayout = new QVBoxLayout(team);
    teamLayout->setContentsMargins(0, 0, 0, 0);
    // Positions matter here too: rebuild() writes the shift count, the rating and the reliability
    // to rows 0, 1 and 2.
    const std::array<const char *, 3> teamLabels{"On shift now", "Average rating", "Reliability"};
    for (size_t i = 0; i < teamLabels.size(); ++i) {
        team_[i] = new FieldRow(QString::fromLatin1(teamLabels[i]), {}, i == 0);
        team_[i]->setObjectName(QStringLiteral("team%1").arg(i));
        teamLayout->addWidget(team_[i]);
    }
    auto *lists = new QHBoxLayout;
    lists->setSpacing(16);
    // The stretches of 3 and 2 split the row: with 1000px left after the spacing, about 600 go to
    // the customers and 400 to the team.
    lists->addWidget(rowPanel(QStringLiteral("Top customers"), customers_), 3);
    lists->addWidget(rowPanel(QStringLiteral("Team"), team), 2);
    column->addLayout(lists);
    column->addStretch(1);
    return pageScroll(content);
}

void ReportsPage::showEmpty(const QString &message) {
    // The same message again keeps the existing widget, so repeated rebuilds do not replace the
    // Retry button under the user's pointer.
    if (empty_ && emptyMessage_ == message) {
        states_->setCurrentWidget(empty_);
        return;
    }
    auto *retry = new QPushButton(QStringLiteral("Retry"));
    retry->setObjectName(QStringLiteral("retry"));
    connect(retry, &QPushButton::clicked, this,
            [this] { fireAndForget(controller()->refresh(), QStringLiteral("reports refresh")); });
    auto *empty = new EmptyState(kInsightsGlyph, QStringLiteral("No figures yet"), message, retry);
    empty->setObjectName(QStringLiteral("reportsEmpty"));
    states_->addWidget(empty);
    // The new state is shown before the old one is deleted, so the stack does not fall back to
    // another page in between. On the first call empty_ is null and the delete does nothing.
    states_->setCurrentWidget(empty);
    delete empty_;
    empty_ = empty;
    emptyMessage_ = message;
}

void ReportsPage::rebuild() {
    period_->setPeriod(controller()->period());
    // Held as a local for the whole function, because the references taken below point into it.
    const std::optional<DashboardSnapshot> figures = controller()->snapshot();
    // Loading counts only while there is nothing to show: a refresh with figures present leaves
    // them on screen instead of going back to placeholders.
    const bool loadingWithoutFigures = !figures && controller()->loading();
    const std::optional<QString> &error = controller()->error();
    // An error comes first, even when figures are present, so older figures can stand under a
    // subtitle that says what went wrong.
    frame_->setSubtitle(error                   ? *error
                        : loadingWithoutFigures ? QStringLiteral("Loading figures from the server\u2026")
                                                : QStringLiteral("Figures from the server for ") +
                                                      analyticsPeriodLabel(controller()->period()).toLower());
    // Without figures the widgets keep their old contents, hidden behind another face. A running
    // load wins over an error here: the placeholders show, and the error is left to the subtitle.
    if (!figures) {
        if (loadingWithoutFigures)
            states_->setCurrentWidget(loading_);
        else
            showEmpty(error.value_or(kNoFiguresText));
        return;
    }
    states_->setCurrentWidget(figures_);

    const AnalyticsSummary &s = figures->summary;
    // Each change may be absent, and its caption then says that there is no earlier period.
    const AnalyticsDeltas &d = figures->deltas;
    tiles_[0]->setValue(formatAmount(s.totalRevenue));
    tiles_[0]->setCaption(deltaText(d.revenue));
    tiles_[1]->setValue(QString::number(s.orderVolume));
    tiles_[1]->setCaption(deltaText(d.volume));
    tiles_[2]->setValue(formatAmount(s.avgOrderValue));
    tiles_[2]->setCaption(deltaText(d.avgValue));
    tiles_[3]->setValue(deliveredRateText(s.deliveredRate));
    tiles_[3]->setCaption(deltaText(d.deliveredRate));

    trend_->setMonths(std::vector<MonthlyRevenue>(figures->monthlyRevenue.begin(), figures->monthlyRevenue.end()));
    // A status without an entry counts as 0, and looking it up with find() leaves the snapshot
    // unchanged.
    statuses_->setItems(statusBars([&](OrderStatus status) -> double {
        const auto it = figures->statusCounts.find(status);
        return it == figures->statusCounts.end() ? 0 : double(it->second);
    }));
    // Looked up on each rebuild rather than stored, so the bars take the brand colour in force at
    // that moment.
    const QColor accent = desktopThemeAt(this)->brand().primary;
    std::vector<BarItem> services;
    for (ServiceType type : kServiceOrder)
        services.push_back({serviceTypeLabel(type), serviceAmountOf(figures->serviceBreakdown, type), accent});
    services_->setItems(std::move(services));

    customers_->setCustomers(figures->topCustomers);
    const TeamSnapshot &t = figures->team;
    // Reads as "3 of 8": those on shift out of the whole team.
    team_[0]->setValue(QStringLiteral("%1 of %2").arg(t.onShift).arg(t.total));
    team_[1]->setValue(toFixedHalfAway(t.avgRating, 1));
    team_[2]->setValue(QString::number(t.avgReliability) + QStringLiteral("%"));
}

} // namespace corvela::desk
