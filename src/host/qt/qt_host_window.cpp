/*
 * Builds the main window around the application library: the library is loaded first, then the
 * window is made and sized, the plug-ins are registered, the entry runs inside the window and the
 * show is left to the event loop.
 */
#include "qt_host_window.h"

#include "native_plugins.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMainWindow>

namespace corvela {

namespace {
Q_LOGGING_CATEGORY(lcHost, "corvela.host")
}

QtHostWindow::QtHostWindow(QString baseFolder, EngineProject project)
    : project_(std::move(project)), engine_(std::move(baseFolder)) {}

QtHostWindow::~QtHostWindow() = default;

bool QtHostWindow::create(const std::u16string &title, LogicalPoint origin, LogicalSize size) {
    // A repeated create() drops the earlier window first, so after a failed load window() is null.
    window_.reset();
    if (!engine_.load(project_)) {
        qCCritical(lcHost).noquote() << "The application library could not be loaded:" << engine_.errorText();
        return false;
    }
    window_ = std::make_unique<QMainWindow>();
    window_->setWindowTitle(QString::fromStdU16String(title));
    if (QCoreApplication::arguments().contains(QStringLiteral("--phone"))) {
        // A phone-sized window, to see the phone interface on this host.
        window_->setGeometry(origin.x, origin.y, kPhoneSize.width, kPhoneSize.height);
    } else {
        window_->setMinimumSize(kMinimumSize.width, kMinimumSize.height);
        window_->setGeometry(origin.x, origin.y, size.width, size.height);
    }

    registerNativePlugins(engine_);
    QMainWindow *window = window_.get();
    engine_.run(window);
    // The callback runs later, when the window may already be gone; the QPointer then reads null
    // and nothing is shown.
    engine_.setNextFrameCallback([window = QPointer<QMainWindow>(window)] {
        if (window) window->show();
    });
    return true;
}

void QtHostWindow::setQuitOnClose(bool quitOnClose) { QApplication::setQuitOnLastWindowClosed(quitOnClose); }

} // namespace corvela
