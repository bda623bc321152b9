/*
 * Checks a colour string; testing the length first keeps text[0] valid for empty input, and only
 * ASCII digits and letters pass.
 */
#include "features/settings/models/hex_colour.h"

#include <algorithm>

namespace corvela {

bool isHexColour(const QString &text) {
    if (text.size() != 7 || text[0] != QLatin1Char('#')) return false;
    return std::all_of(text.begin() + 1, text.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    });
}

} // namespace corvela
