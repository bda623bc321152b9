#include "utf8_arguments.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>

namespace corvela {

std::string toUtf8(const wchar_t *text) {
    if (!text) return {};
    // A cut through a surrogate pair leaves an unpaired half, which fails as any other
    // invalid text does. No Windows command line is long enough to reach the limit.
    const int units = static_cast<int>(wcsnlen(text, kMaxConvertedUnits));
    if (units == 0) return {};
    const int length =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, nullptr, 0, nullptr, nullptr);
    if (length == 0) return {};
    std::string converted(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, converted.data(), length,
                            nullptr, nullptr) == 0)
        return {};
    return converted;
}

std::vector<std::string> entryArgumentsFrom(const wchar_t *commandLine) {
    int count = 0;
    wchar_t **split = CommandLineToArgvW(commandLine, &count);
    if (!split) return {};
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(toUtf8(split[i]));
    LocalFree(split);
    return arguments;
}

std::vector<std::string> entryArguments() { return entryArgumentsFrom(GetCommandLineW()); }

} // namespace corvela
