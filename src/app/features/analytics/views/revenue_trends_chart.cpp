#include "features/analytics/views/revenue_trends_chart.h"

#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QGraphicsLayout>
#include <QGraphicsPathItem>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedBarSeries>
#include <QApplication>
#include <QToolTip>
#include <QValueAxis>
#include <QVariantAnimation>

namespace corvela {

namespace {
constexpr int kHeight = 260;
constexpr int kLeft = 44;
constexpr int kBottom = 30;
constexpr int kBarWidth = 26;
constexpr qreal kBarRadius = 8;
constexpr int kAnimationMs = 150;
constexpr int kMinTouch = 24;

// A bar with its top corners rounded and a square foot on the axis.
QPainterPath roundedTop(const QRectF &bar) {
    QPainterPath path;
    if (bar.isEmpty()) return path;
    const qreal r = std::min({kBarRadius, bar.width() / 2, bar.height()});
    path.moveTo(bar.bottomLeft());
    path.lineTo(bar.left(), bar.top() + r);
    path.arcTo(QRectF(bar.left(), bar.top(), 2 * r, 2 * r), 180, -90);
    path.lineTo(bar.right() - r, bar.top());
    path.arcTo(QRectF(bar.right() - 2 * r, bar.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(bar.bottomRight());
    path.closeSubpath();
    return path;
}

// Where bar `index` of `count` stands in the plot: its centre line, and the height that
// `value` reaches on a scale up to `top`.
struct BarColumn {
    double centre;
    double height;
};
BarColumn barColumn(const QRectF &plot, qsizetype index, qsizetype count, double value, double top) {
    return {plot.left() + (double(index) + 0.5) * plot.width() / double(count),
            std::clamp(value / top, 0.0, 1.0) * plot.height()};
}
} // namespace

const QString RevenueTrendsChart::kEmptyText = QStringLiteral("No sales data yet.");

RevenueTrendsChart::RevenueTrendsChart(QList<MonthlyRevenue> months, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("revenueTrendsChart"));
    setFixedHeight(kHeight);
    empty_ = new QLabel(kEmptyText, this);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setFont(phoneFont(14, 600));
    empty_->setStyleSheet(QStringLiteral("color: #716F65;"));

    chart_ = new QChart;
    chart_->legend()->hide();
    chart_->setBackgroundVisible(false);
    chart_->setPlotAreaBackgroundVisible(false);
    chart_->setMargins(QMargins(0, 0, 0, 0));
    chart_->layout()->setContentsMargins(0, 0, 0, 0);
    chart_->setAnimationOptions(QChart::SeriesAnimations);
    chart_->setAnimationDuration(kAnimationMs);
    chart_->setAnimationEasingCurve(QEasingCurve::Linear);
    // Two stacked sets, so that only the current month takes the solid fill.
    series_ = new QStackedBarSeries;
    current_ = new QBarSet(QStringLiteral("current"));
    others_ = new QBarSet(QStringLiteral("others"));
    current_->setPen(Qt::NoPen);
    others_->setPen(Qt::NoPen);
    current_->setBrush(Qt::transparent);
    others_->setBrush(Qt::transparent);
    series_->append(others_);
    series_->append(current_);
    chart_->addSeries(series_);
    axis_ = new QValueAxis;
    axis_->setTickType(QValueAxis::TicksDynamic);
    axis_->setTickAnchor(0);
    axis_->setLabelFormat(QStringLiteral("%.0f"));
    axis_->setLabelsFont(phoneFont(10, 600));
    axis_->setLabelsColor(kMutedGrey);
    axis_->setGridLineColor(QColor(0xEE, 0xEE, 0xEE));
    axis_->setGridLinePen(QPen(QColor(0xEE, 0xEE, 0xEE), 1));
    axis_->setLineVisible(false);
    axis_->setMinorGridLineVisible(false);
    chart_->addAxis(axis_, Qt::AlignLeft);
    series_->attachAxis(axis_);
    auto *categories = new QBarCategoryAxis;
    categories->setGridLineVisible(false);
    categories->setLineVisible(false);
    categories->setLabelsVisible(false);
    chart_->addAxis(categories, Qt::AlignBottom);
    series_->attachAxis(categories);

    grow_ = new QVariantAnimation(this);
    grow_->setDuration(kAnimationMs);
    grow_->setEasingCurve(QEasingCurve::Linear);
    grow_->setStartValue(0.0);
    grow_->setEndValue(1.0);
    connect(grow_, &QVariantAnimation::valueChanged, this, [this](const QVariant &step) {
        const double t = step.toDouble();
        for (qsizetype i = 0; i < months_.size(); ++i)
            drawnValues_[i] = fromValues_.value(i) + (months_.at(i).value - fromValues_.value(i)) * t;
        drawBars();
    });
    connect(chart_, &QChart::plotAreaChanged, this, [this] { drawBars(); });

    view_ = new QChartView(chart_, this);
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setFrameShape(QFrame::NoFrame);
    // The pointer over a bar, or a press on it, shows its tooltip: the chart's own hover
    // reports never reach a bar drawn over the series.
    view_->viewport()->setMouseTracking(true);
    view_->viewport()->installEventFilter(this);
    setMonths(std::move(months));
}

bool RevenueTrendsChart::showsChart() const { return !view_->isHidden(); }

QString RevenueTrendsChart::tooltipFor(int index) const {
    if (index < 0 || index >= months_.size()) return {};
    return QStringLiteral("GH\u20B5 ") + QString::number(months_.at(index).value, 'f', 2);
}

void RevenueTrendsChart::setMonths(QList<MonthlyRevenue> months) {
    months_ = std::move(months);
    scale_ = revenueScale(months_);
    const bool empty = months_.isEmpty();
    empty_->setVisible(empty);
    view_->setVisible(!empty);
    const LaundryColors colors = MainAppColors::of(this);
    const QColor primary = colors.kPrimaryColor();
    // Set again only when it changes: a new style sheet takes a shown tooltip away.
    const QString sheet(QStringLiteral("QChartView { background: transparent; border: none; }"
                                        "QToolTip { color: #FFFFFF; background-color: %1; border: none;"
                                        " border-radius: 6px; padding: 4px 8px; font-family: \"%2\";"
                                        " font-size: 12px; font-weight: 700; }")
                            .arg(colors.kTextColor().name(), phoneFont(12).family()));
    if (view_->styleSheet() != sheet) view_->setStyleSheet(sheet);
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, primary);
    gradient.setColorAt(1, colors.kTertiaryColor());
    while (bars_.size() < months_.size()) {
        auto *bar = new QGraphicsPathItem(chart_);
        bar->setPen(Qt::NoPen);
        bar->setAcceptedMouseButtons(Qt::NoButton);
        bar->setZValue(100);
        bars_ << bar;
    }
    while (bars_.size() > months_.size()) delete bars_.takeLast();
    for (qsizetype i = 0; i < months_.size(); ++i)
        bars_[i]->setBrush(months_.at(i).isCurrent ? QBrush(primary) : QBrush(gradient));
    // Each bar grows from what is drawn now to its new value; a new bar from the axis.
    drawnValues_.resize(months_.size(), 0.0);
    fromValues_ = drawnValues_;
    QList<qreal> currentValues, otherValues;
    QStringList labels;
    for (const MonthlyRevenue &m : months_) {
        currentValues << (m.isCurrent ? m.value : 0);
        otherValues << (m.isCurrent ? 0 : m.value);
        labels << m.label;
    }
    if (current_->count() == currentValues.size()) {
        // Same bars: each moves from its old height to its new one.
        for (int i = 0; i < currentValues.size(); ++i) {
            current_->replace(i, currentValues[i]);
            others_->replace(i, otherValues[i]);
        }
    } else {
        current_->remove(0, current_->count());
        others_->remove(0, others_->count());
        current_->append(currentValues);
        others_->append(otherValues);
    }
    if (auto *categories = qobject_cast<QBarCategoryAxis *>(chart_->axes(Qt::Horizontal).value(0))) {
        categories->clear();
        categories->append(labels);
    }
    axis_->setRange(0, scale_.top);
    axis_->setTickInterval(scale_.step);
    grow_->stop();
    grow_->start();

    qDeleteAll(values_);
    qDeleteAll(monthLabels_);
    values_.clear();
    monthLabels_.clear();
    for (const MonthlyRevenue &m : months_) {
        auto *value = new QLabel(QString::number(std::llround(m.value)), this);
        value->setFont(phoneFont(10, 800));
        value->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                 .arg((m.isCurrent ? primary : kMutedGrey).name()));
        value->setAlignment(Qt::AlignCenter);
        value->setVisible(!empty);
        // The pointer passes through the labels to the bars under them.
        value->setAttribute(Qt::WA_TransparentForMouseEvents);
        values_ << value;
        auto *month = new QLabel(m.label, this);
        month->setFont(phoneFont(11, m.isCurrent ? 900 : 600));
        month->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                 .arg((m.isCurrent ? primary : kMutedGrey).name()));
        month->setAlignment(Qt::AlignCenter);
        month->setAttribute(Qt::WA_TransparentForMouseEvents);
        monthLabels_ << month;
    }
    placeLabels();
}

QRectF RevenueTrendsChart::touchArea(int index) const {
    if (index < 0 || index >= months_.size()) return {};
    // The bar's column from the axis to its top, a little wider than the bar: a short bar,
    // or one of nothing, is still a finger's height to touch.
    const QRectF plot = chart_->plotArea();
    const auto [cx, h] = barColumn(plot, index, months_.size(), months_.at(index).value, scale_.top);
    QRectF column(cx - kBarWidth / 2.0 - 4, plot.bottom() - std::max<double>(h, kMinTouch), kBarWidth + 8,
                  std::max<double>(h, kMinTouch));
    const QPointF topLeft = view_->viewport()->mapTo(this, view_->mapFromScene(chart_->mapToScene(column.topLeft())));
    return QRectF(topLeft, column.size());
}

int RevenueTrendsChart::barAt(const QPoint &at) const {
    for (int i = 0; i < int(months_.size()); ++i)
        if (touchArea(i).contains(at)) return i;
    return -1;
}

// Qt keeps a tooltip on the screen only: beside the last bars it would hang past the
// phone's window.
void RevenueTrendsChart::keepTipInsideWindow() const {
    const QRect inside(window()->mapToGlobal(QPoint(0, 0)), window()->size());
    for (QWidget *tip : QApplication::topLevelWidgets()) {
        if (!tip->inherits("QTipLabel") || !tip->isVisible()) continue;
        QRect placed = tip->frameGeometry();
        if (placed.right() > inside.right()) placed.moveRight(inside.right());
        if (placed.left() < inside.left()) placed.moveLeft(inside.left());
        if (placed.bottom() > inside.bottom()) placed.moveBottom(inside.bottom());
        if (placed.topLeft() != tip->frameGeometry().topLeft()) tip->move(placed.topLeft());
    }
}

bool RevenueTrendsChart::eventFilter(QObject *watched, QEvent *event) {
    if (watched != view_->viewport()) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    // A tooltip hides itself on every press and release: it comes again after both, so a
    // tap or a click leaves it shown.
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        QWidget *viewport = view_->viewport();
        const QPoint inViewport = static_cast<QMouseEvent *>(event)->position().toPoint();
        const int index = barAt(viewport->mapTo(this, inViewport));
        if (index < 0) {
            QToolTip::hideText();
            break;
        }
        // Shown while the pointer stays over this bar; the tip hides itself once it leaves.
        const QRectF area = touchArea(index);
        QToolTip::showText(viewport->mapToGlobal(inViewport), tooltipFor(index), viewport,
                           QRect(viewport->mapFrom(this, area.topLeft().toPoint()), area.size().toSize()));
        keepTipInsideWindow();
        break;
    }
    case QEvent::Leave: QToolTip::hideText(); break;
    // The pointer at rest asks the chart's scene for a tooltip, and the scene, whose items
    // carry none, would take this one away.
    case QEvent::ToolTip: return true;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

QRectF RevenueTrendsChart::barRect(int index) const {
    if (index < 0 || index >= bars_.size()) return {};
    const QRectF inScene = chart_->mapRectToScene(bars_.at(index)->path().boundingRect());
    const QPointF topLeft = view_->viewport()->mapTo(this, view_->mapFromScene(inScene.topLeft()));
    return QRectF(topLeft, inScene.size());
}

void RevenueTrendsChart::drawBars() {
    const qsizetype n = std::min(bars_.size(), drawnValues_.size());
    if (n == 0) return;
    const QRectF plot = chart_->plotArea();
    for (qsizetype i = 0; i < n; ++i) {
        const auto [cx, h] = barColumn(plot, i, n, drawnValues_.at(i), scale_.top);
        bars_[i]->setPath(roundedTop(QRectF(cx - kBarWidth / 2.0, plot.bottom() - h, kBarWidth, h)));
    }
}

void RevenueTrendsChart::resizeEvent(QResizeEvent *) {
    empty_->setGeometry(rect());
    view_->setGeometry(rect());
    placeLabels();
}

void RevenueTrendsChart::placeLabels() {
    const int n = int(months_.size());
    if (n == 0) return;
    // The plot leaves the side label areas free.
    chart_->setPlotArea(QRectF(kLeft, 12, std::max(1, width() - kLeft - 8), std::max(1, height() - 12 - kBottom)));
    const QRectF plot = chart_->plotArea();
    series_->setBarWidth(std::clamp(kBarWidth / (plot.width() / n), 0.05, 0.9));
    for (int i = 0; i < n; ++i) {
        // Both labels sit on their bar's centre line in the plot: the value just above the
        // bar's top (on the axis for a month of nothing), the month below the axis.
        const auto [cx, h] = barColumn(plot, i, n, months_.at(i).value, scale_.top);
        const double top = plot.bottom() - h;
        QLabel *value = values_.at(i);
        value->adjustSize();
        value->move(int(cx - value->width() / 2.0), int(top - value->height() - 2));
        value->raise();
        QLabel *month = monthLabels_.at(i);
        month->adjustSize();
        month->move(int(cx - month->width() / 2.0), int(plot.bottom() + 6));
        month->raise();
    }
    drawBars();
}

} // namespace corvela
