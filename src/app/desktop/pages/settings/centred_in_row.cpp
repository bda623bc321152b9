/*
 * Wraps a control in a fixed-size box whose height is the larger of its own and the reference's,
 * with the control centred vertically. A 28 px button beside a 36 px combo box gets a 36 px box
 * with 4 px above and below.
 */
#include "desktop/pages/settings/centred_in_row.h"

#include <QVBoxLayout>

#include <algorithm>

namespace corvela::desk {

CentredInRow::CentredInRow(QWidget *control, QWidget *reference, QWidget *parent)
    : QWidget(parent), control_(control), reference_(reference) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    // The fixed policy holds the box at sizeHint().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CentredInRow::sizeHint() const {
    // Asked at layout time, when both controls carry the theme's style.
    const QSize own = control_->sizeHint().expandedTo(control_->minimumSize());
    // The reference may be deleted first; the control's own height then decides.
    const int reference = reference_ ? reference_->sizeHint().height() : 0;
    return {own.width(), std::max(own.height(), reference)};
}

} // namespace corvela::desk
