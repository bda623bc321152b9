#pragma once

#include "features/analytics/models/analytics_figures.h"

#include <QWidget>

namespace corvela {

// The best-spending customers, ranked, the first with an award.
class TopCustomersCard : public QWidget {
    Q_OBJECT
public:
    static const QString kEmptyText; // "No customers in this period"
    explicit TopCustomersCard(QList<CustomerSpend> customers, QWidget *parent = nullptr);
    int rows() const { return int(customers_.size()); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<CustomerSpend> customers_;
};

} // namespace corvela
