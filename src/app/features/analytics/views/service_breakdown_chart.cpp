/*
 * Paints one row per service, with its icon, label, percentage, amount and a bar for its share of
 * the total. The constructor sorts the amounts, adds them up and fixes the height to the number of
 * rows; nothing changes them afterwards, so new amounts need a new widget. rowTexts and paintEvent
 * both work from rows_ and total_, so their percentages agree.
 */
#include "features/analytics/views/service_breakdown_chart.h"

#include "core/formatters/formatters.h"
#include "features/analytics/views/analytics_chart_math.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QPainter>

namespace corvela {

namespace {

// A row's content ends 60 below its top: the tile and texts take 40, and the track, 8 high, starts
// at 52. The remaining 10 and kGap part it from the next row.
constexpr int kRow = 70;
constexpr int kGap = 12;
constexpr int kPad = 16;

char16_t serviceGlyph(ServiceType type) {
    switch (type) {
    case ServiceType::washAndFold: return 0xE54A; // washing machine
    case ServiceType::dryClean: return 0xEA58;    // garment on a hanger
    case ServiceType::ironing: return 0xE583;     // iron
    case ServiceType::specialCare: return 0xE65F; // sparkles
    }
    return 0xE54A;
}

} // namespace

const QString ServiceBreakdownChart::kEmptyText = QStringLiteral("No service revenue in this period");

ServiceBreakdownChart::ServiceBreakdownChart(ServiceAmounts amounts, QWidget *parent)
    : QWidget(parent), rows_(sortedServices(amounts)) {
    setObjectName(QStringLiteral("serviceBreakdownChart"));
    for (const auto &[type, value] : rows_) total_ += value;
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
}

QStringList ServiceBreakdownChart::rowTexts() const {
    QStringList out;
    for (const auto &[type, value] : rows_)
        out << serviceTypeLabel(type) + QStringLiteral(" ") + QString::number(sharePercent(value, total_)) +
                   QStringLiteral("% of revenue");
    return out;
}

QSize ServiceBreakdownChart::sizeHint() const {
    if (rows_.empty()) return {320, 80};
    // Three rows give 32 + 210 + 24 = 266. No rows are handled before this, as the sum would count
    // a gap of minus one.
    return {320, kPad * 2 + int(rows_.size()) * kRow + int(rows_.size() - 1) * kGap};
}

void ServiceBreakdownChart::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (rows_.empty()) {
        paintEmptyNote(p, rect(), kEmptyText);
        return;
    }
    const QColor primary = MainAppColors::of(this).kPrimaryColor();
    int y = kPad;
    for (const auto &[type, value] : rows_) {
        // With a total of 0 the division has no meaning; the share is then 0 and the track stays
        // bare.
        const double share = total_ == 0 ? 0 : value / total_;
        const QRectF tile(kPad, y, 40, 40);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(primary, 0.10));
        p.drawRoundedRect(tile, 12, 12);
        p.setPen(primary);
        p.setFont(phoneIconFont(22));
        p.drawText(tile, Qt::AlignCenter, glyph(serviceGlyph(type)));
        const QString amount = formatAmount(value);
        p.setFont(phoneFont(14, 800));
        // Measured in the font it is drawn with, and before the label, which gets what is left: at
        // a width of 320 an amount 60 wide leaves 320 - 16 - 60 - 8 - 68 = 168.
        const int amountWidth = p.fontMetrics().horizontalAdvance(amount);
        p.setPen(QColor(0x11, 0x18, 0x27));
        p.drawText(QRect(width() - kPad - amountWidth, y, amountWidth + 1, 40), Qt::AlignRight | Qt::AlignVCenter, amount);
        const int textLeft = kPad + 52;
        const int textWidth = width() - kPad - amountWidth - 8 - textLeft;
        p.setFont(phoneFont(14, 700));
        p.drawText(QRect(textLeft, y, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter, serviceTypeLabel(type));
        p.setPen(kMutedGrey);
        p.setFont(phoneFont(12, 600));
        p.drawText(QRect(textLeft, y + 20, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::number(sharePercent(value, total_)) + QStringLiteral("% of revenue"));
        const QRectF track(kPad, y + 52, width() - 2 * kPad, 8);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF1, 0xF2, 0xF5));
        p.drawRoundedRect(track, 4, 4);
        if (share > 0) {
            p.setBrush(primary);
            // At least 8 wide, so that the ends keep their radius of 4: on a track of 288 a share
            // of 0.01 would come to only 2.88.
            p.drawRoundedRect(QRectF(track.left(), track.top(), std::max(8.0, track.width() * share), 8), 4, 4);
        }
        y += kRow + kGap;
    }
}

} // namespace corvela
