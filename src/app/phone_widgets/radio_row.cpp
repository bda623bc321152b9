#include "phone_widgets/radio_row.h"

#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QPainter>

namespace corvela {

RadioRow::RadioRow(const QString &title, const QString &subtitle, QWidget *parent)
    : QAbstractButton(parent), subtitle_(subtitle) {
    setObjectName(QStringLiteral("radioRow"));
    setText(title);
    setAccessibleName(title);
    setCheckable(true);
    setAutoExclusive(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize RadioRow::sizeHint() const { return {200, subtitle_.isEmpty() ? 48 : 62}; }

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
        p.drawText(QRect(40, 32, width() - 40, 20), Qt::AlignVCenter | Qt::AlignLeft, subtitle_);
    }
}

} // namespace corvela
