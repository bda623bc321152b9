/*
 * Supplies the Qt side of start-up: the argument list, the window and the event loop.
 */
#include "qt_host_platform.h"

#include "qt/qt_host_window.h"

#include <QApplication>
#include <QStringList>

namespace corvela {

std::vector<std::string> QtHostPlatform::entryArguments() {
    const QStringList arguments = QCoreApplication::arguments();
    std::vector<std::string> converted;
    // Index 0 is the program name, so `host --phone x` gives "--phone" and "x".
    for (qsizetype i = 1; i < arguments.size(); ++i) converted.push_back(arguments[i].toStdString());
    return converted;
}

std::unique_ptr<HostWindow> QtHostPlatform::makeWindow(const EngineProject &project) {
    return std::make_unique<QtHostWindow>(baseFolder_, project);
}

void QtHostPlatform::runMessageLoop() { QApplication::exec(); }

} // namespace corvela
