/*
 * Drives widgets as a user would and reads back what they show. Lookups work on a window together
 * with the visible windows parented to it, so dialogs and menus are covered by searches and grabs
 * alike. Input goes out as synthetic Qt events, and the waiting helpers keep the event loop
 * running until a condition holds. Dialog and toast helpers return null or false when nothing
 * matches, leaving the test to report it.
 */
#include "ui_test.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QRegion>
#include <QInputMethodEvent>
#include <QTest>
#include <QWheelEvent>

namespace corvela::test {

namespace {

// The climb goes past window borders, so a menu opened from a dialog still belongs to the window
// behind that dialog. A null candidate belongs to nothing.
bool belongsTo(QWidget *candidate, QWidget *window) {
    for (QWidget *w = candidate; w; w = w->parentWidget())
        if (w == window) return true;
    return false;
}

QList<QWidget *> ownedWindows(QWidget *window) {
    QList<QWidget *> out;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top != window && top->isVisible() && belongsTo(top->parentWidget(), window)) out << top;
    return out;
}

} // namespace

// A root inside a window yields just itself and its descendants; the owned windows are added when
// root is the window itself. Dialogs parented to it are already among its descendants, and the
// contains check keeps them from being listed twice.
QList<QWidget *> widgetsOf(QWidget *root) {
    QWidget *window = root->window();
    QList<QWidget *> out{root};
    out += root->findChildren<QWidget *>();
    if (root == window) {
        for (QWidget *top : ownedWindows(window))
            if (!out.contains(top)) {
                out << top;
                out += top->findChildren<QWidget *>();
            }
    }
    return out;
}

// QPoint(0, 0) is null to Qt, so asking for the top left corner clicks the centre instead.
void click(QWidget *w, QPoint pos) {
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, pos.isNull() ? w->rect().center() : pos);
}

// The window needs a native handle, so it must have been shown before.
void tapWhere(QWidget *w) {
    QWidget *window = w->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(window, w->rect().center()));
}

void typeText(QWidget *w, const QString &text) { QTest::keyClicks(w, text); }

void commitText(QWidget *w, const QString &text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(w, &event);
}

// A window without a mask has an empty region and gives 0.
int translucentPixelsInMask(QWidget *window) {
    const QRegion mask = window->mask();
    const QImage painted = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int translucent = 0;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            if (mask.contains(QPoint(x, y)) && qAlpha(painted.pixel(x, y)) < 255) ++translucent;
    return translucent;
}

void holdForLooking() {
    const int ms = qEnvironmentVariableIntValue("CORVELA_LOOK_MS");
    if (ms > 0) QTest::qWait(ms);
}

void wheel(QWidget *w, int notches) {
    QWidget *window = w->window();
    const QPoint inWindow = w->mapTo(window, w->rect().center());
    // childAt gives null where no child covers the point; the window then takes the event itself.
    QWidget *target = window->childAt(inWindow);
    if (!target) target = window;
    const QPoint global = window->mapToGlobal(inWindow);
    // Qt counts a wheel in eighths of a degree, 120 to a notch: notches = -2 sends an angle of
    // -240.
    QWheelEvent event(QPointF(target->mapFromGlobal(global)), QPointF(global), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Only a spontaneous wheel event travels up to the parents that QApplication offers it.
    QSpontaneKeyEvent::setSpontaneous(&event);
    // Through notify: sendEvent would mark it as sent by the program again.
    qApp->notify(target, &event);
}

void pressKey(QWidget *w, Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(w, key, modifiers); }

// The order is the modal's focused widget, the modal itself, the focused widget, then the active
// window. With none of them the key is dropped silently.
void pressKeyOnFocus(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // A modal dialog takes the keys even where the platform does not activate it.
    QWidget *target = nullptr;
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        target = modal->focusWidget() ? modal->focusWidget() : modal;
    if (!target) target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    if (target) QTest::keyClick(target, key, modifiers);
}

bool waitUntil(const std::function<bool()> &cond, std::chrono::milliseconds timeout) {
    return QTest::qWaitFor(cond, int(timeout.count()));
}

// The active modal dialog wins; failing that, any visible dialog will do, modal or not.
QDialog *openDialog() {
    if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) return d;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(top); d && d->isVisible()) return d;
    return nullptr;
}

// The text is compared as stored in the button, so a caption set as "Save && close" must be given
// with both ampersands. Neither dialog nor button is touched after the click, which may close
// them.
bool answerDialog(const QString &buttonText) {
    QDialog *d = openDialog();
    if (!d) return false;
    for (QAbstractButton *b : d->findChildren<QAbstractButton *>()) {
        if (b->text() == buttonText && b->isVisible() && b->isEnabled()) {
            click(b);
            return true;
        }
    }
    return false;
}

// With several visible toasts the last one found is returned; null means the time-out passed.
QWidget *waitForToast(QWidget *root, std::chrono::milliseconds timeout) {
    QWidget *found = nullptr;
    waitUntil(
        [&] {
            for (QWidget *w : root->window()->findChildren<QWidget *>(QStringLiteral("toast")))
                if (w->isVisible()) found = w;
            return found != nullptr;
        },
        timeout);
    return found;
}

QImage grabWithPopups(QWidget *window) {
    QImage image = window->grab().toImage();
    QPainter p(&image);
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    for (QWidget *top : ownedWindows(window)) {
        // Global positions are turned into positions in the image: a dialog at (300, 200) over a
        // window at (100, 50) is drawn at (200, 150). What lies outside the window is cut off.
        const QPoint at = top->mapToGlobal(QPoint(0, 0)) - origin;
        p.drawPixmap(at, top->grab());
    }
    return image;
}

bool saveGrab(QWidget *window, const QString &path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return grabWithPopups(window).save(path);
}

// "&Save" gives "Save", "A && B" gives "A & B", and "&&&S" gives "&S": the first two make one
// ampersand, the third is dropped.
QString shownText(const QString &text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                shown += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        shown += text[i];
    }
    return shown;
}

QStringList mnemonicTexts(QWidget *root) {
    // Pairs are removed from the left first, so whatever ampersand remains is a lone one.
    const auto lone = [](QString text) { return text.remove(QStringLiteral("&&")).contains(QLatin1Char('&')); };
    QStringList found;
    const auto check = [&](const QObject *owner, const QString &text) {
        if (lone(text)) found << QString::fromLatin1(owner->metaObject()->className()) + QStringLiteral(": ") + text;
    };
    for (QWidget *w : widgetsOf(root)) {
        if (!w->isVisible()) continue;
        if (qobject_cast<QPushButton *>(w) || qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
            check(w, static_cast<QAbstractButton *>(w)->text());
        } else if (auto *tool = qobject_cast<QToolButton *>(w)) {
            // A default action supplies the button's text, so that is the one to check.
            check(w, tool->defaultAction() ? tool->defaultAction()->text() : tool->text());
        } else if (auto *menu = qobject_cast<QMenu *>(w)) {
            for (const QAction *action : menu->actions()) check(menu, action->text());
        } else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < tabs->count(); ++i) check(tabs, tabs->tabText(i));
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            // A label without a buddy is passed over below, because Qt then shows its ampersands
            // as they are.
            check(w, group->title());
        } else if (auto *label = qobject_cast<QLabel *>(w); label && label->buddy()) {
            check(w, label->text());
        }
    }
    return found;
}

} // namespace corvela::test
