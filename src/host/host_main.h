#pragma once

#include "engine_project.h"

#include <memory>
#include <string>
#include <vector>

namespace corvela {

struct LogicalPoint {
    int x = 0;
    int y = 0;
};
struct LogicalSize {
    int width = 0;
    int height = 0;
};

// The host's main window: created hidden, shown by the engine's first frame.
class HostWindow {
public:
    virtual ~HostWindow() = default;
    // Origin and size in logical pixels; false when the window or the engine's view
    // could not be made.
    virtual bool create(const std::u16string &title, LogicalPoint origin, LogicalSize size) = 0;
    virtual void setQuitOnClose(bool quitOnClose) = 0;
};

// What the host asks of the system it runs on, in the order hostMain uses it.
class HostPlatform {
public:
    virtual ~HostPlatform() = default;
    // The parent's console, or a new one under a debugger, or none.
    virtual void setUpConsole() = 0;
    virtual void enterComApartment() = 0;
    virtual std::vector<std::string> entryArguments() = 0;
    virtual std::unique_ptr<HostWindow> makeWindow(const EngineProject &project) = 0;
    // Runs until the quit message arrives.
    virtual void runMessageLoop() = 0;
    virtual void leaveComApartment() = 0;
};

inline constexpr char16_t kMainWindowTitle[] = u"Corvela";
inline constexpr LogicalPoint kMainWindowOrigin{10, 10};
inline constexpr LogicalSize kMainWindowSize{1280, 800};

// The start-up, message loop and teardown. 0 once the loop has ended, 1 when the main
// window could not be created.
int hostMain(HostPlatform &platform);

} // namespace corvela
