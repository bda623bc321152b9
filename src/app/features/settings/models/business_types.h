#pragma once

#include <QStringList>

namespace corvela {

// The business types a shop picks from, in the order both interfaces offer them.
const QStringList &businessTypes();
// The offered types, with the stored type added at the end when it is none of them, so
// a custom type stays selectable.
QStringList businessTypeChoices(const QString &stored);

} // namespace corvela
