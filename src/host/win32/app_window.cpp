/*
 * Puts the engine's view into the main window and offers messages to the engine before the
 * window's own handling. onCreate builds the view, registers the plug-ins, embeds the view and
 * forces a redraw; the first frame then shows the window.
 */
#include "app_window.h"

#include "native_plugins.h"

#include <utility>

namespace corvela {

AppWindow::AppWindow(EngineApi &engineApi, EngineProject project)
    : Win32Window(engineApi), project_(std::move(project)) {}

// The base destructor can no longer reach this class's onDestroy, so the view is released here,
// before the base destroys the window.
AppWindow::~AppWindow() { viewController_.reset(); }

bool AppWindow::onCreate() {
    if (!Win32Window::onCreate()) return false;
    const RECT frame = clientArea();
    viewController_ =
        engineApi().createViewController(frame.right - frame.left, frame.bottom - frame.top, project_);
    if (!viewController_ || !viewController_->engine() || !viewController_->viewWindow()) return false;

    HostEngine &engine = *viewController_->engine();
    registerNativePlugins(engine);
    embedChild(viewController_->viewWindow());
    engine.setNextFrameCallback([this] { show(); });
    viewController_->forceRedraw();
    return true;
}

void AppWindow::onDestroy() {
    if (viewController_) {
        // Moved out first, so messages that arrive during the release find viewController_ empty
        // and go past the engine.
        auto released = std::move(viewController_);
        released.reset();
    }
    Win32Window::onDestroy();
}

LRESULT AppWindow::handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    if (viewController_) {
        if (auto result = viewController_->handleTopLevelMessage(window, message, wparam, lparam))
            return *result;
    }
    switch (message) {
    case WM_FONTCHANGE:
        if (viewController_ && viewController_->engine()) viewController_->engine()->reloadSystemFonts();
        break;
    case WM_GETMINMAXINFO: {
        const int dpi = static_cast<int>(windowSystem().dpiForWindow(window));
        auto *limits = reinterpret_cast<MINMAXINFO *>(lparam);
        // The limits are in physical pixels: at 144 DPI, 1000 x 640 becomes 1500 x 960.
        limits->ptMinTrackSize.x = MulDiv(kMinimumSize.width, dpi, 96);
        limits->ptMinTrackSize.y = MulDiv(kMinimumSize.height, dpi, 96);
        return 0;
    }
    default:
        break;
    }
    return Win32Window::handleMessage(window, message, wparam, lparam);
}

} // namespace corvela
