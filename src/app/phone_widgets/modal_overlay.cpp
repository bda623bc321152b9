/*
 * Covers a host widget with a dimmed layer and closes it at most once. Escape or an outside press
 * goes through dismiss(), while an answer can call finish() directly.
 */
#include "phone_widgets/modal_overlay.h"

#include "phone_widgets/phone_navigator.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace corvela {

QWidget *overlayHost(QWidget *place) {
    if (PhoneNavigator *navigator = PhoneNavigator::of(place))
        if (navigator->parentWidget()) return navigator->parentWidget();
    return place->window();
}

// layoutContent() is not called here, as a subclass's override is out of reach during base
// construction; a subclass must do its first layout itself.
ModalOverlay::ModalOverlay(QWidget *place, double scrimAlpha, bool dismissOnTapOutside)
    : QWidget(overlayHost(place)), scrimAlpha_(scrimAlpha), dismissOnTapOutside_(dismissOnTapOutside) {
    setGeometry(parentWidget()->rect());
    setFocusPolicy(Qt::StrongFocus);
    parentWidget()->installEventFilter(this);
}

void ModalOverlay::finish() {
    if (finished_) return;
    finished_ = true;
    hide();
    // Deletion waits for the event loop, because finish() may run inside one of this object's own
    // event handlers.
    deleteLater();
}

void ModalOverlay::dismiss() {
    if (finished_) return;
    // finished() is still false while the hook and the signal's receivers run.
    onDismiss();
    emit dismissed();
    finish();
}

void ModalOverlay::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, float(scrimAlpha_)));
}

void ModalOverlay::mousePressEvent(QMouseEvent *event) {
    if (dismissOnTapOutside_ && !contentRect().contains(event->position().toPoint())) dismiss();
}

void ModalOverlay::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ModalOverlay::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        layoutContent();
    }
    // Lets the host handle its own resize as well.
    return false;
}

} // namespace corvela
