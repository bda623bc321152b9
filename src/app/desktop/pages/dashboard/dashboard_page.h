#pragma once

#include "desktop/pages/dashboard/analytics_page.h"

#include <array>

class QAction;

namespace corvela::desk {

class DesktopPage;
class LabeledBars;
class LoadingSlot;
class PeriodBox;
class RecentOrdersTable;
class RevenueTrend;
class StatTile;

// The home page: a greeting, four key figures, revenue by month, orders by status and
// the six most recent orders, for the chosen period. The figures are the page's own
// analytics controller's (server totals with local changes laid over them); balances
// owed and the open and ready counts always come from the local data.
class DashboardPage : public AnalyticsPage {
    Q_OBJECT
public:
    explicit DashboardPage(QWidget *parent = nullptr);
    // `options` reach the page's controller (its server client, drain, debounce).
    DashboardPage(QWidget *parent, const AnalyticsControllerOptions &options);

private:
    void build();
    void rebuild() override;

    DesktopPage *frame_ = nullptr;
    PeriodBox *period_ = nullptr;
    std::array<StatTile *, 4> tiles_{};
    std::array<LoadingSlot *, 4> tileSlots_{};
    LoadingSlot *trendSlot_ = nullptr;
    LoadingSlot *barsSlot_ = nullptr;
    RevenueTrend *trend_ = nullptr;
    LabeledBars *bars_ = nullptr;
    RecentOrdersTable *recent_ = nullptr;
};

} // namespace corvela::desk
