#pragma once

#include <string>
#include <vector>

namespace corvela {

inline constexpr int kMaxConvertedUnits = 32767;

// UTF-16 to UTF-8. Absent or invalid text (an unpaired surrogate) gives an empty text;
// at most kMaxConvertedUnits units are read.
std::string toUtf8(const wchar_t *text);

// The arguments after the program name, each in UTF-8; empty when splitting fails.
std::vector<std::string> entryArgumentsFrom(const wchar_t *commandLine);
// The same for this process's command line.
std::vector<std::string> entryArguments();

} // namespace corvela
