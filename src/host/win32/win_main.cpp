// The Windows entry. The engine adapter that the executable is linked with provides
// hostEngineApi().

#include "win32_platform.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return corvela::hostMain(corvela::hostEngineApi()); }
