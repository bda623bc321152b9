#pragma once

#include "host_main.h"

#include <QString>

namespace corvela {

// hostMain's platform on Linux: the terminal's console, no COM, Qt's arguments, a Qt main
// window with the engine of QtEngine, and Qt's event loop. Needs a QApplication.
class QtHostPlatform final : public HostPlatform {
public:
    // baseFolder holds the data folder; the executable's folder in the product.
    explicit QtHostPlatform(QString baseFolder) : baseFolder_(std::move(baseFolder)) {}

    void setUpConsole() override {}
    void enterComApartment() override {}
    std::vector<std::string> entryArguments() override;
    std::unique_ptr<HostWindow> makeWindow(const EngineProject &project) override;
    void runMessageLoop() override;
    void leaveComApartment() override {}

private:
    QString baseFolder_;
};

} // namespace corvela
