#pragma once

#include "desktop/pages/dashboard/analytics_page.h"

#include <array>
#include <optional>

class QAction;
class QStackedWidget;

namespace corvela::desk {

class DesktopPage;
class FieldRow;
class LabeledBars;
class PeriodBox;
class RevenueTrend;
class StatTile;
class TopCustomersList;

// The owner's detailed figures for a period: four figures with their change against the
// previous period, revenue by month, orders by status, revenue by service, the top
// customers and the team. Everything comes from the page's own analytics controller.
class ReportsPage : public AnalyticsPage {
    Q_OBJECT
public:
    explicit ReportsPage(QWidget *parent = nullptr);
    ReportsPage(QWidget *parent, const AnalyticsControllerOptions &options);

private:
    QWidget *buildFigures();
    QWidget *buildLoading();
    void rebuild() override;
    void showEmpty(const QString &message);

    DesktopPage *frame_ = nullptr;
    PeriodBox *period_ = nullptr;
    QStackedWidget *states_ = nullptr;
    QWidget *empty_ = nullptr;
    std::optional<QString> emptyMessage_;
    QWidget *loading_ = nullptr;
    QWidget *figures_ = nullptr;
    std::array<StatTile *, 4> tiles_{};
    RevenueTrend *trend_ = nullptr;
    LabeledBars *statuses_ = nullptr;
    LabeledBars *services_ = nullptr;
    TopCustomersList *customers_ = nullptr;
    std::array<FieldRow *, 3> team_{};
};

} // namespace corvela::desk
