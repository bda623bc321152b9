#include "ui/popup_windows.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QRegion>
#include <QScreen>

#include <algorithm>

namespace corvela {

namespace {

constexpr const char *kMaskRadius = "corvelaMaskRadius";
constexpr const char *kKeptInWindow = "corvelaKeptInWindow";

// Only the pixels that a rounded panel of this size covers fully: a pixel that the
// panel's anti-aliased edge covers in part would be blended with black where no
// compositor runs, and show as a dark dot in the corner. Panels draw their outline half
// a pixel inside their edge, so the shape is measured two pixels rounder than asked.
QRegion roundedRegion(const QSize &size, int radius) {
    if (size.isEmpty()) return {};
    radius += 2;
    const int corner = std::min({radius + 1, size.width() / 2, size.height() / 2});
    QImage shape(QSize(size.width(), corner), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    }
    QRegion region(0, corner, size.width(), size.height() - 2 * corner);
    for (int y = 0; y < corner; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(shape.constScanLine(y));
        int left = 0;
        while (left < size.width() / 2 && qAlpha(line[left]) < 255) ++left;
        const int width = size.width() - 2 * left;
        if (width <= 0) continue;
        // The panel is symmetric: the bottom rows mirror the top ones.
        region += QRect(left, y, width, 1);
        region += QRect(left, size.height() - 1 - y, width, 1);
    }
    return region;
}

// Moves a drop-down's list into the box's window as it is shown, before the window
// system maps it.
class KeptInWindow : public QObject {
public:
    explicit KeptInWindow(QComboBox *box) : QObject(box), box_(box) {}
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show) {
            auto *popup = static_cast<QWidget *>(watched);
            const QRect anchor(box_->mapToGlobal(QPoint(0, 0)), box_->size());
            const QRect placed = placeInsideWindow(popup->geometry(), anchor, box_->window());
            if (placed != popup->geometry()) popup->setGeometry(placed);
        }
        return false;
    }

private:
    QComboBox *box_;
};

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

// "&Undo" as "Undo"; "&&" is a literal "&" and stays.
void dropMnemonic(QAction *action) {
    const QString text = action->text();
    if (!text.contains(QLatin1Char('&'))) return;
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) plain += text[i];
        else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) plain += QStringLiteral("&&"), ++i;
    }
    if (plain != text) action->setText(plain);
}

class MenuFinisher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override {
        // The standard menus (a text box's) mark a letter of each entry for Alt: the
        // application has no such keys, and the underlines are the stock look.
        if (event->type() == QEvent::Show) {
            if (auto *menu = qobject_cast<QMenu *>(watched))
                for (QAction *action : menu->actions()) dropMnemonic(action);
        }
        // Polished before the menu makes its window: the last moment the attribute counts.
        if (event->type() == QEvent::Polish && watched->isWidgetType()) {
            if (auto *menu = qobject_cast<QMenu *>(watched); menu && !menu->testAttribute(Qt::WA_WState_Created)) {
                menu->setAttribute(Qt::WA_TranslucentBackground);
                keepRoundedMask(menu, 8);
            } else if (auto *box = qobject_cast<QComboBox *>(watched)) {
                // A box that finished its own list keeps its radius.
                if (!box->view()->window()->property(kMaskRadius).isValid()) finishDropDownList(box, 8);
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

void finishDropDownList(QComboBox *box, int radius) {
    QWidget *popup = box->view()->window();
    if (popup == box->window() || popup->testAttribute(Qt::WA_WState_Created)) return;
    popup->setAttribute(Qt::WA_TranslucentBackground);
    keepRoundedMask(popup, radius);
    if (!box->property(kKeptInWindow).toBool()) {
        box->setProperty(kKeptInWindow, true);
        popup->installEventFilter(new KeptInWindow(box));
    }
}

QRect placeInsideWindow(const QRect &popup, const QRect &anchor, const QWidget *within) {
    QRect room(within->mapToGlobal(QPoint(0, 0)), within->size());
    if (const QScreen *screen = within->screen()) room &= screen->availableGeometry();
    if (room.isEmpty()) return popup;
    QRect placed = popup;
    placed.setHeight(std::min(popup.height(), room.height()));
    const bool below = placed.top() >= anchor.center().y();
    if (below && placed.bottom() > room.bottom()) {
        if (anchor.top() - placed.height() >= room.top()) placed.moveBottom(anchor.top() - 1);
        else placed.moveBottom(room.bottom());
    } else if (!below && placed.top() < room.top()) {
        if (anchor.bottom() + 1 + placed.height() <= room.bottom() + 1) placed.moveTop(anchor.bottom() + 1);
        else placed.moveTop(room.top());
    }
    placed.moveTop(std::clamp(placed.top(), room.top(), room.bottom() + 1 - placed.height()));
    placed.moveLeft(std::clamp(placed.left(), room.left(), std::max(room.left(), room.right() + 1 - placed.width())));
    return placed;
}

void finishPopupMenus() {
    static MenuFinisher *finisher = nullptr;
    if (finisher || !qApp) return;
    finisher = new MenuFinisher(qApp);
    qApp->installEventFilter(finisher);
}

} // namespace corvela
