/*
 * Connects a host's main window to the application's start and end. The entry point installs the
 * message handler, registers a quit routine that deletes the pages before shutdown is awaited,
 * then starts the main coroutine with a surface that fills the window. Both the surface and the
 * quit routine hold guarded window pointers, so a window destroyed early is skipped.
 */
#include "app_export.h"

#include "core/async/fire_and_forget.h"
#include "core/logger/app_logger.h"
#include "main.h"
#include "orderly_quit.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QPointer>

namespace {

class MainWindowSurface final : public corvela::AppSurface {
public:
    explicit MainWindowSurface(QMainWindow *window) : window_(window) {}
    void show(std::unique_ptr<QWidget> root) override {
        if (!window_) return;
        if (!root->windowTitle().isEmpty()) window_->setWindowTitle(root->windowTitle());
        // The window takes ownership here and deletes its previous central widget.
        window_->setCentralWidget(root.release());
    }

private:
    QPointer<QMainWindow> window_;
};

QCoro::Task<void> shutDown(QPointer<QMainWindow> window) {
    // The pages go first: their timers and loads read the data that is closed next.
    if (window) delete window->takeCentralWidget();
    co_await corvela::appShutdown();
}

} // namespace

extern "C" void corvela_app_entry(QMainWindow *window, int, const char *const *) {
    corvela::installMessageHandler();
    // Static, because start-up continues after this function returns.
    static MainWindowSurface surface(window);
    auto *quit = new corvela::OrderlyQuit([window = QPointer<QMainWindow>(window)] { return shutDown(window); },
                                          QCoreApplication::instance());
    quit->catchTerminationSignals();
    corvela::fireAndForget(corvela::appMain(surface), QStringLiteral("start-up"));
}
