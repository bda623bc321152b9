#pragma once

#include "features/analytics/models/analytics_period.h"

#include <QWidget>

namespace corvela {
class AnalyticsController;
struct AnalyticsControllerOptions;
} // namespace corvela

namespace corvela::desk {

// A page with its own analytics controller: created with the page, started when the
// page is first shown, disposed of with it. The page rebuilds whenever the figures or
// the local data change.
class AnalyticsPage : public QWidget {
    Q_OBJECT
public:
    ~AnalyticsPage() override;
    AnalyticsController *controller() const { return controller_; }

protected:
    AnalyticsPage(AnalyticsPeriod period, const AnalyticsControllerOptions &options, QWidget *parent);
    void showEvent(QShowEvent *event) override;
    // Called once the page is built: listens for changes and rebuilds now.
    void watchChanges();
    virtual void rebuild() = 0;

private:
    AnalyticsController *controller_;
    bool started_ = false;
};

} // namespace corvela::desk
