/*
 * Shared base for analytics pages: it owns the controller, starts it on first show, redraws
 * through rebuild() on its changes, and offers helpers for tiles and card columns.
 */
#include "desktop/pages/dashboard/analytics_page.h"

#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "desktop/charts/stat_tile.h"
#include "features/analytics/data/analytics_controller.h"

#include <QVBoxLayout>

namespace corvela::desk {

AnalyticsPage::AnalyticsPage(AnalyticsPeriod period, const AnalyticsControllerOptions &options, QWidget *parent)
    : QWidget(parent), controller_(new AnalyticsController(period, options, this)) {}

AnalyticsPage::~AnalyticsPage() {
    // The page's own part is gone by now: nothing may call rebuild() any more.
    controller_->disconnect(this);
    AppData::notifier()->disconnect(this);
    // Comes after the disconnects, so a signal sent while disposing cannot reach this
    // half-destroyed page.
    controller_->dispose();
}

void AnalyticsPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Qt sends a show event each time the page is shown again, so the flag keeps the controller
    // from being started twice.
    if (started_) return;
    started_ = true;
    controller_->start();
}

void AnalyticsPage::watchChanges() {
    connect(controller_, &AnalyticsController::changed, this, [this] { rebuild(); });
    // Draws the current state at once instead of waiting for the first change.
    rebuild();
}

std::array<StatTile *, 4> AnalyticsPage::makeTiles(const std::array<TileSpec, 4> &specs) {
    std::array<StatTile *, 4> tiles{};
    for (size_t i = 0; i < specs.size(); ++i) {
        tiles[i] = new StatTile(QString::fromLatin1(specs[i].label), {}, {}, specs[i].icon, i == 0);
        tiles[i]->setObjectName(QString::fromLatin1(specs[i].name));
    }
    return tiles;
}

QVBoxLayout *AnalyticsPage::cardColumn(QWidget *content) {
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(16);
    return column;
}

} // namespace corvela::desk
