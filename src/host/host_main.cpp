/*
 * Takes the host from console set-up through window creation to the message loop, and turns the
 * outcome into an exit code.
 */
#include "host_main.h"

namespace corvela {

int hostMain(HostPlatform &platform) {
    platform.setUpConsole();
    platform.enterComApartment();

    EngineProject project = makeEngineProject(kEngineDataFolder);
    // Filled in before makeWindow, which receives the project.
    project.entryArguments = platform.entryArguments();

    std::unique_ptr<HostWindow> window = platform.makeWindow(project);
    if (!window->create(kMainWindowTitle, kMainWindowOrigin, kMainWindowSize)) {
        window.reset();
        return 1;
    }
    window->setQuitOnClose(true);
    platform.runMessageLoop();

    platform.leaveComApartment();
    window.reset();
    return 0;
}

} // namespace corvela
