/*
 * Gives the process a console for its output, and leaves the streams alone when no new one can be
 * allocated.
 */
#include "console.h"

#include "engine_api.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace corvela {

void attachDebugConsole(EngineApi &engineApi) {
    if (!AllocConsole()) return;
    if (!std::freopen("CONOUT$", "w", stdout)) _dup2(_fileno(stdout), 1);
    if (!std::freopen("CONOUT$", "w", stderr)) _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    engineApi.resyncOutputStreams();
}

void setUpConsole(EngineApi &engineApi) {
    // Attaching is tried first, so a start from a terminal uses that terminal even under a
    // debugger.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) attachDebugConsole(engineApi);
}

} // namespace corvela
