#pragma once

#include "features/analytics/models/analytics_figures.h"

#include <QWidget>

namespace corvela {

// Revenue per service as rows with a share bar, highest first.
class ServiceBreakdownChart : public QWidget {
    Q_OBJECT
public:
    static const QString kEmptyText; // "No service revenue in this period"
    explicit ServiceBreakdownChart(ServiceAmounts amounts, QWidget *parent = nullptr);

    // Label and "<n>% of revenue" of each row, in their order.
    QStringList rowTexts() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ServiceAmounts rows_;
    double total_ = 0;
};

} // namespace corvela
