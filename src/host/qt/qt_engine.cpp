#include "qt_engine.h"

#include <QDir>
#include <QTimer>

namespace corvela {

class QtEngine::Registrar final : public PluginRegistrar {
public:
    explicit Registrar(std::string name) : name_(std::move(name)) {}
    std::string_view pluginName() const override { return name_; }

private:
    std::string name_;
};

namespace {
QString fromProjectPath(const std::u16string &path) {
    // The project's paths use the Windows separator.
    return QString::fromStdU16String(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
}
} // namespace

QtEngine::QtEngine(QString baseFolder) : baseFolder_(std::move(baseFolder)) {}

// The library stays loaded: the application's objects live until the process ends.
QtEngine::~QtEngine() = default;

bool QtEngine::load(const EngineProject &project) {
    library_.setFileName(QDir(baseFolder_).filePath(fromProjectPath(project.applicationLibraryPath)));
    if (!library_.load()) {
        errorText_ = library_.errorString();
        return false;
    }
    entry_ = reinterpret_cast<Entry>(library_.resolve("corvela_app_entry"));
    if (!entry_) {
        errorText_ = library_.errorString();
        return false;
    }
    arguments_ = project.entryArguments;
    return true;
}

void QtEngine::run(QMainWindow *window) {
    std::vector<const char *> argv;
    for (const std::string &argument : arguments_) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    entry_(window, static_cast<int>(arguments_.size()), argv.data());
}

PluginRegistrar *QtEngine::registrarFor(std::string_view pluginName) {
    registered_.emplace_back(pluginName);
    registrars_.push_back(std::make_unique<Registrar>(std::string(pluginName)));
    return registrars_.back().get();
}

// No window system here sends a font-change notice, so nothing asks for this.
void QtEngine::reloadSystemFonts() {}

void QtEngine::setNextFrameCallback(std::function<void()> callback) {
    // The first turn of the event loop after the entry started is Qt's first frame.
    QTimer::singleShot(0, [callback = std::move(callback)] { callback(); });
}

} // namespace corvela
