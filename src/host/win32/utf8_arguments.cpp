#include "utf8_arguments.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>

namespace corvela {

namespace {
bool isHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
} // namespace

std::string toUtf8(const wchar_t *text) {
    if (!text) return {};
    int units = static_cast<int>(wcsnlen(text, kMaxConvertedUnits + 1));
    if (units > kMaxConvertedUnits) {
        units = kMaxConvertedUnits;
        // A cut through a surrogate pair would make the whole text invalid.
        if (isHighSurrogate(text[units - 1])) --units;
    }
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
