#include "phone_widgets/phone_drop_down.h"

#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"
#include "ui/popup_windows.h"

#include <QAbstractItemView>
#include <QListView>
#include <QPainter>

namespace corvela {

PhoneDropDown::PhoneDropDown(const QStringList &items, QWidget *parent) : QComboBox(parent) {
    setObjectName(QStringLiteral("phoneDropDown"));
    addItems(items);
    // A list view takes item style sheets; the default delegate of the popup does not.
    setView(new QListView(this));
    const LaundryColors colors = MainAppColors::of(parent);
    // A plain list below the box: the menu-like list has strips above and below its items.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"
                                 " QComboBoxPrivateContainer { background: transparent; border: none; }"
                                 " QComboBox::drop-down { border: none; width: 32px; }"
                                 " QComboBox::down-arrow { image: none; }"
                                 " QComboBox QAbstractItemView { background: white; color: %1; border: 1px solid %3;"
                                 " border-radius: 12px; padding: 6px; outline: none; }"
                                 " QComboBox QAbstractItemView::item { min-height: 40px; padding: 0 10px; border-radius: 8px; }"
                                 " QComboBox QAbstractItemView::item:selected { background: %2; color: %1; }")
                      .arg(colors.kTextColor().name(), withAlpha(colors.kPrimaryColor(), 0.12).name(QColor::HexArgb),
                           kHairline.name()));
    // The list's own window must not show square corners around the rounded list.
    finishDropDownList(this, 12);
}

void PhoneDropDown::paintEvent(QPaintEvent *event) {
    QComboBox::paintEvent(event);
    QPainter p(this);
    p.setPen(MainAppColors::of(this).kTextColor());
    p.setFont(phoneIconFont(22));
    p.drawText(QRect(width() - 38, 0, 28, height()), Qt::AlignCenter, glyph(phoneGlyphs::kDropDown));
}

} // namespace corvela
