/*
 * Shows a short message over the bottom of a window and removes it again without help from the
 * caller. showToast creates a hidden Toast as a child of the window; a timer places and shows it,
 * a second timer or the close button starts the fade, and the end of the fade deletes it. All
 * durations pass through one scale factor shared by the process.
 */
#include "desktop/controls/toast.h"

#include "desktop/controls/info_bar.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QToolButton>

namespace corvela::desk {

namespace {

double gScale = 1.0;

// Shortens or stretches a duration, cutting fractions but giving at least 1 ms: at scale 0.01, 250
// ms becomes 2; at 0.001 it becomes 1 instead of 0. The scale is read when each timer or fade
// starts.
int scaled(std::chrono::milliseconds ms) { return std::max(1, int(ms.count() * gScale)); }

// The toast itself: an information bar that keeps its place at the bottom of the window.
class Toast : public InfoBar {
public:
    Toast(ToastSeverity severity, const QString &title, const QString &message, QWidget *window)
        : InfoBar(InfoBarSeverity(int(severity)), title, message, window) {
        setObjectName(QStringLiteral("toast"));
        setAttribute(Qt::WA_StyledBackground, false);
        // An explicit hide keeps the toast out of sight even if the window itself is shown during
        // the delay.
        hide();
        window->installEventFilter(this);
        connect(this, &InfoBar::closeRequested, this, &Toast::fadeOut);
        // With the toast as the timer's context, a toast destroyed along with its window is never
        // called back.
        QTimer::singleShot(scaled(ToastTimings::kDelay), this, [this] {
            place();
            show();
            raise();
            QTimer::singleShot(scaled(ToastTimings::kShown), this, &Toast::fadeOut);
        });
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        // A resize of the window moves the toast along; returning false lets the window handle the
        // event as usual.
        if (watched == parentWidget() && event->type() == QEvent::Resize) place();
        return false;
    }

private:
    void place() {
        QWidget *window = parentWidget();
        const int maxWidth = window->width() - 32;
        // The width follows the size hint between 360 and 560, but the window's limit wins: a hint
        // of 700 gives 560, a hint of 200 gives 360, and a window 300 wide gives 268.
        const int w = std::min(maxWidth, std::max(360, std::min(560, sizeHint().width())));
        // heightForWidth is not positive when the layout's height does not depend on its width;
        // the size hint serves then.
        const int h = heightForWidth(w) > 0 ? heightForWidth(w) : sizeHint().height();
        setGeometry((window->width() - w) / 2, window->height() - 24 - h, w, h);
    }

    void fadeOut() {
        // The close button and the timer can both ask for the fade; only the first request counts.
        if (fading_) return;
        fading_ = true;
        closeButton()->setEnabled(false);
        auto *effect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(effect);
        auto *anim = new QPropertyAnimation(effect, "opacity", this);
        anim->setDuration(scaled(ToastTimings::kFade));
        anim->setStartValue(1.0);
        anim->setEndValue(0.0);
        // The effect and the animation are children of the toast and go with it.
        connect(anim, &QPropertyAnimation::finished, this, &QObject::deleteLater);
        anim->start();
    }

    bool fading_ = false;
};

} // namespace

void ToastTimings::setScale(double scale) { gScale = scale; }
double ToastTimings::scale() { return gScale; }

QString toastTitle(ToastSeverity severity, const std::optional<QString> &title) {
    if (title) return *title;
    switch (severity) {
    case ToastSeverity::Info: return QStringLiteral("Note");
    case ToastSeverity::Warning: return QStringLiteral("Check this");
    case ToastSeverity::Error: return QStringLiteral("Something went wrong");
    case ToastSeverity::Success: return QStringLiteral("Done");
    }
    // Reached only by a value outside the enum.
    return QStringLiteral("Done");
}

void showToast(QWidget *context, const QString &message, ToastSeverity severity, const std::optional<QString> &title) {
    if (!context) return;
    // The toast hangs on the top-level window, which owns it, so context may be deleted before the
    // toast appears.
    QWidget *window = context->window();
    new Toast(severity, toastTitle(severity, title), message, window);
}

} // namespace corvela::desk
