#pragma once

// Tolerant readers shared by every model's fromJson:
// - a missing key or a null value gives the default;
// - a present value of the wrong JSON type raises TypeError;
// - a number read into an integer field loses its fraction (toward zero).

#include "core/errors.h"
#include "core/json/json_fwd.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace corvela {

namespace json {

// The object itself must be an object; anything else is a TypeError.
const Json &requireObject(const Json &value, std::string_view what = "value");

// The value under key, or nullptr when the key is missing or null.
const Json *find(const Json &object, std::string_view key);

QString readString(const Json &object, std::string_view key, const QString &fallback = {});
std::optional<QString> readOptString(const Json &object, std::string_view key);
double readDouble(const Json &object, std::string_view key, double fallback = 0.0);
std::optional<double> readOptDouble(const Json &object, std::string_view key);
std::int64_t readInt(const Json &object, std::string_view key, std::int64_t fallback = 0);
std::optional<std::int64_t> readOptInt(const Json &object, std::string_view key);
bool readBool(const Json &object, std::string_view key, bool fallback = false);
std::optional<bool> readOptBool(const Json &object, std::string_view key);

// A list, or an empty one when missing or null; a non-list is a TypeError.
const Json &readArray(const Json &object, std::string_view key);
// An object, or nullptr when missing or null; a non-object is a TypeError.
const Json *readObject(const Json &object, std::string_view key);

// The value under the first of the keys that holds one (not null), or null.
Json firstOf(const Json &object, std::initializer_list<std::string_view> keys);

// Required keys: missing or null is a TypeError, as is the wrong type.
QString requireString(const Json &object, std::string_view key);

// Conversions of a single value, with the same rules.
QString toString(const Json &value, std::string_view key = {});
double toDouble(const Json &value, std::string_view key = {});
std::int64_t toInt(const Json &value, std::string_view key = {});
bool toBool(const Json &value, std::string_view key = {});

// Any scalar as text: strings as they are, numbers in their shortest form, booleans as
// "true"/"false", null as empty. For server fields documented as "turned into text".
QString anyToText(const Json &value);

// JSON text: FormatError "<what> is not valid JSON." when it does not parse, or is too
// deep or too large for parseBounded.
Json parseText(const QString &text, const QString &what);
// The same, and the value must be an object (TypeError otherwise).
Json parseObjectText(const QString &text, const QString &what);

// Writing helpers.
// An empty object with room for `keys` members: an ordered object grows as a list whose
// keys cannot move, so each growth copies every key written before.
inline Json objectFor(size_t keys) {
    Json out = Json::object();
    out.get_ref<Json::object_t &>().reserve(keys);
    return out;
}
inline Json str(const QString &text) { return Json(text.toStdString()); }
inline Json optStr(const std::optional<QString> &text) {
    return text ? Json(text->toStdString()) : Json(nullptr);
}

} // namespace json
} // namespace corvela
