/*
 * Paints a card of three figure tiles and, when someone is on duty, a strip of overlapping avatars
 * beside the name of the best-rated member. The constructor sorts the members and fixes the height
 * once, and paintEvent relies on both: it takes the front of the list as the best and draws the
 * strip only in the case the height made room for. The tile texts come from tileValues, whose
 * order must match the label, icon and accent arrays in paintEvent, because one index reads all
 * four.
 */
#include "features/analytics/views/team_snapshot_card.h"

#include "core/formatters/initials.h"
#include "phone_widgets/initials_avatar.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QPainter>

#include <algorithm>

namespace corvela {

namespace {
constexpr int kCardPad = 16;
constexpr int kTiles = 96;
constexpr int kDuty = 66;
const QColor kAmber{0xF5, 0xA6, 0x23};
} // namespace

TeamSnapshotCard::TeamSnapshotCard(TeamSnapshot team, QList<StaffMember> onDuty, QWidget *parent)
    : QWidget(parent), team_(team), onDuty_(std::move(onDuty)) {
    setObjectName(QStringLiteral("teamSnapshotCard"));
    std::stable_sort(onDuty_.begin(), onDuty_.end(), [](const StaffMember &a, const StaffMember &b) {
        return a.performanceRating > b.performanceRating;
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Gives 16 * 2 + 96 = 128 with nobody on duty and 194 with the strip. paintEvent leaves early
    // on the same isEmpty test, so change both together.
    setFixedHeight(kCardPad * 2 + kTiles + (onDuty_.isEmpty() ? 0 : kDuty));
}

QStringList TeamSnapshotCard::tileValues() const {
    return {QStringLiteral("%1/%2").arg(team_.onShift).arg(team_.total), QString::number(team_.avgRating, 'f', 1),
            QString::number(team_.avgReliability) + QStringLiteral("%")};
}

void TeamSnapshotCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = MainAppColors::of(this).kPrimaryColor();
    const QStringList values = tileValues();
    const QStringList labels{QStringLiteral("On shift"), QStringLiteral("Avg rating"), QStringLiteral("Reliability")};
    const char16_t icons[] = {0xEA67, 0xE838, 0xF06F}; // badge, star, handshake
    const QColor accents[] = {primary, primary, kAmber};
    const int gap = 10;
    // Dividing by 3.0 keeps the fraction, so the third tile ends at the right padding: a width of
    // 360 leaves 308, or about 102.67 for each tile.
    const double w = (width() - 2 * kCardPad - 2 * gap) / 3.0;
    for (int i = 0; i < 3; ++i) {
        const QRectF tile(kCardPad + i * (w + gap), kCardPad, w, kTiles);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(accents[i], 0.07));
        p.drawRoundedRect(tile, 14, 14);
        p.setPen(accents[i]);
        p.setFont(phoneIconFont(20));
        p.drawText(QRectF(tile.left() + 12, tile.top() + 10, 24, 24), Qt::AlignCenter, glyph(icons[i]));
        p.setPen(QColor(0x11, 0x18, 0x27));
        p.setFont(phoneFont(18, 800));
        p.drawText(QRectF(tile.left() + 12, tile.top() + 38, tile.width() - 16, 26), Qt::AlignLeft | Qt::AlignVCenter,
                   values.at(i));
        p.setPen(kMutedGrey);
        p.setFont(phoneFont(11, 600));
        p.drawText(QRectF(tile.left() + 12, tile.top() + 64, tile.width() - 16, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   labels.at(i));
    }
    if (onDuty_.isEmpty()) return;
    const int top = kCardPad + kTiles + 10;
    p.setPen(QPen(QColor(0xF1, 0xF2, 0xF5), 1));
    p.drawLine(QPointF(kCardPad, top + 0.5), QPointF(width() - kCardPad, top + 0.5));
    // With top at 122 this gives 122 + 28 + 5 = 155, so the 46-high circles run from 132 to 178,
    // between the divider and the card's lower edge at 194.
    const int mid = top + (kDuty - 10) / 2 + 5;
    p.setPen(kMutedGrey);
    p.setFont(phoneFont(13, 800));
    const QString caption = QStringLiteral("Top on duty");
    const int captionWidth = p.fontMetrics().horizontalAdvance(caption);
    p.drawText(QRect(kCardPad, mid - 12, captionWidth + 2, 24), Qt::AlignLeft | Qt::AlignVCenter, caption);
    int x = kCardPad + captionWidth + 12;
    // At least 1 here, since an empty list has already returned; the step past the circles further
    // down counts on that.
    const int shown = int(std::min<qsizetype>(3, onDuty_.size()));
    for (int i = 0; i < shown; ++i) {
        // A step of 34 under a width of 46 makes each circle cover 12 of the one before it.
        const QRectF ring(x + i * 34, mid - 23, 46, 46);
        p.setPen(QPen(QColor(0xE6, 0xE0, 0xD6), 2));
        p.setBrush(Qt::white);
        p.drawEllipse(ring);
        InitialsAvatar::paint(p, ring.adjusted(2, 2, -2, -2), personInitials(onDuty_.at(i).name), primary);
    }
    // Moves past the last circle plus a gap of 10: three circles take 2 * 34 + 46 = 114, so the
    // name starts 124 further right.
    x += (shown - 1) * 34 + 46 + 10;
    p.setPen(QColor(0x11, 0x18, 0x27));
    p.setFont(phoneFont(14, 800));
    p.drawText(QRect(x, mid - 12, width() - kCardPad - x, 24), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(onDuty_.first().name, Qt::ElideRight, width() - kCardPad - x));
}

} // namespace corvela
