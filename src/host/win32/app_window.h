#pragma once

#include "engine_api.h"
#include "win32_window.h"

#include <memory>

namespace corvela {

// The host's main window: carries the engine's view as its only child, shows itself on
// the engine's first frame, keeps a minimum size and passes font changes on.
class AppWindow : public Win32Window {
public:
    inline static constexpr LogicalSize kMinimumSize{1000, 640};

    AppWindow(EngineApi &engineApi, EngineProject project);
    ~AppWindow() override;

    ViewController *viewController() const { return viewController_.get(); }

protected:
    bool onCreate() override;
    void onDestroy() override;
    LRESULT handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;

private:
    EngineProject project_;
    std::unique_ptr<ViewController> viewController_;
};

} // namespace corvela
