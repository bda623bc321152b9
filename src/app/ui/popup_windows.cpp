#include "ui/popup_windows.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPainterPath>
#include <QRegion>

namespace corvela {

namespace {

constexpr const char *kMaskRadius = "corvelaMaskRadius";

QRegion roundedRegion(const QSize &size, int radius) {
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

class RoundedMask : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            auto *w = static_cast<QWidget *>(watched);
            const int radius = w->property(kMaskRadius).toInt();
            if (radius > 0) w->setMask(roundedRegion(w->size(), radius));
        }
        return false;
    }
};

RoundedMask *maskKeeper() {
    static auto *keeper = new RoundedMask(qApp);
    return keeper;
}

class MenuFinisher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Polished before the menu makes its window: the last moment the attribute counts.
        if (event->type() == QEvent::Polish && watched->isWidgetType()) {
            if (auto *menu = qobject_cast<QMenu *>(watched); menu && !menu->testAttribute(Qt::WA_WState_Created)) {
                menu->setAttribute(Qt::WA_TranslucentBackground);
                keepRoundedMask(menu, 8);
            }
        }
        return false;
    }
};

} // namespace

void keepRoundedMask(QWidget *window, int radius) {
    if (!window->property(kMaskRadius).isValid()) window->installEventFilter(maskKeeper());
    window->setProperty(kMaskRadius, radius);
}

void finishPopupMenus() {
    static MenuFinisher *finisher = nullptr;
    if (finisher || !qApp) return;
    finisher = new MenuFinisher(qApp);
    qApp->installEventFilter(finisher);
}

} // namespace corvela
