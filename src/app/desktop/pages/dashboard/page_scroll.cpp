/*
 * Wraps a page body in a frameless scroll area that moves only up and down.
 */
#include "desktop/pages/dashboard/page_scroll.h"

#include <QScrollArea>

namespace corvela::desk {

QScrollArea *pageScroll(QWidget *content, QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("pageScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width; one with a larger minimum width is cut off at the
    // side.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of the content.
    scroll->setWidget(content);
    return scroll;
}

} // namespace corvela::desk
