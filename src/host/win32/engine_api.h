#pragma once

// The engine's embedding interface as the Windows host uses it.

#include "engine_project.h"
#include "host_engine.h"

#include <windows.h>

#include <memory>
#include <optional>

namespace corvela {

// Owns the engine and its view; releasing it destroys both.
class ViewController {
public:
    virtual ~ViewController() = default;
    // Null when the engine could not be started.
    virtual HostEngine *engine() = 0;
    // The view's native window; null when there is no view.
    virtual HWND viewWindow() = 0;
    // A result when the engine took the top-level window's message for itself.
    virtual std::optional<LRESULT> handleTopLevelMessage(HWND window, UINT message, WPARAM wparam,
                                                         LPARAM lparam) = 0;
    virtual void forceRedraw() = 0;
};

class EngineApi {
public:
    virtual ~EngineApi() = default;
    // Creates the engine for the project and a view of the given physical size; the
    // engine starts the application's entry.
    virtual std::unique_ptr<ViewController> createViewController(int width, int height,
                                                                 const EngineProject &project) = 0;
    virtual UINT monitorDpi(HMONITOR monitor) = 0;
    // After a console was attached: the engine keeps its own handles to the streams.
    virtual void resyncOutputStreams() = 0;
};

// The engine the Windows entry starts; defined by the engine adapter linked in.
EngineApi &hostEngineApi();

} // namespace corvela
