#pragma once

namespace corvela {

// A closed drop-down or a number box that merely passes under the pointer while a page
// scrolls must not change its value: unless it has keyboard focus, the wheel over it
// scrolls the page around it instead. Boxes stop taking focus from the wheel, so the
// first turn cannot give them focus either. One filter for both interfaces; idempotent.
void keepWheelForPages();

} // namespace corvela
