#pragma once

#include <cmath>

namespace corvela {

// 124 px plus twice what the text scale adds to a 30-point text.
inline int appBarHeight(double textScale) { return int(std::lround(124 + 2 * (30 * textScale - 30))); }

} // namespace corvela
