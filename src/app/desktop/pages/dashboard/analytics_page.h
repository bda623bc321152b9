#pragma once

#include "features/analytics/models/analytics_period.h"

#include <QWidget>

#include <array>

class QVBoxLayout;

namespace corvela {
class AnalyticsController;
struct AnalyticsControllerOptions;
} // namespace corvela

namespace corvela::desk {

class StatTile;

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

    struct TileSpec {
        const char *name; // the tile's object name
        const char *label;
        char16_t icon;
    };
    // The four key-figure tiles, the first highlighted, not yet placed.
    static std::array<StatTile *, 4> makeTiles(const std::array<TileSpec, 4> &specs);
    // The column of cards inside the page's scrolling body (`content`, a shadow surface).
    static QVBoxLayout *cardColumn(QWidget *content);

private:
    AnalyticsController *controller_;
    bool started_ = false;
};

} // namespace corvela::desk
