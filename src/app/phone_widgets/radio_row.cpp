/*
 * Draws a radio row by hand on top of QAbstractButton, which supplies the checked state and the
 * clicks. heightForWidth() is the one measure of the row: sizeHint(), resizeEvent() and
 * paintEvent() all call it, so layout and painting agree on when the subtitle wraps. Its 40 pixel
 * indent, its 62 pixel limit and the subtitle font must stay equal to those in paintEvent().
 */
#include "phone_widgets/radio_row.h"

#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace corvela {

RadioRow::RadioRow(const QString &title, const QString &subtitle, QWidget *parent)
    : QAbstractButton(parent), subtitle_(subtitle) {
    setObjectName(QStringLiteral("radioRow"));
    setText(title);
    setAccessibleName(title);
    setCheckable(true);
    setAutoExclusive(true);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(!subtitle_.isEmpty());
    setSizePolicy(policy);
}

// Layouts that ask only for the size hint get the wrapped height at the current width.
QSize RadioRow::sizeHint() const { return {200, heightForWidth(width() > 40 ? width() : 200)}; }

void RadioRow::resizeEvent(QResizeEvent *event) {
    QAbstractButton::resizeEvent(event);
    // The height depends on the width, so a resize that leaves the two out of step asks the layout
    // to measure again. Once they agree no request is made, which ends the cycle.
    if (!subtitle_.isEmpty() && heightForWidth(width()) != height()) updateGeometry();
}

int RadioRow::heightForWidth(int width) const {
    if (subtitle_.isEmpty()) return 48;
    const QFontMetrics metrics(phoneFont(12, 500));
    const QRect needed =
        metrics.boundingRect(QRect(0, 0, std::max(1, width - 40), 10000), Qt::TextWordWrap, subtitle_);
    // 32 pixels above the subtitle, its wrapped height and 10 below. One line of 15 pixels gives
    // 57, raised to 62; two such lines give 72.
    return std::max(62, 32 + needed.height() + 10);
}

void RadioRow::paintEvent(QPaintEvent *) {
    const LaundryColors colors = MainAppColors::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(isChecked() ? colors.kPrimaryColor() : kMutedGrey);
    p.setFont(phoneIconFont(22));
    p.drawText(QRect(0, 0, 32, height()), Qt::AlignCenter, glyph(isChecked() ? phoneGlyphs::kRadioOn : phoneGlyphs::kRadioOff));
    p.setPen(colors.kTextColor());
    p.setFont(phoneFont(15, isChecked() ? 700 : 500));
    const int textTop = subtitle_.isEmpty() ? 0 : 8;
    p.drawText(QRect(40, textTop, width() - 40, subtitle_.isEmpty() ? height() : 24), Qt::AlignVCenter | Qt::AlignLeft,
               text());
    if (!subtitle_.isEmpty()) {
        p.setPen(kMutedGrey);
        p.setFont(phoneFont(12, 500));
        // At the minimum height the subtitle is centred in a fixed 20 pixel line; a taller row has
        // wrapped text, which starts at the top.
        if (heightForWidth(width()) <= 62)
            p.drawText(QRect(40, 32, width() - 40, 20), Qt::AlignVCenter | Qt::AlignLeft, subtitle_);
        else
            p.drawText(QRect(40, 33, width() - 40, height() - 33), Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap,
                       subtitle_);
    }
}

} // namespace corvela
