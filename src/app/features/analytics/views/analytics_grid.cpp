/*
 * Lays out four key figures as cards in a two by two grid, each painted by hand in one paint
 * event. The grid turns the summary into texts and the changes into chips when it is constructed,
 * and the cards keep those copies. There is no setter, so new figures need a new grid. The two
 * list methods read the texts back from the cards themselves, so they report what is painted.
 */
#include "features/analytics/views/analytics_grid.h"

#include "core/formatters/formatters.h"
#include "features/analytics/views/analytics_chart_math.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QGridLayout>
#include <QPainter>

namespace corvela {

namespace {

// One key figure: icon and change chip, the figure scaled to fit, the label.
class KpiCard : public QWidget {
public:
    KpiCard(QString label, QString figure, char16_t icon, DeltaChip chip, QWidget *parent)
        : QWidget(parent), label_(std::move(label)), figure_(std::move(figure)), icon_(icon), chip_(std::move(chip)) {
        setObjectName(QStringLiteral("kpiCard"));
        setAccessibleName(label_);
        setFixedHeight(124);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    const QString &figure() const { return figure_; }
    const DeltaChip &chip() const { return chip_; }

protected:
    void paintEvent(QPaintEvent *) override {
        const QColor primary = MainAppColors::of(this).kPrimaryColor();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0xE6, 0xE0, 0xD6), 1));
        p.setBrush(Qt::white);
        // The half-pixel inset centres the 1 px outline on whole pixels, so that it is neither
        // blurred nor cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
        const QRectF tile(14, 14, 36, 36);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(primary, 0.10));
        p.drawRoundedRect(tile, 10, 10);
        p.setPen(primary);
        p.setFont(phoneIconFont(20));
        p.drawText(tile, Qt::AlignCenter, glyph(icon_));
        const QFont chipFont = phoneFont(10, 800);
        // The chip is as wide as its text plus 7 px on either side, and grows leftwards from a
        // fixed right margin of 14 px.
        const int chipWidth = QFontMetrics(chipFont).horizontalAdvance(chip_.text) + 14;
        const QRectF chip(width() - 14 - chipWidth, 20, chipWidth, 22);
        p.setPen(Qt::NoPen);
        p.setBrush(chip_.background);
        p.drawRoundedRect(chip, 11, 11);
        p.setPen(chip_.foreground);
        p.setFont(chipFont);
        p.drawText(chip, Qt::AlignCenter, chip_.text);
        QFont big = phoneFont(22, 800);
        const int room = width() - 28;
        // Shrinks the figure one pixel at a time until it fits the width between the margins, but
        // not below 10 px. This needs a font sized in pixels: pixelSize() is -1 for a point-sized
        // one, and the loop would end at once.
        while (big.pixelSize() > 10 && QFontMetrics(big).horizontalAdvance(figure_) > room)
            big.setPixelSize(big.pixelSize() - 1);
        p.setPen(QColor(0x11, 0x18, 0x27));
        p.setFont(big);
        p.drawText(QRect(14, 58, room, 30), Qt::AlignLeft | Qt::AlignVCenter, figure_);
        p.setPen(kMutedGrey);
        p.setFont(phoneFont(12, 600));
        p.drawText(QRect(14, 90, room, 20), Qt::AlignLeft | Qt::AlignVCenter, label_);
    }

private:
    QString label_;
    QString figure_;
    char16_t icon_;
    DeltaChip chip_;
};

} // namespace

AnalyticsGrid::AnalyticsGrid(const AnalyticsSummary &summary, const AnalyticsDeltas &deltas, AnalyticsPeriod period,
                             QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("analyticsGrid"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(12);
    struct Kpi {
        QString label;
        QString figure;
        char16_t icon;
        std::optional<double> change;
    };
    const Kpi kpis[] = {
        {QStringLiteral("Total Revenue"), formatAmount(summary.totalRevenue), 0xE263, deltas.revenue},
        {QStringLiteral("Order Volume"), QString::number(summary.orderVolume), 0xE8B0, deltas.volume},
        {QStringLiteral("Avg Order Value"), formatAmount(summary.avgOrderValue), 0xE54E, deltas.avgValue},
        {QStringLiteral("Delivered Rate"), toFixedHalfAway(summary.deliveredRate, 0) + QStringLiteral("%"), 0xE2E6,
         deltas.deliveredRate},
    };
    // Fills row by row: card 2 lands in row 1, column 0. For the all-time period deltaChip()
    // ignores the change it is given.
    for (int i = 0; i < 4; ++i)
        grid->addWidget(new KpiCard(kpis[i].label, kpis[i].figure, kpis[i].icon, deltaChip(period, kpis[i].change), this),
                        i / 2, i % 2);
}

QStringList AnalyticsGrid::figures() const {
    QStringList out;
    // The cards are found by object name because KpiCard has no Q_OBJECT for a typed search. The
    // cast holds only while no other child widget bears the name "kpiCard".
    for (QWidget *w : findChildren<QWidget *>(QStringLiteral("kpiCard"))) out << static_cast<KpiCard *>(w)->figure();
    return out;
}

QStringList AnalyticsGrid::chips() const {
    QStringList out;
    for (QWidget *w : findChildren<QWidget *>(QStringLiteral("kpiCard"))) out << static_cast<KpiCard *>(w)->chip().text;
    return out;
}

} // namespace corvela
