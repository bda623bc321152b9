/*
 * Covers the window with a styled child widget and watches the window's resize events to keep
 * covering it.
 */
#include "ui/window_scrim.h"

#include <QEvent>

namespace corvela {

WindowScrim::WindowScrim(QWidget *window) : QWidget(window) {
    setObjectName(QStringLiteral("dialogScrim"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("background-color: rgba(20, 28, 24, 90);"));
    window->installEventFilter(this);
    // The filter reports only later resizes, so the first size is set here.
    setGeometry(window->rect());
    show();
    raise();
}

bool WindowScrim::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace corvela
