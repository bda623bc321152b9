/*
 * Sets up a scroll area and, separately, a width-limited column to go inside it; the caller joins
 * them with setWidget().
 */
#include "features/staff/views/staff_view_frame.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvela {

QScrollArea *staffScrollArea(QWidget *parent, const QString &name) {
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

CentredColumn centredColumn(int maxWidth, QMargins margins, int spacing) {
    // Has no parent yet, so the caller must hand it to one, such as a scroll area, which then owns
    // the whole tree.
    auto *content = new QWidget;
    auto *centre = new QHBoxLayout(content);
    centre->setContentsMargins(margins);
    auto *column = new QWidget(content);
    column->setMaximumWidth(maxWidth);
    centre->addWidget(column);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return {content, column, layout};
}

} // namespace corvela
