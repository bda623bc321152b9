#pragma once

#include <QString>

namespace corvela {

// "#" and six hex digits, either case: the one form a palette colour takes.
bool isHexColour(const QString &text);

} // namespace corvela
