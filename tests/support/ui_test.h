#pragma once

// Helpers for widget tests: find controls by object name (child windows included), drive
// them with real mouse and key events, answer the open dialog, wait for a toast and
// grab a window with its dialogs and menus to PNG.

#include "deadlines.h"

#include <QApplication>
#include <QImage>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>

class QDialog;

namespace corvela::test {

// Every widget of root's window and of the windows that belong to it (dialogs, menus).
QList<QWidget *> widgetsOf(QWidget *root);

template <typename T = QWidget>
T *findByName(QWidget *root, const QString &name) {
    for (QWidget *w : widgetsOf(root))
        if (w->objectName() == name)
            if (auto *t = qobject_cast<T *>(w)) return t;
    return nullptr;
}

// Left click in the middle of w (or at pos), with press and release events.
void click(QWidget *w, QPoint pos = {});
// A tap where w shows, through its window: whatever lies on top there takes it.
void tapWhere(QWidget *w);
void typeText(QWidget *w, const QString &text);
// Text beyond the keyboard's keys (an emoji, other scripts), committed as an input method
// or an emoji picker hands it to the focused box.
void commitText(QWidget *w, const QString &text);
// Turns the mouse wheel over the middle of w by whole notches (negative: towards the
// user, which scrolls down), as the window system delivers it: to the widget under the
// pointer, passed on to its parents while refused.
void wheel(QWidget *w, int notches);
void pressKey(QWidget *w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Sends the key to whatever widget has the keyboard focus (the active window's).
void pressKeyOnFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Spins the event loop until cond holds or the time-out passes.
bool waitUntil(const std::function<bool()> &cond, std::chrono::milliseconds timeout = kHangDeadline);

// The visible modal dialog, if any.
QDialog *openDialog();
// Clicks the open dialog's button with this text; false when there is none.
bool answerDialog(const QString &buttonText);

// Waits for a visible toast over root's window and returns it.
QWidget *waitForToast(QWidget *root, std::chrono::milliseconds timeout = kHangDeadline);

// How many pixels that a rounded window's mask keeps it leaves translucent: each one
// shows dark on an X server without a compositor.
int translucentPixelsInMask(QWidget *window);

// Keeps what is open on the screen for CORVELA_LOOK_MS milliseconds (none when unset),
// so that a person running the test on a real X server can take a screenshot of it.
void holdForLooking();

// The window with its visible dialogs and menus painted over it where they lie.
QImage grabWithPopups(QWidget *window);
// Saves grabWithPopups to path (folders made as needed); true on success.
bool saveGrab(QWidget *window, const QString &path);

// What Qt shows for a text read for mnemonics: "&&" as "&", a lone "&" left out.
QString shownText(const QString &text);
// The visible texts of root's window that Qt reads for keyboard mnemonics (buttons, the
// actions of tool buttons and menus, tabs, group boxes, labels with a buddy) and that
// hold a lone "&": each would show without it, the next letter underlined. The
// application uses no mnemonics, so each one is a fault. "Class: text" each.
QStringList mnemonicTexts(QWidget *root);

} // namespace corvela::test
