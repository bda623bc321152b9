#pragma once

#include "host_main.h"

#include <windows.h>

#include <string>

namespace corvela {

class EngineApi;

// Seams to the system for what cannot be observed or varied under test.
struct WindowSystem {
    UINT(WINAPI *dpiForWindow)(HWND window);
    HRESULT(WINAPI *setWindowAttribute)(HWND window, DWORD attribute, LPCVOID value, DWORD size);
};
WindowSystem &windowSystem();

// The window class of the host's windows, registered under one fixed name: redrawn
// whole on a resize, hostWindowProc, icon 101, the arrow cursor, no brush and no menu.
struct HostWindowClass {
    static constexpr wchar_t name[] = L"CORVELA_HOST_WINDOW";
    // A failed registration is not reported: creating a window of the class then fails.
    static void registerClass();
    static bool unregisterClass();
};
inline constexpr int kAppIconResource = 101;
inline constexpr DWORD kDarkModeAttribute = 20; // DWMWA_USE_IMMERSIVE_DARK_MODE

// The frame's dark or light mode from the current user's "AppsUseLightTheme"; left as it
// is when the value is missing or not a 32-bit number.
void applySystemTheme(HWND window);

LRESULT CALLBACK hostWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

// A top-level window scaled by its monitor's DPI, created hidden, that routes its messages
// to handleMessage and follows the system's light or dark setting.
class Win32Window {
public:
    explicit Win32Window(EngineApi &engineApi);
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Origin and size in logical pixels; true when the window exists and onCreate succeeded.
    bool create(const std::wstring &title, LogicalPoint origin, LogicalSize size);
    void show();
    void destroy();
    void embedChild(HWND content);
    void setQuitOnClose(bool quitOnClose) { quitOnClose_ = quitOnClose; }
    HWND handle() const { return window_; }
    RECT clientArea() const;

    static int activeWindowCount();
    static bool classRegistered();

protected:
    virtual LRESULT handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    virtual bool onCreate() { return true; }
    virtual void onDestroy() {}
    EngineApi &engineApi() const { return engineApi_; }

private:
    friend LRESULT CALLBACK hostWindowProc(HWND, UINT, WPARAM, LPARAM) noexcept;

    EngineApi &engineApi_;
    bool quitOnClose_ = false;
    HWND window_ = nullptr;
    HWND child_ = nullptr;
};

} // namespace corvela
