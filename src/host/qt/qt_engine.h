#pragma once

#include "engine_project.h"
#include "host_engine.h"

#include <QLibrary>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QMainWindow;

namespace corvela {

// The engine on Linux: Qt runs in the host's process and the application library `app`
// is loaded by name from the data folder beside the executable. The project's numeric
// engine options have no Qt counterpart and are not used.
class QtEngine final : public HostEngine {
public:
    // The folder that holds the data folder (the executable's folder in the product).
    explicit QtEngine(QString baseFolder);
    ~QtEngine() override;

    // Loads the application library named by the project; false when it or its entry is missing.
    bool load(const EngineProject &project);
    // Starts the application's entry inside the window.
    void run(QMainWindow *window);
    QString errorText() const { return errorText_; }

    PluginRegistrar *registrarFor(std::string_view pluginName) override;
    void reloadSystemFonts() override;
    void setNextFrameCallback(std::function<void()> callback) override;

    const std::vector<std::string> &registeredPlugins() const { return registered_; }

private:
    using Entry = void (*)(QMainWindow *, int, const char *const *);
    class Registrar;

    QString baseFolder_;
    QLibrary library_;
    Entry entry_ = nullptr;
    std::vector<std::string> arguments_;
    QString errorText_;
    std::vector<std::unique_ptr<Registrar>> registrars_;
    std::vector<std::string> registered_;
};

} // namespace corvela
