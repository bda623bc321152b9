#pragma once

// The one parser for JSON that comes from outside the process: server answers and error
// bodies, token claims, stored records. Stock parsing, copying and printing recurse once
// per nesting level and an ordered object inserts each key by a linear search, so a
// hostile answer could overflow the stack or stall the GUI thread. This parser refuses
// deep or oversized text before any value grows, and builds objects in one pass.

#include <nlohmann/json.hpp>

#include <QByteArray>

#include <cstddef>
#include <optional>
#include <string_view>

namespace corvela {

using Json = nlohmann::ordered_json;

namespace json {

// Deeper than any record of the shop; shallow enough for the smallest thread stack.
inline constexpr int kMaxDepth = 200;
// The largest JSON text accepted, answers included.
inline constexpr std::size_t kMaxTextBytes = std::size_t(32) * 1024 * 1024;

// The value of the text, keys in their order (a repeated key keeps its first place and
// its last value); nothing when the text is not JSON, is longer than maxBytes or nests
// deeper than kMaxDepth.
std::optional<Json> parseBounded(std::string_view text, std::size_t maxBytes = kMaxTextBytes);
std::optional<Json> parseBounded(const QByteArray &text, std::size_t maxBytes = kMaxTextBytes);

} // namespace json
} // namespace corvela
