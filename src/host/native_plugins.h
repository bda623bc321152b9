#pragma once

#include "host_engine.h"

#include <span>
#include <string_view>

namespace corvela {

// One native plug-in: the registrar name its library expects and its registration function.
struct NativePlugin {
    std::string_view registrarName;
    void (*registerWith)(PluginRegistrar *registrar);
};

// The plug-ins in the order they are registered: connectivity, secure storage, printing,
// sharing, the SQLite library, URL launching. Each platform's build supplies the table.
std::span<const NativePlugin> nativePlugins();

// Registers every plug-in of the table with the engine, in the table's order.
void registerNativePlugins(HostEngine &engine, std::span<const NativePlugin> plugins);
void registerNativePlugins(HostEngine &engine);

} // namespace corvela
