/*
 * Creates a top-level window, ties it to its C++ object and routes its messages there. create()
 * registers the window class on first use and passes the object to CreateWindowExW; hostWindowProc
 * stores that pointer at WM_NCCREATE and hands later messages to the virtual handleMessage. Two
 * variables shared by all windows, the count of objects and the registered flag, decide when
 * destroy() gives the class back.
 */
#include "win32_window.h"

#include "engine_api.h"

#include <dwmapi.h>

namespace corvela {

namespace {

// Counts Win32Window objects from constructor to destructor, whether or not they hold a window at
// the time.
int activeWindows = 0;
bool hostClassRegistered = false;

constexpr wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kThemeValue[] = L"AppsUseLightTheme";

// Looked up by name at run time; where User32 lacks the function, the step is skipped and the
// window is still created.
void enableNonClientDpiScaling(HWND window) {
    HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (!user32) return;
    using EnableFn = BOOL(WINAPI *)(HWND);
    if (auto enable = reinterpret_cast<EnableFn>(
            reinterpret_cast<void *>(GetProcAddress(user32, "EnableNonClientDpiScaling"))))
        enable(window);
    FreeLibrary(user32);
}

// The cast cuts toward zero: 15 at scale 1.25 is 18.75 and gives 18.
int scaled(int logical, double scale) { return static_cast<int>(logical * scale); }

} // namespace

void HostWindowClass::registerClass() {
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = hostWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kAppIconResource));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = name;
    RegisterClassW(&windowClass);
}

bool HostWindowClass::unregisterClass() { return UnregisterClassW(name, GetModuleHandleW(nullptr)) != 0; }

WindowSystem &windowSystem() {
    static WindowSystem system{GetDpiForWindow, DwmSetWindowAttribute};
    return system;
}

void applySystemTheme(HWND window) {
    DWORD lightTheme = 0;
    DWORD size = sizeof(lightTheme);
    if (RegGetValueW(HKEY_CURRENT_USER, kThemeKey, kThemeValue, RRF_RT_REG_DWORD, nullptr, &lightTheme,
                     &size) != ERROR_SUCCESS)
        return;
    // The registry value speaks of light and the attribute of dark, so 0 becomes TRUE and any
    // other number FALSE.
    const BOOL dark = lightTheme == 0 ? TRUE : FALSE;
    windowSystem().setWindowAttribute(window, kDarkModeAttribute, &dark, sizeof(dark));
}

LRESULT CALLBACK hostWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    // The pointer given to CreateWindowExW arrives here. Messages sent earlier, such as the first
    // WM_GETMINMAXINFO, find no owner and get the default handling below.
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lparam);
        auto *owner = static_cast<Win32Window *>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
        enableNonClientDpiScaling(window);
        // Set here because messages sent while CreateWindowExW is still running can already need
        // the handle; create() does not store it again.
        owner->window_ = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (auto *owner = reinterpret_cast<Win32Window *>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        return owner->handleMessage(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

Win32Window::Win32Window(EngineApi &engineApi) : engineApi_(engineApi) { ++activeWindows; }

Win32Window::~Win32Window() {
    // Lowered before destroy(), which unregisters the class only when the count is 0.
    --activeWindows;
    destroy();
}

int Win32Window::activeWindowCount() { return activeWindows; }
bool Win32Window::classRegistered() { return hostClassRegistered; }

bool Win32Window::create(const std::wstring &title, LogicalPoint origin, LogicalSize size) {
    destroy();
    if (!hostClassRegistered) {
        HostWindowClass::registerClass();
        hostClassRegistered = true;
    }
    const POINT point{origin.x, origin.y};
    HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
    // 96 DPI is scale 1; on a 144 DPI monitor the scale is 1.5 and a width of 1000 becomes 1500.
    const double scale = engineApi_.monitorDpi(monitor) / 96.0;

    HWND window = CreateWindowExW(0, HostWindowClass::name, title.c_str(), WS_OVERLAPPEDWINDOW,
                                  scaled(origin.x, scale), scaled(origin.y, scale),
                                  scaled(size.width, scale), scaled(size.height, scale), nullptr,
                                  nullptr, GetModuleHandleW(nullptr), this);
    if (!window) return false;
    applySystemTheme(window);
    // When onCreate fails, the hidden window stays until destroy() or the destructor removes it.
    return onCreate();
}

void Win32Window::show() { ShowWindow(window_, SW_SHOWNORMAL); }

void Win32Window::destroy() {
    onDestroy();
    if (window_) {
        // WM_DESTROY clears the handle and calls destroy() once more.
        HWND window = window_;
        window_ = nullptr;
        DestroyWindow(window);
    }
    // Inside WM_DESTROY the window still exists and unregistering fails; the flag stays
    // set so that the outer call, after the window is gone, unregisters the class.
    if (activeWindows == 0 && hostClassRegistered && HostWindowClass::unregisterClass())
        hostClassRegistered = false;
}

void Win32Window::embedChild(HWND content) {
    child_ = content;
    SetParent(content, window_);
    const RECT frame = clientArea();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    SetFocus(content);
}

RECT Win32Window::clientArea() const {
    RECT frame{};
    GetClientRect(window_, &frame);
    return frame;
}

LRESULT Win32Window::handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    switch (message) {
    case WM_DESTROY:
        window_ = nullptr;
        destroy();
        if (quitOnClose_) PostQuitMessage(0);
        return 0;
    case WM_SIZE: {
        const RECT frame = clientArea();
        // A size can arrive before embedChild() has run, while there is no child to move.
        if (child_)
            MoveWindow(child_, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
        return 0;
    }
    case WM_ACTIVATE:
        // DefWindowProcW would put the keyboard focus on the frame itself; the content needs it,
        // so the message ends here.
        if (child_) SetFocus(child_);
        return 0;
    case WM_DPICHANGED: {
        // Windows supplies a rectangle already scaled for the new DPI; the resize brings a
        // WM_SIZE, which fits the child.
        const auto *suggested = reinterpret_cast<const RECT *>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        applySystemTheme(window);
        return 0;
    default:
        // The message's own handle: the stored one is already cleared for WM_NCDESTROY.
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

} // namespace corvela
