// The six native plug-ins on Linux. Each job is done by what the application already uses
// inside `app`, so registering is all there is to do here:
//   connectivity   -> QNetworkInformation behind the app's connectivity monitor
//   secure storage -> the app's encrypted-file secure store
//   printing       -> Qt PrintSupport's print dialog
//   sharing        -> nothing calls it
//   SQLite         -> libsqlite3, linked into `app`
//   URL launching  -> QDesktopServices
#include "native_plugins.h"

namespace corvela {

namespace {
void registerProvider(PluginRegistrar *) {}
} // namespace

std::span<const NativePlugin> nativePlugins() {
    static const NativePlugin plugins[] = {
        {"ConnectivityPlugin", registerProvider}, {"SecureStoragePlugin", registerProvider},
        {"PrintingPlugin", registerProvider},     {"SharePlugin", registerProvider},
        {"Sqlite3Plugin", registerProvider},      {"UrlLauncherPlugin", registerProvider}};
    return plugins;
}

} // namespace corvela
