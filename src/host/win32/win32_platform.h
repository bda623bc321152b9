#pragma once

#include "engine_api.h"
#include "host_main.h"

namespace corvela {

// hostMain's platform on Windows: console rules, a single-threaded COM apartment, the
// process's command line, the Win32 main window and its message loop.
class Win32Platform : public HostPlatform {
public:
    explicit Win32Platform(EngineApi &engineApi) : engineApi_(engineApi) {}

    void setUpConsole() override;
    void enterComApartment() override;
    std::vector<std::string> entryArguments() override;
    std::unique_ptr<HostWindow> makeWindow(const EngineProject &project) override;
    void runMessageLoop() override;
    void leaveComApartment() override;

private:
    EngineApi &engineApi_;
};

// The Windows entry's body: hostMain on this platform with the given engine.
int hostMain(EngineApi &engineApi);

} // namespace corvela
