/*
 * Looks for theme colours from a widget upwards through its parents and takes the first it meets.
 */
#include "ui/main_app_colors.h"

#include <QVariant>
#include <QWidget>

namespace corvela {

LaundryColors MainAppColors::of(const QWidget *place) {
    for (const QWidget *w = place; w; w = w->parentWidget()) {
        const QVariant value = w->property(kPropertyName);
        // A property of another type is passed over. A null place skips the loop and gets the
        // default.
        if (value.metaType() == QMetaType::fromType<LaundryColors>()) return value.value<LaundryColors>();
    }
    return LaundryColors::defaultInstance();
}

} // namespace corvela
