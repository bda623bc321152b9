/*
 * Makes a scroll area that scrolls vertically and fills it with a canvas whose content has a
 * limited width. makeScrollColumn() comes first; its style sheet makes the canvas transparent
 * through the object name that centredContent() sets.
 */
#include "phone_widgets/scroll_column.h"

#include <QHBoxLayout>
#include <QScrollArea>

namespace corvela {

QScrollArea *makeScrollColumn(const QString &name, QWidget *parent) {
    auto *area = new QScrollArea(parent);
    area->setObjectName(name);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setStyleSheet(QStringLiteral("QScrollArea, #scrollCanvas { background: transparent; }"));
    return area;
}

QWidget *centredContent(QScrollArea *column, int maxWidth, QMargins margins) {
    auto *canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("scrollCanvas"));
    auto *centre = new QHBoxLayout(canvas);
    centre->setContentsMargins(margins);
    auto *content = new QWidget(canvas);
    content->setMaximumWidth(maxWidth);
    centre->addWidget(content, 1, Qt::AlignTop);
    // Taken out before setWidget(), which would delete the old canvas at once. Deferring the
    // deletion lets a signal handler inside the old content trigger the rebuild and still return.
    if (QWidget *old = column->takeWidget()) old->deleteLater();
    column->setWidget(canvas);
    return content;
}

} // namespace corvela
