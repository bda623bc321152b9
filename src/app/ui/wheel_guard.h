#pragma once

namespace corvela {

// A closed drop-down or a number box that merely passes under the pointer while a page
// scrolls must not change its value: the wheel over it scrolls the page around it
// instead. A drop-down inside a scrolling page never takes the wheel; a number box takes
// it while it has keyboard focus. Boxes stop taking focus from the wheel, so the first
// turn cannot give them focus either. One filter for both interfaces; idempotent.
void keepWheelForPages();

} // namespace corvela
