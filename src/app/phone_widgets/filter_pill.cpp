/*
 * Makes a checkable push button styled as a pill, whose checked look comes entirely from its style
 * sheet.
 */
#include "phone_widgets/filter_pill.h"

#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QFontMetrics>
#include <QPushButton>

namespace corvela {

QPushButton *makeFilterPill(const QString &text, char16_t icon, QWidget *parent) {
    auto *pill = new QPushButton(glyph(icon) + QStringLiteral("  ") + text, parent);
    pill->setCheckable(true);
    pill->setCursor(Qt::PointingHandCursor);
    // The colour is read from the parent once and fixed in the sheet, so parent must not be null
    // and should already have its theme. Both %1 places receive this colour.
    const QColor primary = MainAppColors::of(parent).kPrimaryColor();
    pill->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: #716F65; border: 1px solid #E5E7EB;"
                                       " border-radius: 18px; min-height: 36px; padding: 0 14px; font-size: 14px;"
                                       " font-weight: 500; }"
                                       " QPushButton:checked { background: %1; color: white; border-color: %1;"
                                       " font-weight: 800; }")
                            .arg(primary.name()));
    // Wide enough for the bold label it shows while checked.
    QFont bold = phoneFont(14, 800);
    // Measuring with the bold font keeps the pill from growing when checked. The 44 covers 28 of
    // padding and 2 of border, which leaves 14 for the spaces between icon and text.
    pill->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(text) + QFontMetrics(phoneIconFont(14)).horizontalAdvance(
                                                                           glyph(icon)) + 44);
    return pill;
}

} // namespace corvela
