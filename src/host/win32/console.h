#pragma once

namespace corvela {

class EngineApi;

// A new console for the process, with standard output and error pointed at it.
void attachDebugConsole(EngineApi &engineApi);

// The parent's console when there is one; otherwise a new one only under a debugger.
void setUpConsole(EngineApi &engineApi);

} // namespace corvela
