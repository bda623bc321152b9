#pragma once

#include <functional>
#include <string_view>

namespace corvela {

// What a native plug-in gets to hook itself into the engine.
class PluginRegistrar {
public:
    virtual ~PluginRegistrar() = default;
    virtual std::string_view pluginName() const = 0;
};

// The running engine, as the host sees it.
class HostEngine {
public:
    virtual ~HostEngine() = default;
    // The registrar for a plug-in name; null when the engine has none for it.
    virtual PluginRegistrar *registrarFor(std::string_view pluginName) = 0;
    virtual void reloadSystemFonts() = 0;
    // Called once, when the next frame has been rendered.
    virtual void setNextFrameCallback(std::function<void()> callback) = 0;
};

} // namespace corvela
