/*
 * Plays the engine for the Windows host's tests: it hands out registrars, owns a child window as
 * its view and reports frames through the message loop. The controller owns the view and the
 * engine object, and the view finds the engine through its window user data. A forced redraw posts
 * a message to the view, whose window procedure then counts the frame and runs the pending
 * callback. What happens is written to a log owned by the API object, so that object must outlive
 * its controllers.
 */
#include "fake_engine.h"

#include "native_plugins.h"

#include <utility>

namespace corvela::test {

namespace {

constexpr wchar_t kViewClass[] = L"CORVELA_FAKE_ENGINE_VIEW";
// Lies in the range from WM_APP that Windows leaves to applications, so it can't collide with a
// system message.
constexpr UINT kFrameReady = WM_APP + 0x100;

class FakeEngine;

struct FakeRegistrar final : PluginRegistrar {
    std::string name;
    std::string_view pluginName() const override { return name; }
};

// Holds the address of the controller's view handle rather than the handle itself. That lets
// registrarFor note whether the view exists at the moment of the request.
class FakeEngine final : public HostEngine {
public:
    FakeEngine(FakeEngineLog &log, HWND *view) : log_(log), view_(view) {}
    PluginRegistrar *registrarFor(std::string_view pluginName) override {
        log_.registrarRequests.emplace_back(pluginName);
        log_.viewExistedAtRequest.push_back(*view_ != nullptr);
        registrars_.push_back(std::make_unique<FakeRegistrar>());
        registrars_.back()->name = std::string(pluginName);
        return registrars_.back().get();
    }
    void reloadSystemFonts() override { ++log_.reloadFontsCalls; }
    void setNextFrameCallback(std::function<void()> callback) override { nextFrame_ = std::move(callback); }

    void frameRendered() {
        ++log_.framesRendered;
        // The callback is taken out before it runs, so it fires for one frame only. A callback
        // that sets a new one while running does not have it wiped afterwards.
        if (auto callback = std::exchange(nextFrame_, nullptr)) callback();
    }

private:
    FakeEngineLog &log_;
    HWND *view_;
    std::function<void()> nextFrame_;
    std::vector<std::unique_ptr<FakeRegistrar>> registrars_;
};

LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kFrameReady) {
        // The user data is null until the controller's constructor has stored the engine.
        if (auto *engine = reinterpret_cast<FakeEngine *>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            engine->frameRendered();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void registerViewClass() {
    // The view class outlives any single controller. The flag keeps later controllers from
    // registering the same name again.
    static bool registered = false;
    if (registered) return;
    WNDCLASSW viewClass{};
    viewClass.lpfnWndProc = viewProc;
    viewClass.hInstance = GetModuleHandleW(nullptr);
    viewClass.lpszClassName = kViewClass;
    viewClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClassW(&viewClass);
    registered = true;
}

class FakeViewController final : public ViewController {
public:
    FakeViewController(FakeEngineOptions options, FakeEngineLog &log, int width, int height)
        : options_(options), log_(log), engine_(log, &view_) {
        registerViewClass();
        // Leaves view_ null, so the caller gets a controller whose viewWindow() is null. This is
        // how tests simulate an engine that could not make its view.
        if (!options.withView) return;
        // A child needs a parent at creation; the host re-parents it.
        parking_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        view_ = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, parking_,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
        // Points at a member of this controller, so the controller must stay at the same address
        // while the view exists.
        SetWindowLongPtrW(view_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&engine_));
        log_.viewWidth = width;
        log_.viewHeight = height;
    }
    ~FakeViewController() override {
        ++log_.controllersReleased;
        // The windows go in the destructor body, before engine_ is destroyed as a member, so the
        // view's procedure can't reach a dead engine.
        if (view_) DestroyWindow(view_);
        if (parking_) DestroyWindow(parking_);
    }

    HostEngine *engine() override { return &engine_; }
    HWND viewWindow() override { return view_; }
    std::optional<LRESULT> handleTopLevelMessage(HWND, UINT message, WPARAM, LPARAM) override {
        // Logged before the decision, so messages the engine takes are listed too. An empty result
        // tells the caller that the engine did not handle the message, and a takenMessage of 0
        // means that none is taken.
        log_.offeredMessages.push_back(message);
        if (options_.takenMessage != 0 && message == options_.takenMessage) return options_.takenResult;
        return std::nullopt;
    }
    void forceRedraw() override {
        if (!view_) return;
        // Draw the frame into memory (the window is hidden, so no WM_PAINT comes), then
        // report it from the loop.
        HDC screen = GetDC(view_);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP frame = CreateCompatibleBitmap(screen, 64, 64);
        HGDIOBJ previous = SelectObject(memory, frame);
        RECT area{0, 0, 64, 64};
        HBRUSH brush = CreateSolidBrush(RGB(31, 95, 168));
        FillRect(memory, &area, brush);
        DeleteObject(brush);
        // GDI does not delete a bitmap that is still selected into a device context, so the old
        // one is put back first.
        SelectObject(memory, previous);
        DeleteObject(frame);
        DeleteDC(memory);
        ReleaseDC(view_, screen);
        // Posted rather than sent: the frame counts only once the loop dispatches it, which lets
        // tests observe the time between creation and first frame.
        PostMessageW(view_, kFrameReady, 0, 0);
        // Queued behind the frame message, so the frame is reported before the window closes.
        // GetAncestor looks up the top-level window now, so the host must already have re-parented
        // the view.
        if (options_.closeAfterFirstFrame) PostMessageW(GetAncestor(view_, GA_ROOT), WM_CLOSE, 0, 0);
    }

private:
    FakeEngineOptions options_;
    FakeEngineLog &log_;
    HWND parking_ = nullptr;
    HWND view_ = nullptr;
    FakeEngine engine_;
};

void recordRegistration(PluginRegistrar *registrar) {
    pluginRegistrations().emplace_back(registrar ? std::string(registrar->pluginName()) : std::string("<none>"));
}

} // namespace

const char *const kFakePluginNames[6] = {"ConnectivityPlugin", "SecureStoragePlugin", "PrintingPlugin",
                                         "SharePlugin",        "Sqlite3Plugin",       "UrlLauncherPlugin"};

std::vector<std::string> &pluginRegistrations() {
    // One list for the whole process, shared by all fake engines. A test that compares it must
    // clear it first.
    static std::vector<std::string> registrations;
    return registrations;
}

std::unique_ptr<ViewController> FakeEngineApi::createViewController(int width, int height,
                                                                    const EngineProject &project) {
    // Kept so that a test can read the project after the controller is gone.
    project_ = project;
    return std::make_unique<FakeViewController>(options_, log_, width, height);
}

} // namespace corvela

// This build's plug-in table: recording stand-ins for the six libraries.
std::span<const corvela::NativePlugin> corvela::nativePlugins() {
    using corvela::test::kFakePluginNames;
    using corvela::test::recordRegistration;
    // Static because the returned span only refers to the array and does not own it.
    static const NativePlugin plugins[] = {
        {kFakePluginNames[0], recordRegistration}, {kFakePluginNames[1], recordRegistration},
        {kFakePluginNames[2], recordRegistration}, {kFakePluginNames[3], recordRegistration},
        {kFakePluginNames[4], recordRegistration}, {kFakePluginNames[5], recordRegistration}};
    return plugins;
}
