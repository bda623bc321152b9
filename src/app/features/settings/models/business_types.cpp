/*
 * Supplies the fixed list of business types and a variant of it that keeps a shop's own stored
 * type selectable.
 */
#include "features/settings/models/business_types.h"

namespace corvela {

const QStringList &businessTypes() {
    static const QStringList kTypes{QStringLiteral("Laundry & Dry Cleaning"), QStringLiteral("Wash & Fold"),
                                    QStringLiteral("Dry Cleaning Only"), QStringLiteral("Laundry Delivery"),
                                    QStringLiteral("Other")};
    return kTypes;
}

QStringList businessTypeChoices(const QString &stored) {
    QStringList choices = businessTypes();
    // The comparison is case-sensitive, so "other" would be listed after "Other".
    if (!stored.isEmpty() && !choices.contains(stored)) choices << stored;
    return choices;
}

} // namespace corvela
