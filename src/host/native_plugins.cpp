/*
 * Looks up each plug-in's registrar by name and passes the result on unchanged, null included, in
 * table order.
 */
#include "native_plugins.h"

namespace corvela {

void registerNativePlugins(HostEngine &engine, std::span<const NativePlugin> plugins) {
    for (const NativePlugin &plugin : plugins) plugin.registerWith(engine.registrarFor(plugin.registrarName));
}

void registerNativePlugins(HostEngine &engine) { registerNativePlugins(engine, nativePlugins()); }

} // namespace corvela
