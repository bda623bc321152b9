/*
 * Offers the analytics periods in a combo box and stores each period's number as its entry's data,
 * so reading and selecting do not depend on the row order.
 */
#include "desktop/pages/dashboard/period_box.h"

#include <QSignalBlocker>

namespace corvela::desk {

PeriodBox::PeriodBox(AnalyticsPeriod period, QWidget *parent) : QComboBox(parent) {
    setObjectName(QStringLiteral("period"));
    setFixedWidth(150);
    for (AnalyticsPeriod p : kAnalyticsPeriods) addItem(analyticsPeriodLabel(p), int(p));
    setPeriod(period);
    // activated also fires when the user picks the entry already shown, so `chosen` can repeat the
    // current period.
    connect(this, &QComboBox::activated, this, [this] { emit chosen(this->period()); });
}

void PeriodBox::setPeriod(AnalyticsPeriod period) {
    // Holds back all of the box's signals, not only `chosen`, until the method returns.
    const QSignalBlocker block(this);
    setCurrentIndex(findData(int(period)));
}

AnalyticsPeriod PeriodBox::period() const { return AnalyticsPeriod(currentData().toInt()); }

} // namespace corvela::desk
