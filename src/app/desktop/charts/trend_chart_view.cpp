/*
 * Draws months as a line over a filled area, with a dot for each month and a tooltip that follows
 * the pointer. A month's index in months_ is its x value throughout, linking the series, the axis
 * range, the labels under the plot and the tooltip lookup. setData replaces all series and axes
 * and stores the ticks and labels that drawForeground later paints in the margins. The horizontal
 * range depends on the plot's pixel width, so it is fitted after new data and again when the plot
 * area changes.
 */
#include "desktop/charts/trend_chart_view.h"

#include "core/formatters/formatters.h"
#include "desktop/charts/chart_axis.h"
#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"

#include <QEasingCurve>

#include <algorithm>
#include <QGraphicsLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>

namespace corvela::desk {

namespace {

constexpr double kSmallDot = 3, kCurrentDot = 4.5, kRing = 2;
constexpr int kLeftMargin = 64, kBottomMargin = 26;
// The plot area clips its series: the first and last months' dots keep this much room.
constexpr double kEdgeRoom = kCurrentDot + kRing + 1;

QScatterSeries *dots(double radius, const Brand &brand) {
    auto *s = new QScatterSeries;
    s->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    // The diameter takes in the ring: a radius of 3 gives 10 and the current month's 4.5 gives 13.
    // Half of 13 plus 1 px is the 7.5 px of kEdgeRoom, so a change here must be matched there.
    s->setMarkerSize(2 * (radius + kRing / 2) + kRing);
    s->setColor(brand.primary);
    s->setBorderColor(brand.surface);
    QPen pen(brand.surface, kRing);
    s->setPen(pen);
    return s;
}

// Leaves the axis only the value range and grid lines; its labels are hidden so that they do not
// appear twice.
QCategoryAxis *axis(const QFont &font) {
    auto *a = new QCategoryAxis;
    a->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    a->setLabelsFont(font);
    a->setLabelsVisible(false); // drawn by the view
    a->setTitleVisible(false);
    a->setLineVisible(false);
    a->setGridLinePen(QPen(kLine, 1));
    a->setShadesVisible(false);
    a->setMinorGridLineVisible(false);
    return a;
}

} // namespace

TrendChartView::TrendChartView(QWidget *parent) : QChartView(new QChart, parent) {
    setRenderHint(QPainter::Antialiasing);
    // Without tracking, move events arrive only while a button is held and the tooltip would not
    // follow a plain hover.
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("background: transparent;"));
    QChart *c = chart();
    c->legend()->hide();
    c->setBackgroundVisible(false);
    c->setPlotAreaBackgroundVisible(false);
    c->setBackgroundRoundness(0);
    c->layout()->setContentsMargins(0, 0, 0, 0);
    // The left and bottom margins are the space drawForeground writes in, so both must use the
    // same constants.
    c->setMargins(QMargins(kLeftMargin, 8, 12, kBottomMargin));
    c->setAnimationDuration(150);
    c->setAnimationEasingCurve(QEasingCurve::Linear);

    tip_ = new QLabel(this);
    tip_->setObjectName(QStringLiteral("chartTooltip"));
    tip_->setAlignment(Qt::AlignCenter);
    tip_->setFont(desktopFont(12, 600));
    tip_->setMaximumWidth(120);
    tip_->setStyleSheet(QStringLiteral("QLabel { background: #FFFFFF; color: %1; border: 1px solid %2;"
                                       " border-radius: 6px; padding: 4px 8px; }")
                            .arg(kTextPrimary.name(), kLine.name()));
    tip_->hide();
    connect(c, &QChart::plotAreaChanged, this, &TrendChartView::fitMonths);
}

// Sets the x range so that the end dots fit inside the plot, turning a room given in pixels into
// months.
void TrendChartView::fitMonths() {
    QChart *c = chart();
    const QList<QAbstractAxis *> axes = c->axes(Qt::Horizontal);
    // The plot area can change before the first setData, when there is no axis yet.
    if (axes.isEmpty()) return;
    const int n = int(months_.size());
    // A single month still needs a span to sit in.
    if (n <= 1) {
        axes.first()->setRange(-0.5, 0.5);
        return;
    }
    const double span = n - 1;
    // With 12 months and a 565 px plot, 11 months share 550 px, so 7.5 px is 0.15 of a month and
    // the range runs from -0.15 to 11.15. The lower bound of 1 keeps the divisor positive while
    // the plot has little or no width.
    const double room = kEdgeRoom * span / std::max(1.0, c->plotArea().width() - 2 * kEdgeRoom);
    axes.first()->setRange(-room, span + room);
}

void TrendChartView::setData(const std::vector<MonthlyRevenue> &months, const Brand &brand) {
    months_ = months;
    QChart *c = chart();
    // Deletes the old series as well, so no pointer to one may be kept across calls.
    c->removeAllSeries();
    for (QAbstractAxis *a : c->axes()) {
        // Removing an axis hands its ownership back to the caller, hence the delete.
        c->removeAxis(a);
        delete a;
    }
    const int n = int(months.size());
    auto *line = new QLineSeries;
    // The area gets its own copy of the points, because the visible line is added to the chart as
    // a series in its own right.
    auto *upper = new QLineSeries;
    QScatterSeries *small = dots(kSmallDot, brand);
    QScatterSeries *current = dots(kCurrentDot, brand);
    // Each month goes into the line, the area's edge and exactly one of the two dot series, chosen
    // by isCurrent.
    for (int i = 0; i < n; ++i) {
        line->append(i, months[i].value);
        upper->append(i, months[i].value);
        (months[i].isCurrent ? current : small)->append(i, months[i].value);
    }
    QColor fill = brand.primary;
    fill.setAlphaF(0.12f);
    auto *area = new QAreaSeries;
    area->setUpperSeries(upper);
    upper->setParent(area); // the area does not own its line
    area->setBrush(fill);
    area->setPen(Qt::NoPen);
    QPen pen(brand.primary, 2.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    line->setPen(pen);
    // Added from back to front, so the dots lie over the line and the line over the area.
    c->addSeries(area);
    c->addSeries(line);
    c->addSeries(small);
    c->addSeries(current);

    const QFont labelFont = desktopFont(11, 500);
    const TrendScale scale = revenueTrendScale(months);
    const QStringList left = revenueTrendLeftLabels(scale);
    ticks_ = scale.ticks;
    leftLabels_ = left;
    QCategoryAxis *y = axis(labelFont);
    // A category runs from the previous end to its own value. The first tick is 0, so the start
    // lies a hair below it to give that category a width; the x axis does the same for month 0.
    y->setStartValue(-scale.top * 1e-9);
    for (int i = 0; i < scale.ticks.size(); ++i) y->append(left[i], scale.ticks[i]);
    y->setRange(0, scale.top);
    QCategoryAxis *x = axis(labelFont);
    x->setGridLineVisible(false);
    x->setStartValue(-1e-9);
    for (int i = 0; i < n; ++i) x->append(months[i].label, i);
    c->addAxis(y, Qt::AlignLeft);
    c->addAxis(x, Qt::AlignBottom);
    // A series can be attached to an axis only once the chart holds both, so this follows all the
    // adds.
    for (QAbstractSeries *s : c->series()) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    // Runs after attaching so that the fitted range is the one that stays. It is called directly
    // because new data need not change the plot area.
    fitMonths();
}

void TrendChartView::drawForeground(QPainter *painter, const QRectF &rect) {
    QChartView::drawForeground(painter, rect);
    if (months_.empty()) return;
    QChart *c = chart();
    const QRectF plot = c->plotArea();
    painter->save();
    painter->setFont(desktopFont(11, 500));
    painter->setPen(kTextSecondary);
    const qreal lineH = painter->fontMetrics().height();
    for (int i = 0; i < ticks_.size(); ++i) {
        // Positions are asked of the chart on each paint, so the labels follow a resize.
        const qreal y = c->mapToPosition(QPointF(0, ticks_[i])).y();
        // The box is 56 px wide, which leaves 8 px between the label and the plot.
        painter->drawText(QRectF(plot.left() - kLeftMargin, y - lineH / 2, kLeftMargin - 8, lineH),
                          Qt::AlignRight | Qt::AlignVCenter, leftLabels_[i]);
    }
    for (int i = 0; i < int(months_.size()); ++i) {
        const qreal x = c->mapToPosition(QPointF(i, 0)).x();
        painter->drawText(QRectF(x - 40, plot.bottom() + 4, 80, kBottomMargin - 4), Qt::AlignHCenter | Qt::AlignTop,
                          months_[size_t(i)].label);
    }
    painter->restore();
}

int TrendChartView::showTipNear(const QPoint &pos) {
    if (months_.empty()) return -1;
    const QPointF value = chart()->mapToValue(mapToScene(pos));
    // Only the horizontal position counts. An x of 3.6 picks month 4, and anything beyond either
    // end picks the first or last month.
    const int i = std::clamp(int(std::lround(value.x())), 0, int(months_.size()) - 1);
    const MonthlyRevenue &m = months_[size_t(i)];
    tip_->setText(m.label + QLatin1Char('\n') + formatAmount(m.value));
    // The size must be settled before the width and height are used for placing.
    tip_->adjustSize();
    const QPoint at = mapFromScene(chart()->mapToPosition(QPointF(i, m.value)));
    // Centres the tip on the point but keeps it inside the view. The inner max stops the upper
    // bound from falling below 0 when the tip is wider than the view, as clamp needs ordered
    // bounds.
    int left = std::clamp(at.x() - tip_->width() / 2, 0, std::max(0, width() - tip_->width()));
    int top = at.y() - tip_->height() - 10;
    // With no room above, the tip goes below the point: a 40 px tip for a point at y 30 would
    // start at -20, so it starts at 40.
    if (top < 0) top = at.y() + 10;
    tip_->move(left, top);
    tip_->show();
    tip_->raise();
    return i;
}

void TrendChartView::mouseMoveEvent(QMouseEvent *event) {
    // The extra 12 px on each side lets the end dots and points on the edge react to a pointer
    // just outside the plot.
    if (chart()->plotArea().adjusted(-12, -12, 12, 12).contains(mapToScene(event->position().toPoint())))
        showTipNear(event->position().toPoint());
    else
        tip_->hide();
    QChartView::mouseMoveEvent(event);
}

void TrendChartView::leaveEvent(QEvent *event) {
    // No move event follows once the pointer has left, so the tip has to be hidden here.
    tip_->hide();
    QChartView::leaveEvent(event);
}

} // namespace corvela::desk
