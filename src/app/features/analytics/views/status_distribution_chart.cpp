/*
 * Shows order counts per status as a ring with the total in its middle and a legend beside it, or
 * a note when there is nothing to count. The constructor builds the fixed parts once and hands the
 * counts to setCounts, which can be called again at any time with new ones. Each call rebuilds the
 * legend, but keeps the ring's slices while the same statuses are present, so that they animate to
 * their new sizes. sliceStatuses_ remembers which statuses the slices stand for, in slice order.
 */
#include "features/analytics/views/status_distribution_chart.h"

#include "features/analytics/views/analytics_chart_math.h"
#include "features/orders/models/status_pill_colors.h"
#include "phone_widgets/phone_style.h"

#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QGraphicsLayout>
#include <QLabel>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QVBoxLayout>

namespace corvela {

namespace {

constexpr int kRing = 130;

// The legend's colour key, a circle 10 across. It takes the same orderStatusColor as the slice,
// which is what ties a legend line to its part of the ring.
class Dot : public QWidget {
public:
    Dot(QColor color, QWidget *parent) : QWidget(parent), color_(color) { setFixedSize(10, 10); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawEllipse(rect());
    }

private:
    QColor color_;
};

} // namespace

const QString StatusDistributionChart::kEmptyText = QStringLiteral("No orders in this period");

StatusDistributionChart::StatusDistributionChart(StatusCounts counts, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("statusDistributionChart"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(18);
    empty_ = new QLabel(kEmptyText, this);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setFont(phoneFont(14, 600));
    empty_->setStyleSheet(QStringLiteral("color: #716F65;"));
    empty_->setMinimumHeight(kRing);
    row->addWidget(empty_, 1);

    ringBox_ = new QWidget(this);
    ringBox_->setFixedSize(kRing, kRing);
    chart_ = new QChart;
    chart_->legend()->hide();
    chart_->setBackgroundVisible(false);
    chart_->setMargins(QMargins(0, 0, 0, 0));
    chart_->layout()->setContentsMargins(0, 0, 0, 0);
    chart_->setAnimationOptions(QChart::SeriesAnimations);
    chart_->setAnimationDuration(150);
    chart_->setAnimationEasingCurve(QEasingCurve::Linear);
    series_ = new QPieSeries;
    // The pie fills the whole plot area. Together with the margins set to 0 above, this lets the
    // ring reach the edges of its box of kRing.
    series_->setPieSize(1.0);
    // Radius 65 with a hole of 42 leaves the ring's 23 of each side: 46 across.
    series_->setHoleSize(42.0 / 65.0);
    chart_->addSeries(series_);
    auto *view = new QChartView(chart_, ringBox_);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setStyleSheet(QStringLiteral("background: transparent;"));
    view->setGeometry(0, 0, kRing, kRing);
    // Made after the view and in the same parent, so it lies on top of the chart. It covers the
    // whole ring, and without the mouse attribute it would keep the pointer from the slices.
    auto *middle = new QWidget(ringBox_);
    middle->setGeometry(0, 0, kRing, kRing);
    middle->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *centre = new QVBoxLayout(middle);
    centre->setSpacing(0);
    centre->addStretch(1);
    total_ = new QLabel(middle);
    total_->setObjectName(QStringLiteral("ringTotal"));
    total_->setAlignment(Qt::AlignCenter);
    total_->setFont(phoneFont(22, 900));
    centre->addWidget(total_);
    auto *word = new QLabel(QStringLiteral("orders"), middle);
    word->setAlignment(Qt::AlignCenter);
    word->setFont(phoneFont(11, 600));
    word->setStyleSheet(QStringLiteral("color: #716F65;"));
    centre->addWidget(word);
    centre->addStretch(1);
    row->addWidget(ringBox_);

    legendBox_ = new QWidget(this);
    legend_ = new QVBoxLayout(legendBox_);
    legend_->setContentsMargins(0, 0, 0, 0);
    legend_->setSpacing(8);
    row->addWidget(legendBox_, 1, Qt::AlignVCenter);
    // Comes last because setCounts uses the note, the ring, the total and the legend, which must
    // all exist by then.
    setCounts(std::move(counts));
}

// Asks for the box's own hidden flag, not isVisible, so the answer is right even before the window
// is on the screen.
bool StatusDistributionChart::showsRing() const { return !ringBox_->isHidden(); }

QStringList StatusDistributionChart::legendTexts() const {
    QStringList out;
    // Finds the labels by the object name setCounts gives them, so the two names must stay equal.
    for (QLabel *label : legendBox_->findChildren<QLabel *>(QStringLiteral("legendValue"))) out << label->text();
    return out;
}

void StatusDistributionChart::setCounts(StatusCounts counts) {
    counts_ = std::move(counts);
    qint64 total = 0;
    for (const auto &[status, count] : counts_) total += count;
    const bool empty = total <= 0;
    empty_->setVisible(empty);
    ringBox_->setVisible(!empty);
    legendBox_->setVisible(!empty);
    // Deleting a layout does not delete the widgets it arranges, so each line's dot and labels are
    // deleted one by one before the line itself. They go at once, not by deleteLater, or
    // legendTexts could still find the old labels. For a line item->widget() is null, and deleting
    // null does nothing.
    while (QLayoutItem *item = legend_->takeAt(0)) {
        if (QLayout *inner = item->layout()) {
            while (QLayoutItem *child = inner->takeAt(0)) {
                delete child->widget();
                delete child;
            }
        }
        delete item->widget();
        delete item;
    }
    QList<OrderStatus> present;
    // Walks kOrderStatuses, not the counts, so slices and legend lines keep one fixed order. A
    // status that is missing or has a count of 0 gets neither.
    for (OrderStatus status : kOrderStatuses) {
        const auto it = counts_.find(status);
        if (it != counts_.end() && it->second > 0) present << status;
    }
    if (empty) {
        series_->clear();
        // Cleared together with the series: the next counts then differ from this empty list and
        // get new slices. A list left over here would send them to slices that are gone.
        sliceStatuses_.clear();
        return;
    }
    total_->setText(QString::number(total));
    // The same sections: each grows or shrinks from its old size to its new one.
    const bool sameSections = present == sliceStatuses_;
    // Slices are matched to statuses by position alone, so one status more or less means building
    // them all again. Going from 2 and 1 orders to 5 and 1 keeps both slices; going to 5 and 0
    // replaces them with a single one.
    if (!sameSections) {
        series_->clear();
        sliceStatuses_ = present;
    }
    for (int i = 0; i < present.size(); ++i) {
        const OrderStatus status = present[i];
        const auto it = counts_.find(status);
        if (sameSections) {
            // Index i is valid here because the series holds one slice for each entry of
            // sliceStatuses_, which equals present.
            series_->slices().at(i)->setValue(double(it->second));
        } else {
            QPieSlice *slice = series_->append(QString(), double(it->second));
            slice->setColor(orderStatusColor(status));
            slice->setBorderColor(Qt::white);
            slice->setBorderWidth(2);
            slice->setLabelVisible(false);
        }
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(new Dot(orderStatusColor(status), legendBox_));
        auto *name = new QLabel(orderStatusName(status), legendBox_);
        name->setFont(phoneFont(13, 700));
        line->addWidget(name, 1);
        auto *value = new QLabel(QStringLiteral("%1 \u00B7 %2%").arg(it->second).arg(sharePercent(double(it->second), double(total))),
                                 legendBox_);
        value->setObjectName(QStringLiteral("legendValue"));
        value->setFont(phoneFont(12, 700));
        value->setStyleSheet(QStringLiteral("color: #716F65;"));
        line->addWidget(value);
        legend_->addLayout(line);
    }
}

} // namespace corvela
