/*
 * Works out a ring of dashes as angles and strokes them one by one as arcs.
 */
#include "features/auth/views/dotted_circle_painter.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace corvela::auth {

QList<DottedCirclePainter::Dash> DottedCirclePainter::dashes(double width) {
    const double r = width / 2;
    const double circumference = 2 * std::numbers::pi * r;
    QList<Dash> out;
    if (circumference <= 0) return out;
    // An angle is arc length over radius: at width 100 the radius is 50, so dashes start every 10
    // / 50 = 0.2 radians and sweep 6 / 50 = 0.12. A zero width has returned an empty list above.
    for (int i = 0; i < circumference / 10; ++i)
        out << Dash{2 * std::numbers::pi * (10.0 * i) / circumference, 2 * std::numbers::pi * 6.0 / circumference};
    return out;
}

void DottedCirclePainter::paint(QPainter &painter, double width) {
    const double r = width / 2;
    const double inner = radius(width);
    const QRectF box(r - inner, r - inner, 2 * inner, 2 * inner);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xBD, 0xBD, 0xBD), 2));
    painter.setBrush(Qt::NoBrush);
    constexpr double kDegrees = 180 / std::numbers::pi;
    for (const Dash &dash : dashes(width)) {
        // Qt counts angles anticlockwise, so clockwise on screen is negative.
        QPainterPath arc;
        // Moves to the dash's start first; arcTo alone would draw a line to it from the path's
        // origin.
        arc.arcMoveTo(box, -dash.start * kDegrees);
        arc.arcTo(box, -dash.start * kDegrees, -dash.sweep * kDegrees);
        painter.drawPath(arc);
    }
    painter.restore();
}

} // namespace corvela::auth
