#pragma once

#include "core/theme/laundry_colors.h"

class QWidget;

namespace corvela {

class MainAppColors {
public:
    // Where LaundryTheme::applyTo leaves its colours on the root widget.
    static constexpr const char *kPropertyName = "corvelaLaundryColors";

    // The colours of the phone theme applied nearest above place (place included), or
    // the forest colours when there is none.
    static LaundryColors of(const QWidget *place);
};

} // namespace corvela
