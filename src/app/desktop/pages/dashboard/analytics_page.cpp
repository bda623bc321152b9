#include "desktop/pages/dashboard/analytics_page.h"

#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "features/analytics/data/analytics_controller.h"

namespace corvela::desk {

AnalyticsPage::AnalyticsPage(AnalyticsPeriod period, const AnalyticsControllerOptions &options, QWidget *parent)
    : QWidget(parent), controller_(new AnalyticsController(period, options, this)) {}

AnalyticsPage::~AnalyticsPage() { controller_->dispose(); }

void AnalyticsPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (started_) return;
    started_ = true;
    controller_->start();
}

void AnalyticsPage::watchChanges() {
    connect(controller_, &AnalyticsController::changed, this, [this] { rebuild(); });
    connect(AppData::notifier(), &AppDataNotifier::revisionChanged, this, [this] { rebuild(); });
    rebuild();
}

} // namespace corvela::desk
