#pragma once

#include "features/analytics/models/dashboard_snapshot.h"
#include "features/orders/models/order.h"

#include <QWidget>

#include <optional>

namespace corvela {

class Shimmer;

// The figures the revenue card shows.
struct DashboardFigures {
    double revenue = 0;
    qint64 orders = 0;
    qint64 pending = 0;
    qint64 delivered = 0;
    bool operator==(const DashboardFigures &) const = default;
};

// The dashboard's revenue card: the revenue (a tap opens the analytics) over three
// counters that open the order list filtered to their status; a skeleton while the first
// figures load.
class DashboardGridCards : public QWidget {
    Q_OBJECT
public:
    explicit DashboardGridCards(QWidget *parent = nullptr);

    // The snapshot's figures, each missing one from the local orders.
    static DashboardFigures figures(const std::optional<DashboardSnapshot> &snapshot, const QList<Order> &orders);

    void setInputs(const std::optional<DashboardSnapshot> &snapshot, bool loading);
    bool showsSkeleton() const;
    const DashboardFigures &shown() const { return figures_; }
    QString revenueText() const;
    // Where the amount and each counter (0 Orders, 1 Pending, 2 Delivered) sit.
    QRect amountRect() const;
    QRect counterRect(int index) const;
    QSize sizeHint() const override { return {360, 210}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    DashboardFigures figures_;
    bool skeleton_ = false;
    Shimmer *shimmer_;
};

} // namespace corvela
