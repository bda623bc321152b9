/*
 * Draws three equal pills for the steps of a new order and marks how far it has come. The value of
 * OrderStep serves as the index of a pill, so the enum and the labels in paintEvent() must keep
 * the same order.
 */
#include "features/orders/views/new_order_stepper.h"

#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace corvela {

OrderStepper::OrderStepper(OrderStep current, QWidget *parent) : QWidget(parent), current_(current) {
    setObjectName(QStringLiteral("orderStepper"));
    setFixedHeight(40);
    // Steps count from 0 but are read out from 1: items becomes "Step 2 of 3".
    setAccessibleName(QStringLiteral("Step %1 of 3").arg(int(current) + 1));
}

void OrderStepper::paintEvent(QPaintEvent *) {
    static const QString labels[3] = {QStringLiteral("Customer"), QStringLiteral("Items"), QStringLiteral("Review")};
    const LaundryColors colors = MainAppColors::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int gap = 8;
    // The two gaps come off first: a width of 316 leaves pills of 100, starting at 0, 108 and 216.
    const double w = (width() - 2.0 * gap) / 3.0;
    for (int i = 0; i < 3; ++i) {
        const QRectF pill(i * (w + gap), 2, w, height() - 4);
        const int at = int(current_);
        QColor fill = Qt::white, mark = kMutedGrey, text = kMutedGrey;
        if (i == at) {
            fill = colors.secondary();
            mark = text = colors.onSecondary();
        } else if (i < at) {
            fill = QColor(0xE7, 0xEB, 0xE0);
            mark = colors.primary();
        }
        QPainterPath path;
        path.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        p.fillPath(path, fill);
        // Only steps still ahead get an outline; the current and finished ones stand out by their
        // fill.
        if (i > at) {
            p.setPen(QPen(QColor(0xE6, 0xE0, 0xD6), 1));
            p.drawPath(path);
        }
        const QFont labelFont = phoneFont(13, 600);
        const QFontMetrics fm(labelFont);
        const QString lead = i < at ? glyph(phoneGlyphs::kCheck) : QString::number(i + 1);
        const QFont leadFont = i < at ? phoneIconFont(16) : phoneMonoFont(13, 700);
        const int leadW = QFontMetrics(leadFont).horizontalAdvance(lead);
        // Lead and label are centred as one block: 10 + 6 + 50 makes 66, so drawing starts 33 left
        // of the centre. Each part is measured in the font it is drawn with, or the block would
        // sit off centre.
        const int total = leadW + 6 + fm.horizontalAdvance(labels[i]);
        double x = pill.center().x() - total / 2.0;
        p.setFont(leadFont);
        p.setPen(mark);
        p.drawText(QRectF(x, pill.top(), leadW, pill.height()), Qt::AlignVCenter | Qt::AlignLeft, lead);
        x += leadW + 6;
        p.setFont(labelFont);
        p.setPen(text);
        p.drawText(QRectF(x, pill.top(), pill.right() - x, pill.height()), Qt::AlignVCenter | Qt::AlignLeft, labels[i]);
    }
}

} // namespace corvela
