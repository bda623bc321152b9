// The Windows host's own tests, run as a Windows program (under Wine on the build machine).
// Prints each failed check and ends with the counts; the exit code is the failure count.

#include "fake_engine.h"
#include "native_plugins.h"
#include "win32/app_window.h"
#include "win32/utf8_arguments.h"
#include "win32/win32_platform.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace corvela;
using namespace corvela::test;

namespace {

// Updated by check() and printed at the end of main.
int checks = 0;
int failures = 0;

// Records a failure and carries on. A test that needs the checked condition for its next step must
// return by itself, as testManifest does when the resource is missing.
void check(bool ok, const std::string &what) {
    ++checks;
    if (ok) return;
    ++failures;
    std::printf("FAILED: %s\n", what.c_str());
}

template <typename T> std::string shown(const T &value) { return std::to_string(value); }
// Cut to 60 characters because some test strings hold tens of thousands. Plain strings pick this
// overload over the template, which handles numbers.
std::string shown(const std::string &value) { return "\"" + value.substr(0, 60) + "\""; }

// Both values must have the same type T, which is why callers wrap Windows types such as LONG in
// int(...).
template <typename T> void checkEqual(const T &actual, const T &expected, const std::string &what) {
    check(actual == expected, what + ": got " + shown(actual) + ", expected " + shown(expected));
}

// Handles what is queued, including messages posted during dispatch, and returns once the queue is
// empty. Unlike a GetMessage loop it never waits for input.
void pumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// --- text and arguments -------------------------------------------------------------

void testToUtf8() {
    const std::wstring longText(40000, L'a');
    // The high half of the pair lands at index kMaxConvertedUnits - 1, the last unit that is kept,
    // and the low half falls just past the cut.
    std::wstring cutInPair(kMaxConvertedUnits - 1, L'b');
    cutInPair += L"\xD83D\xDE00tail"; // the pair straddles the cut
    // Spelled out as an array because in a string literal the b after \xD800 would be read as one
    // more hex digit.
    const wchar_t unpaired[] = {L'a', 0xD800, L'b', 0};
    struct Case {
        const char *name;
        const wchar_t *text;
        std::string expected;
    } cases[] = {
        {"absent", nullptr, ""},
        {"empty", L"", ""},
        {"ascii", L"Corvela", "Corvela"},
        {"non-ascii", L"Kw\x0254 \x20B5 \x00E9", "Kw\xC9\x94 \xE2\x82\xB5 \xC3\xA9"},
        {"surrogate pair", L"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {"unpaired surrogate", unpaired, ""},
        {"over the limit is cut", longText.c_str(), std::string(kMaxConvertedUnits, 'a')},
        {"a cut through a pair leaves invalid text", cutInPair.c_str(), ""},
    };
    // Invalid UTF-16 is expected to give an empty string as a whole, not a text with the bad unit
    // left out or replaced.
    for (const Case &c : cases) checkEqual(toUtf8(c.text), c.expected, std::string("toUtf8 ") + c.name);
}

void testEntryArguments() {
    // The word after the long argument shows that cutting one argument does not disturb the next.
    const std::wstring longArgument = L"Sudmarin.exe " + std::wstring(33000, L'x') + L" next";
    struct Case {
        const char *name;
        std::wstring commandLine;
        std::vector<std::string> expected;
    } cases[] = {
        {"program name only", L"\"C:\\Program Files\\Sudmarin\\Sudmarin.exe\"", {}},
        {"quoted with spaces",
         L"\"C:\\Program Files\\Sudmarin\\Sudmarin.exe\" \"two words\" plain \"\"",
         {"two words", "plain", ""}},
        {"non-ascii", L"Sudmarin.exe Accra\x2013Kumasi \x20B5", {"Accra\xE2\x80\x93Kumasi", "\xE2\x82\xB5"}},
        {"unpaired surrogate keeps its place", std::wstring(L"Sudmarin.exe a ") + wchar_t(0xDC00) + L" c",
         {"a", "", "c"}},
        {"long argument is cut", longArgument, {std::string(kMaxConvertedUnits, 'x'), "next"}},
    };
    // The program name is not among the expected arguments. Empty and unconvertible arguments stay
    // as empty strings, so later ones keep their positions: "a", a lone surrogate and "c" still
    // give three entries.
    for (const Case &c : cases) {
        const auto actual = entryArgumentsFrom(c.commandLine.c_str());
        check(actual == c.expected, std::string("entryArguments ") + c.name + ": got " +
                                        std::to_string(actual.size()) + " arguments");
    }
    // Ties the parser tested above to the real process by comparing both on the same command line.
    check(entryArguments() == entryArgumentsFrom(GetCommandLineW()), "entryArguments reads the process");
}

// --- the main window ----------------------------------------------------------------

UINT fakeDpi = 96;
UINT WINAPI fakeDpiForWindow(HWND) { return fakeDpi; }

struct AttributeCall {
    DWORD attribute;
    BOOL value;
};
// Filled by recordAttribute in place of the real system call, and shared by the windows of all
// tests.
std::vector<AttributeCall> attributeCalls;
HRESULT WINAPI recordAttribute(HWND, DWORD attribute, LPCVOID value, DWORD size) {
    // A value of another size is stored as -1, which equals neither TRUE nor FALSE and so fails
    // the checks on it.
    attributeCalls.push_back({attribute, size == sizeof(BOOL) ? *static_cast<const BOOL *>(value) : -1});
    return S_OK;
}

const wchar_t kThemeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Writes a number if value is given, otherwise a string if asText is given, and with neither
// deletes the entry. It works on the current user's real registry key.
void setThemeValue(const DWORD *value, const wchar_t *asText = nullptr) {
    HKEY key;
    // Opens the key if it exists and creates it if not, so the tests also run on a profile that
    // has no such key.
    RegCreateKeyExW(HKEY_CURRENT_USER, kThemeKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (value)
        RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE *>(value),
                       sizeof(*value));
    else if (asText)
        RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_SZ, reinterpret_cast<const BYTE *>(asText),
                       DWORD((wcslen(asText) + 1) * sizeof(wchar_t)));
    else
        RegDeleteValueW(key, L"AppsUseLightTheme");
    RegCloseKey(key);
}

// The result of create is not checked here, so that callers can look at the state they care about.
// The window keeps using the engine, so the engine must be declared before it and destroyed after
// it.
std::unique_ptr<AppWindow> makeWindow(FakeEngineApi &engine) {
    auto window = std::make_unique<AppWindow>(engine, makeEngineProject(kEngineDataFolder));
    window->create(L"Corvela", kMainWindowOrigin, kMainWindowSize);
    return window;
}

// The factor is 144 / 96 = 1.5, so the origin 10 becomes 15 and the size 1280 x 800 becomes 1920 x
// 1200. The DPI comes from the engine's monitorDpi here, while fakeDpi stays at 96.
void testCreationScalesByMonitorDpi() {
    FakeEngineApi engine({.monitorDpi = 144});
    auto window = makeWindow(engine);
    RECT frame{};
    GetWindowRect(window->handle(), &frame);
    checkEqual(int(frame.left), 15, "x at 144 DPI");
    checkEqual(int(frame.top), 15, "y at 144 DPI");
    checkEqual(int(frame.right - frame.left), 1920, "width at 144 DPI");
    checkEqual(int(frame.bottom - frame.top), 1200, "height at 144 DPI");
    // The scaled size is that of the outer frame. The view has to match the client area instead,
    // whose left and top are 0, so right and bottom are its width and height.
    const RECT client = window->clientArea();
    checkEqual(engine.log().viewWidth, int(client.right), "view is the client area's width");
    checkEqual(engine.log().viewHeight, int(client.bottom), "view is the client area's height");
}

// The minimum of 1000 x 640 scales with the window's current DPI: at 120 the factor is 1.25,
// giving 1250 x 800, and at 144 it is 1.5, giving 1500 x 960.
void testMinimumTrackingSize() {
    FakeEngineApi engine;
    auto window = makeWindow(engine);
    const struct {
        UINT dpi;
        int width, height;
    } cases[] = {{96, 1000, 640}, {120, 1250, 800}, {144, 1500, 960}};
    for (const auto &c : cases) {
        fakeDpi = c.dpi;
        MINMAXINFO limits{};
        // A recognisable maximum, to show that the handler fills in the minimum and leaves the
        // other limits as they were.
        limits.ptMaxTrackSize = {4000, 3000};
        SendMessageW(window->handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        const std::string at = " at " + std::to_string(c.dpi) + " DPI";
        checkEqual(int(limits.ptMinTrackSize.x), c.width, "minimum width" + at);
        checkEqual(int(limits.ptMinTrackSize.y), c.height, "minimum height" + at);
        checkEqual(int(limits.ptMaxTrackSize.x), 4000, "maximum width left alone" + at);
    }
    // Later tests expect the usual DPI.
    fakeDpi = 96;
}

void testDpiChangeMovesToSuggestedRectangle() {
    FakeEngineApi engine;
    auto window = makeWindow(engine);
    RECT suggested{100, 120, 100 + 1500, 120 + 960};
    // Windows passes the new DPI in both halves of wParam and the suggested rectangle by pointer
    // in lParam. SendMessage returns after the message is handled, so a local rectangle is enough.
    SendMessageW(window->handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    RECT frame{};
    GetWindowRect(window->handle(), &frame);
    check(EqualRect(&frame, &suggested), "WM_DPICHANGED moves to the suggested rectangle");
    // Moving the frame must resize the child as well, so the view's client size is compared with
    // the window's after the move.
    RECT view{};
    GetClientRect(window->viewController()->viewWindow(), &view);
    const RECT client = window->clientArea();
    check(view.right == client.right && view.bottom == client.bottom, "the view still fills the client area");
}

// Follows one window through the registry states: 0 for dark at creation, 1 for light, then text,
// then no value. The number of recorded calls tells whether the frame was touched, so the order of
// the steps matters.
void testSystemTheme() {
    FakeEngineApi engine;
    const DWORD dark = 0, light = 1;
    setThemeValue(&dark);
    // Windows made by earlier tests may have left calls in the list, and the counts below start
    // from zero.
    attributeCalls.clear();
    auto window = makeWindow(engine);
    check(attributeCalls.size() == 1 && attributeCalls[0].attribute == 20 && attributeCalls[0].value == TRUE,
          "value 0 gives a dark frame at creation");

    setThemeValue(&light);
    SendMessageW(window->handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    check(attributeCalls.size() == 2 && attributeCalls[1].value == FALSE, "value 1 switches to a light frame");

    // The text "0" with its terminator takes 4 bytes, as many as a DWORD, so only the registry
    // type tells the two apart.
    setThemeValue(nullptr, L"0");
    SendMessageW(window->handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    setThemeValue(nullptr);
    SendMessageW(window->handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    // Still the two calls from creation and from the switch to light: neither of the last two
    // messages may add one.
    checkEqual(int(attributeCalls.size()), 2, "a missing or text value leaves the frame alone");
}

// Creation only posts the frame message, so until the queue is pumped there is no frame and the
// window must stay hidden.
void testHiddenUntilFirstFrame() {
    FakeEngineApi engine;
    auto window = makeWindow(engine);
    check(!IsWindowVisible(window->handle()), "hidden after creation");
    checkEqual(engine.log().framesRendered, 0, "no frame before the loop runs");
    pumpMessages();
    checkEqual(engine.log().framesRendered, 1, "the forced redraw renders one frame");
    check(IsWindowVisible(window->handle()) != FALSE, "shown by the first frame");
    check(GetParent(window->viewController()->viewWindow()) == window->handle(), "the view is the child");
}

void testMessagesReachTheEngineFirst() {
    // Makes the engine claim this message with a result of 42, a value the host would not return
    // by itself.
    FakeEngineApi engine({.takenMessage = WM_GETMINMAXINFO, .takenResult = 42});
    auto window = makeWindow(engine);
    MINMAXINFO limits{};
    const LRESULT result = SendMessageW(window->handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    checkEqual(int(result), 42, "the engine's result comes back");
    // The structure started at zero, so a minimum that is still 0 shows that the host's own
    // handler did not run.
    checkEqual(int(limits.ptMinTrackSize.x), 0, "a message the engine took goes no further");

    // The engine does not claim this message, so it passes on to the host, which must call back
    // into the engine.
    SendMessageW(window->handle(), WM_FONTCHANGE, 0, 0);
    checkEqual(engine.log().reloadFontsCalls, 1, "a font change reloads the engine's fonts");

    SendMessageW(window->handle(), WM_ACTIVATE, WA_ACTIVE, 0);
    check(GetFocus() == window->viewController()->viewWindow(),
          "activation focuses the view");
}

void testPluginsRegisteredOnceInOrder() {
    // The list is shared by the whole process and holds the registrations of earlier windows.
    pluginRegistrations().clear();
    FakeEngineApi engine;
    auto window = makeWindow(engine);
    const std::vector<std::string> expected(std::begin(kFakePluginNames), std::end(kFakePluginNames));
    // Comparing whole lists covers order and count together: a second request for the same name
    // would make the list longer.
    check(engine.log().registrarRequests == expected, "registrars fetched in order, once each");
    check(pluginRegistrations() == expected, "each library registered once with its registrar");
    bool viewExisted = true;
    for (bool existed : engine.log().viewExistedAtRequest) viewExisted = viewExisted && existed;
    // The check for an empty list is needed because the loop above leaves viewExisted true when
    // there were no requests at all.
    check(viewExisted && !engine.log().viewExistedAtRequest.empty(), "plug-ins registered once the view exists");
}

// hostMain on the Windows platform, with the loop counted.
class CountingPlatform final : public Win32Platform {
public:
    using Win32Platform::Win32Platform;
    // Counts the call and then runs the real loop, so the tests see both whether it was entered
    // and whether it ended.
    void runMessageLoop() override {
        ++loops;
        Win32Platform::runMessageLoop();
    }
    int loops = 0;
};

void testHostMain() {
    {
        // The fake engine posts the close right behind its first frame. Without that nothing would
        // end the real message loop and hostMain would not return.
        FakeEngineApi engine({.closeAfterFirstFrame = true});
        CountingPlatform platform(engine);
        checkEqual(hostMain(static_cast<HostPlatform &>(platform)), 0, "closing the window ends with 0");
        checkEqual(platform.loops, 1, "the loop ran");
        checkEqual(engine.log().framesRendered, 1, "the engine drew before the close");
        checkEqual(engine.log().controllersReleased, 1, "the engine is released");
        check(engine.project().icuDataPath == u"data\\icudtl.dat" &&
                  engine.project().applicationLibraryPath == u"data\\app.so" &&
                  engine.project().engineOptions[3] == 2,
              "the engine gets the project");
        // The window belonged to hostMain, so by now it must be destroyed and its class
        // unregistered with it.
        checkEqual(Win32Window::activeWindowCount(), 0, "no window object is left");
        check(!Win32Window::classRegistered(), "the class is unregistered");
    }
    {
        // Here the window itself can be created but the engine has no view, so the start has to
        // stop before plug-ins are registered and the loop is entered.
        FakeEngineApi engine({.withView = false});
        CountingPlatform platform(engine);
        checkEqual(hostMain(static_cast<HostPlatform &>(platform)), 1, "no view gives 1");
        checkEqual(platform.loops, 0, "no loop without a window");
        checkEqual(int(engine.log().registrarRequests.size()), 0, "no plug-ins without a view");
        checkEqual(Win32Window::activeWindowCount(), 0, "the window object is released");
    }
}

LRESULT CALLBACK refuseCreation(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Answering WM_NCCREATE with FALSE makes CreateWindowEx give up and return null.
    if (message == WM_NCCREATE) return FALSE;
    return DefWindowProcW(window, message, wparam, lparam);
}

void testWindowCreationFailure() {
    // A class of the host's name that refuses every window: the host's own registration
    // fails quietly and CreateWindowEx fails.
    WNDCLASSW refusing{};
    refusing.lpfnWndProc = refuseCreation;
    refusing.hInstance = GetModuleHandleW(nullptr);
    refusing.lpszClassName = HostWindowClass::name;
    // A class name can be registered once per module, so this succeeds only if the windows of the
    // earlier tests took their class with them. That makes it a check of its own and ties the test
    // to its place in the run.
    const bool registered = RegisterClassW(&refusing) != 0;
    check(registered, "the host's class was unregistered with its last window");
    // Without the refusing class, hostMain would open an ordinary window, and nothing here would
    // close it to end the loop.
    if (!registered) return;
    FakeEngineApi engine;
    CountingPlatform platform(engine);
    checkEqual(hostMain(static_cast<HostPlatform &>(platform)), 1, "a window that cannot be created gives 1");
    checkEqual(platform.loops, 0, "no loop when creation fails");
    // viewWidth is set when the fake engine makes its view, so 0 shows that it did not get that
    // far.
    checkEqual(engine.log().viewWidth, 0, "no engine without a window");
    HostWindowClass::unregisterClass();
}

// --- the executable's resources ----------------------------------------------------

std::wstring versionString(const std::vector<BYTE> &block, const wchar_t *name) {
    // The folder name joins the language 0409 and the code page 04e4, which is 1252 in decimal.
    // testVersionBlock checks the same pair as numbers in the translation entry.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
    wchar_t *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void **>(&value), &length)) return L"<none>";
    // The length counts the terminating null, which is dropped. The test for 0 keeps the unsigned
    // subtraction from wrapping round.
    return std::wstring(value, length ? length - 1 : 0);
}

// Copies unit by unit without converting, which suits the plain ASCII names and values compared
// here.
std::string narrow(const std::wstring &text) { return std::string(text.begin(), text.end()); }

void testVersionBlock() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    DWORD ignored = 0;
    // The size is 0 if the executable has no version resource. The block is then empty, and the
    // test returns before querying it.
    std::vector<BYTE> block(GetFileVersionInfoSizeW(path, &ignored));
    check(!block.empty() && GetFileVersionInfoW(path, 0, DWORD(block.size()), block.data()), "version block");
    if (block.empty()) return;
    const std::map<std::wstring, std::wstring> expected = {
        {L"CompanyName", L"Sudmarin"},         {L"ProductName", L"Sudmarin"},
        {L"InternalName", L"Sudmarin"},        {L"OriginalFilename", L"Sudmarin.exe"},
        {L"FileDescription", L"Corvela"},      {L"FileVersion", L"1.0.0+1"},
        {L"ProductVersion", L"1.0.0+1"}};
    for (const auto &[name, value] : expected)
        checkEqual(narrow(versionString(block, name.c_str())), narrow(value), "version " + narrow(name));

    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length);
    // Each DWORD packs two 16-bit parts, high part first: 0x00010000 is 1.0 and 0x00000001 is 0.1,
    // which together read 1.0.0.1.
    check(fixed && fixed->dwFileVersionMS == 0x00010000 && fixed->dwFileVersionLS == 0x00000001 &&
              fixed->dwProductVersionMS == 0x00010000 && fixed->dwProductVersionLS == 0x00000001,
          "numeric version 1.0.0.1");
    WORD *translation = nullptr;
    VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translation), &length);
    // The length is in bytes, so 4 covers one pair of language and code page.
    check(translation && length >= 4 && translation[0] == 0x0409 && translation[1] == 1252,
          "US English, code page 1252");
}

void testManifest() {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    check(found != nullptr, "manifest resource");
    if (!found) return;
    const auto *data = static_cast<const char *>(LockResource(LoadResource(nullptr, found)));
    // Resource data has no terminating null, so the length has to come from the resource itself.
    const std::string text(data, SizeofResource(nullptr, found));
    // The angle brackets around PerMonitorV2 make it match as the complete text of an element, not
    // as one item in a list.
    for (const char *needle : {"level=\"asInvoker\"", "uiAccess=\"false\"", ">PerMonitorV2<",
                               "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
        check(text.find(needle) != std::string::npos, std::string("manifest has ") + needle);
}

#pragma pack(push, 2)
// Mirrors the layout of the resource, where an entry takes 14 bytes. Default alignment would pad
// it to 16 and move the first entry from offset 6 to 8, so the fields would be read from the wrong
// places.
struct IconDirEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
// The array stands for as many entries as count says; they follow the header directly in the
// resource.
struct IconDir {
    WORD reserved, type, count;
    IconDirEntry entries[1];
};
#pragma pack(pop)

// Walks from the group to its images: the group lists sizes and ids, and each id names a separate
// icon resource that must exist and load.
void testIconGroup() {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    check(found != nullptr, "icon group 101");
    if (!found) return;
    const auto *group = static_cast<const IconDir *>(LockResource(LoadResource(nullptr, found)));
    checkEqual(int(group->count), 7, "seven icon images");
    std::vector<int> sizes;
    for (int i = 0; i < group->count; ++i) {
        const IconDirEntry &entry = group->entries[i];
        // The width is a single byte, which can't hold 256, so the format stores 0 for that size.
        const int size = entry.width == 0 ? 256 : entry.width;
        sizes.push_back(size);
        checkEqual(int(entry.bitCount), 32, "32-bit colour at " + std::to_string(size));
        HRSRC image = FindResourceW(nullptr, MAKEINTRESOURCEW(entry.id), MAKEINTRESOURCEW(3)); // RT_ICON
        HICON icon = image ? CreateIconFromResourceEx(static_cast<BYTE *>(LockResource(LoadResource(nullptr, image))),
                                                      SizeofResource(nullptr, image), TRUE, 0x00030000, size,
                                                      size, LR_DEFAULTCOLOR)
                           : nullptr;
        check(icon != nullptr, "icon image loads at " + std::to_string(size));
        // Icons made by CreateIconFromResourceEx belong to the caller. The one from LoadIconW
        // below is shared and must not be destroyed.
        if (icon) DestroyIcon(icon);
    }
    // Sorted first, so the order of the images within the group does not matter.
    std::sort(sizes.begin(), sizes.end());
    check(sizes == std::vector<int>{16, 24, 32, 48, 64, 128, 256}, "sizes 16 to 256");
    check(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101)) != nullptr, "the window class's icon loads");
}

// The name is flushed before the test starts, so if a test hangs or crashes the output still shows
// which one it was.
void run(const char *name, void (*test)()) {
    std::printf("- %s\n", name);
    std::fflush(stdout);
    test();
}

} // namespace

int main() {
    // Both hooks must be in place before the first window is created. They let tests choose the
    // DPI and watch the frame attributes without depending on the system they run on.
    windowSystem().dpiForWindow = fakeDpiForWindow;
    windowSystem().setWindowAttribute = recordAttribute;

    run("testToUtf8", testToUtf8);
    run("testEntryArguments", testEntryArguments);
    run("testCreationScalesByMonitorDpi", testCreationScalesByMonitorDpi);
    run("testMinimumTrackingSize", testMinimumTrackingSize);
    run("testDpiChangeMovesToSuggestedRectangle", testDpiChangeMovesToSuggestedRectangle);
    run("testSystemTheme", testSystemTheme);
    run("testHiddenUntilFirstFrame", testHiddenUntilFirstFrame);
    run("testMessagesReachTheEngineFirst", testMessagesReachTheEngineFirst);
    run("testPluginsRegisteredOnceInOrder", testPluginsRegisteredOnceInOrder);
    run("testHostMain", testHostMain);
    // Runs after the tests that create windows, since it needs the host's class name to be free
    // again.
    run("testWindowCreationFailure", testWindowCreationFailure);
    run("testVersionBlock", testVersionBlock);
    run("testManifest", testManifest);
    run("testIconGroup", testIconGroup);

    std::printf("host_win32_tests: %d checks, %d failed\n", checks, failures);
    return failures == 0 ? 0 : 1;
}
