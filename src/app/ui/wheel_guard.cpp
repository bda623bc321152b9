#include "ui/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace corvela {

namespace {

bool isValueBox(const QObject *o) { return qobject_cast<const QComboBox *>(o) || qobject_cast<const QAbstractSpinBox *>(o); }

bool insideScrollArea(const QWidget *w) {
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea *>(p)) return true;
        if (p->isWindow()) return false;
    }
    return false;
}

class WheelGuard : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Polish && isValueBox(watched)) {
            auto *box = static_cast<QWidget *>(watched);
            if (box->focusPolicy() == Qt::WheelFocus) box->setFocusPolicy(Qt::StrongFocus);
        } else if (event->type() == QEvent::Wheel && isValueBox(watched)) {
            auto *box = static_cast<QWidget *>(watched);
            // A drop-down keeps its focus after a pick with the mouse, so focus says nothing
            // about whether the next turn was meant for it; a number box is typed into and
            // stepped on purpose.
            const bool mayTake = box->hasFocus() && !qobject_cast<const QComboBox *>(box);
            if (!mayTake && insideScrollArea(box)) {
                // Refused, the event goes on to the box's parents and reaches the page.
                event->ignore();
                return true;
            }
        }
        return false;
    }
};

} // namespace

void keepWheelForPages() {
    static WheelGuard *guard = nullptr;
    if (guard || !qApp) return;
    guard = new WheelGuard(qApp);
    qApp->installEventFilter(guard);
}

} // namespace corvela
