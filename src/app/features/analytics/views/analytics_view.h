#pragma once

#include "features/analytics/models/analytics_figures.h"
#include "features/analytics/models/analytics_period.h"
#include "features/analytics/models/dashboard_snapshot.h"
#include "features/analytics/models/local_analytics_tally.h"
#include "features/staff/models/attendance_log.h"
#include "features/staff/models/staff_member.h"

#include <QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace corvela {

struct DataChange;
class AnalyticsController;
class AnalyticsSyncStatus;
class RevenueTrendsChart;
class StatusDistributionChart;
class PeriodToggle;
class PullToRefresh;

// What the analytics screen draws: the snapshot's figures, or the local ones.
struct AnalyticsFigures {
    AnalyticsSummary summary;
    AnalyticsDeltas deltas;
    QList<MonthlyRevenue> monthly;
    StatusCounts statuses;
    ServiceAmounts services;
    QList<CustomerSpend> customers;
    TeamSnapshot team;
    // The members on shift now, for the card's best-rated on duty.
    QList<StaffMember> onDuty;
    bool operator==(const AnalyticsFigures &) const = default;

    // Without a snapshot the figures are counted afresh from `orders`.
    static AnalyticsFigures choose(const std::optional<DashboardSnapshot> &snapshot, const QList<Order> &orders,
                                   const QList<StaffMember> &staff, const QList<AttendanceLog> &logs,
                                   AnalyticsPeriod period);
    // The local figures as `tally` keeps them for the list `orders`: the same as counted afresh.
    static AnalyticsFigures counted(const LocalAnalyticsTally &tally, const QList<Order> &orders,
                                    const LocalAnalyticsTally::PositionOf &positionOf, const QList<StaffMember> &staff,
                                    const QList<AttendanceLog> &logs);
};

// The shop's figures for this month or all time: key figures with their changes, the
// revenue bars, the status ring, services, top customers and the team.
class AnalyticsView : public QWidget {
    Q_OBJECT
public:
    explicit AnalyticsView(QWidget *parent = nullptr);
    ~AnalyticsView() override;

    AnalyticsController *controller() const { return controller_; }
    PeriodToggle *toggle() const { return toggle_; }
    AnalyticsSyncStatus *syncStatus() const { return status_; }
    QScrollArea *column() const { return scroll_; }
    bool showsSkeleton() const;
    QWidget *figuresBox() const { return figures_; }
    RevenueTrendsChart *revenueChart() const { return trend_; }
    StatusDistributionChart *statusChart() const { return ring_; }
    // The figures drawn last; none before the first. While the skeleton stands in for
    // them they are neither shown nor brought up to date.
    const std::optional<AnalyticsFigures> &shownFigures() const { return shown_; }

private:
    void rebuild();
    // The figures are back from behind the skeleton: the column goes back to where it was.
    void scrollBack();
    // The local figures follow each changed order while the tally counts.
    void follow(const DataChange &change);
    AnalyticsFigures localFigures(AnalyticsPeriod period);
    void buildFigures(const AnalyticsFigures &figures, AnalyticsPeriod period);
    // Puts fresh in the place of slot, in the same card.
    static void swap(QWidget *&slot, QWidget *fresh);

    LocalAnalyticsTally tally_;
    quint64 tallySerial_ = 0;
    // Made before the controller's own: the tally has taken a change by the time the
    // controller's notice of it redraws the screen.
    QMetaObject::Connection follower_;
    AnalyticsController *controller_;
    QScrollArea *scroll_;
    AnalyticsSyncStatus *status_;
    PeriodToggle *toggle_;
    QWidget *skeleton_;
    // Where the column was scrolled when the skeleton took the figures' place.
    std::optional<int> heldScroll_;
    QWidget *figures_ = nullptr;
    QWidget *grid_ = nullptr;
    RevenueTrendsChart *trend_ = nullptr;
    StatusDistributionChart *ring_ = nullptr;
    QWidget *services_ = nullptr;
    QWidget *customers_ = nullptr;
    QWidget *team_ = nullptr;
    QVBoxLayout *column_;
    std::optional<AnalyticsFigures> shown_;
    std::optional<AnalyticsPeriod> shownPeriod_;
    PullToRefresh *pull_;
};

} // namespace corvela
