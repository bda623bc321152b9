#pragma once

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace corvela {

class AnalyticsController;
class AnalyticsSyncStatus;
class DashboardAppBar;
class DashboardGridCards;
class MainHomeButtons;
class OfflineBanner;
class PullToRefresh;

// The Home tab: greeting bar with the manual sync, offline banner, the dashboard's sync
// note, the revenue card, "Create new order" and the five most recent orders. It owns an
// all-time analytics controller and pulls the shop profile on opening and on return to
// the foreground.
class HomeView : public QWidget {
    Q_OBJECT
public:
    explicit HomeView(QWidget *parent = nullptr);
    ~HomeView() override;

    AnalyticsController *controller() const { return controller_; }
    DashboardAppBar *appBar() const { return bar_; }
    DashboardGridCards *cards() const { return cards_; }
    OfflineBanner *offlineBanner() const { return banner_; }
    AnalyticsSyncStatus *syncStatus() const { return status_; }
    MainHomeButtons *buttons() const { return buttons_; }
    QScrollArea *column() const { return scroll_; }
    // The cards of the recent orders (at most five), or none with the empty card.
    QList<QWidget *> recentCards() const;
    QWidget *emptyRecent() const { return empty_; }
    bool busy() const { return busy_; }

    // Controller refresh, branches, shop profile; once at a time.
    QCoro::Task<void> manualSync();

private:
    void rebuild();
    void rebuildRecent();
    static QCoro::Task<void> refreshShopProfile();
    static QCoro::Task<void> runManualSync(QPointer<HomeView> self);

    AnalyticsController *controller_;
    DashboardAppBar *bar_;
    QScrollArea *scroll_;
    OfflineBanner *banner_;
    AnalyticsSyncStatus *status_;
    DashboardGridCards *cards_;
    MainHomeButtons *buttons_;
    QVBoxLayout *recent_;
    QWidget *empty_;
    PullToRefresh *pull_;
    bool busy_ = false;
};

} // namespace corvela
