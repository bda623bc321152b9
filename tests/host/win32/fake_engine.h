#pragma once

// A small engine for the Windows host's tests: its view is a child window that draws a
// frame off-screen when asked to redraw and reports the frame through the message loop,
// as a real engine's raster thread would.

#include "win32/engine_api.h"

#include <functional>
#include <string>
#include <vector>

namespace corvela::test {

struct FakeEngineOptions {
    UINT monitorDpi = 96;
    bool withView = true;
    bool closeAfterFirstFrame = false;
    UINT takenMessage = 0;      // a top-level message the engine handles itself
    LRESULT takenResult = 0;
};

struct FakeEngineLog {
    std::vector<std::string> registrarRequests; // in order
    std::vector<bool> viewExistedAtRequest;
    int reloadFontsCalls = 0;
    int framesRendered = 0;
    int controllersReleased = 0;
    int resyncCalls = 0;
    int viewWidth = 0;
    int viewHeight = 0;
    std::vector<UINT> offeredMessages;
};

class FakeEngineApi final : public EngineApi {
public:
    explicit FakeEngineApi(FakeEngineOptions options = {}) : options_(options) {}

    std::unique_ptr<ViewController> createViewController(int width, int height,
                                                         const EngineProject &project) override;
    UINT monitorDpi(HMONITOR) override { return options_.monitorDpi; }
    void resyncOutputStreams() override { ++log_.resyncCalls; }

    FakeEngineLog &log() { return log_; }
    const EngineProject &project() const { return project_; }

private:
    FakeEngineOptions options_;
    FakeEngineLog log_;
    EngineProject project_;
};

// The registrar names the fake build registers, in order.
extern const char *const kFakePluginNames[6];
// Registration calls seen by the fake plug-ins, by registrar name.
std::vector<std::string> &pluginRegistrations();

} // namespace corvela::test
