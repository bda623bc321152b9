#pragma once

#include <QList>

class QPainter;

namespace corvela::auth {

// The dashed ring of the "Upload" tile: dashes 6 units long starting every 10 units
// along the circumference of the painting area's width, on a circle one unit inside it.
struct DottedCirclePainter {
    struct Dash {
        // Radians from the positive x axis, clockwise on screen.
        double start = 0;
        double sweep = 0;
    };

    static double radius(double width) { return width / 2 - 1; }
    static QList<Dash> dashes(double width);
    // Grey, 2 wide, no fill, centred in a square of this width at the origin.
    static void paint(QPainter &painter, double width);
};

} // namespace corvela::auth
