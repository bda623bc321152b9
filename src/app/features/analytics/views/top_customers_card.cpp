/*
 * Paints one row per customer with rank, avatar, name, order line and spend, or a short note when
 * the list is empty. Nothing is sorted here: the rank is the position in the list, so the
 * customers must arrive with the highest spend first. The constructor derives the fixed height
 * from the number of rows, and paintEvent steps down by the same row height, so the two stay in
 * agreement.
 */
#include "features/analytics/views/top_customers_card.h"

#include "core/formatters/formatters.h"
#include "features/analytics/views/analytics_chart_math.h"
#include "core/formatters/initials.h"
#include "phone_widgets/initials_avatar.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QPainter>

namespace corvela {

namespace {
constexpr int kRow = 66;
constexpr int kListPad = 16;
constexpr char16_t kAward = 0xEA23;
} // namespace

const QString TopCustomersCard::kEmptyText = QStringLiteral("No customers in this period");

TopCustomersCard::TopCustomersCard(QList<CustomerSpend> customers, QWidget *parent)
    : QWidget(parent), customers_(std::move(customers)) {
    setObjectName(QStringLiteral("topCustomersCard"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Three customers give 32 + 3 * 66 = 230; the empty card keeps 80 for its note.
    setFixedHeight(customers_.isEmpty() ? 80 : kListPad * 2 + int(customers_.size()) * kRow);
}

void TopCustomersCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (customers_.isEmpty()) {
        paintEmptyNote(p, rect(), kEmptyText);
        return;
    }
    const QColor primary = MainAppColors::of(this).kPrimaryColor();
    int y = kListPad;
    for (int i = 0; i < customers_.size(); ++i) {
        const CustomerSpend &c = customers_.at(i);
        // The divider sits on a row's top edge, so the first row goes without one.
        if (i > 0) {
            p.setPen(QPen(QColor(0xF1, 0xF2, 0xF5), 1));
            p.drawLine(QPointF(kListPad, y + 0.5), QPointF(width() - kListPad, y + 0.5));
        }
        const int mid = y + kRow / 2;
        p.setPen(QColor(0x9C, 0xA3, 0xAF));
        p.setFont(phoneFont(14, 800));
        p.drawText(QRect(kListPad, y, 20, kRow), Qt::AlignLeft | Qt::AlignVCenter, QString::number(i + 1));
        InitialsAvatar::paint(p, QRectF(kListPad + 24, mid - 21, 42, 42), personInitials(c.name), primary);
        const QString spend = formatAmount(c.spend);
        p.setFont(phoneFont(14, 800));
        // Measured with the font set just before, which must be the one the amount is drawn in.
        // The amount is never shortened; the name and order line get what it leaves.
        const int spendWidth = p.fontMetrics().horizontalAdvance(spend);
        p.setPen(QColor(0x11, 0x18, 0x27));
        p.drawText(QRect(width() - kListPad - spendWidth, y, spendWidth + 1, kRow), Qt::AlignRight | Qt::AlignVCenter,
                   spend);
        const int left = kListPad + 24 + 42 + 12;
        // With a width of 360 and an amount 60 wide, left is 94 and the name gets 360 - 16 - 60 -
        // 10 - 94 = 180. The first row gives up 22 of that for the award: a gap of 4 and an icon
        // box of 18.
        int nameWidth = width() - kListPad - spendWidth - 10 - left - (i == 0 ? 22 : 0);
        p.setFont(phoneFont(14, 800));
        const QString name = p.fontMetrics().elidedText(c.name, Qt::ElideRight, nameWidth);
        p.drawText(QRect(left, mid - 20, nameWidth, 20), Qt::AlignLeft | Qt::AlignVCenter, name);
        if (i == 0) {
            p.setPen(QColor(0xF5, 0xA6, 0x23));
            p.setFont(phoneIconFont(16));
            // The painter now holds the icon font, so the name is measured through separate
            // metrics of its own font. Measuring the shortened name keeps the award right behind
            // the visible text.
            p.drawText(QRect(left + QFontMetrics(phoneFont(14, 800)).horizontalAdvance(name) + 4, mid - 20, 18, 20),
                       Qt::AlignCenter,
                       glyph(kAward));
        }
        p.setPen(kMutedGrey);
        p.setFont(phoneFont(12, 600));
        const QString line = QStringLiteral("%1 orders \u00B7 %2").arg(c.orderCount).arg(c.phone);
        p.drawText(QRect(left, mid + 1, width() - kListPad - spendWidth - 10 - left, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(line, Qt::ElideRight, width() - kListPad - spendWidth - 10 - left));
        y += kRow;
    }
}

} // namespace corvela
