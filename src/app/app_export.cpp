#include "app_export.h"

#include "core/async/fire_and_forget.h"
#include "core/logger/app_logger.h"
#include "main.h"

#include <QMainWindow>
#include <QPointer>

namespace {

class MainWindowSurface final : public corvela::AppSurface {
public:
    explicit MainWindowSurface(QMainWindow *window) : window_(window) {}
    void show(std::unique_ptr<QWidget> root) override {
        if (!window_) return;
        if (!root->windowTitle().isEmpty()) window_->setWindowTitle(root->windowTitle());
        window_->setCentralWidget(root.release());
    }

private:
    QPointer<QMainWindow> window_;
};

} // namespace

extern "C" void corvela_app_entry(QMainWindow *window, int, const char *const *) {
    corvela::installMessageHandler();
    static MainWindowSurface surface(window);
    corvela::fireAndForget(corvela::appMain(surface), QStringLiteral("start-up"));
}
