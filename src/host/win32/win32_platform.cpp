/*
 * Carries out the platform steps of hostMain with Win32 calls. The window it makes forwards to an
 * AppWindow; with quit-on-close set, closing that window posts the WM_QUIT that ends the message
 * loop.
 */
#include "win32_platform.h"

#include "app_window.h"
#include "console.h"
#include "utf8_arguments.h"

#include <objbase.h>

namespace corvela {

namespace {

class MainWindow final : public HostWindow {
public:
    MainWindow(EngineApi &engineApi, const EngineProject &project) : window_(engineApi, project) {}

    bool create(const std::u16string &title, LogicalPoint origin, LogicalSize size) override {
        // wchar_t and char16_t are both 16 bits wide on Windows, so a copy unit by unit keeps
        // surrogate pairs whole.
        const std::wstring wideTitle(title.begin(), title.end());
        return window_.create(wideTitle, origin, size);
    }
    void setQuitOnClose(bool quitOnClose) override { window_.setQuitOnClose(quitOnClose); }

private:
    AppWindow window_;
};

} // namespace

void Win32Platform::setUpConsole() { corvela::setUpConsole(engineApi_); }

void Win32Platform::enterComApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

std::vector<std::string> Win32Platform::entryArguments() { return corvela::entryArguments(); }

std::unique_ptr<HostWindow> Win32Platform::makeWindow(const EngineProject &project) {
    return std::make_unique<MainWindow>(engineApi_, project);
}

void Win32Platform::runMessageLoop() {
    MSG message;
    // GetMessageW returns 0 for WM_QUIT and -1 on an error; asking for more than 0 ends the loop
    // on both.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Win32Platform::leaveComApartment() { CoUninitialize(); }

int hostMain(EngineApi &engineApi) {
    Win32Platform platform(engineApi);
    return hostMain(static_cast<HostPlatform &>(platform));
}

} // namespace corvela
