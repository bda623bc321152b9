#include "ui_test.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTest>

namespace corvela::test {

namespace {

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

void click(QWidget *w, QPoint pos) {
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, pos.isNull() ? w->rect().center() : pos);
}

void typeText(QWidget *w, const QString &text) { QTest::keyClicks(w, text); }

void pressKey(QWidget *w, Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(w, key, modifiers); }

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

QDialog *openDialog() {
    if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) return d;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(top); d && d->isVisible()) return d;
    return nullptr;
}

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
        const QPoint at = top->mapToGlobal(QPoint(0, 0)) - origin;
        p.drawPixmap(at, top->grab());
    }
    return image;
}

bool saveGrab(QWidget *window, const QString &path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return grabWithPopups(window).save(path);
}

} // namespace corvela::test
