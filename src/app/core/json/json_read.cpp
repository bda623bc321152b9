/*
 * Reads typed values out of parsed JSON. The keyed readers go through find, which treats a missing
 * key and a null alike, and then through a converter that checks the type, so a default stands in
 * for absence but not for a wrong type. Type mismatches end in wrongType, which throws TypeError,
 * while text that cannot be parsed raises FormatError. The readers that return a pointer or
 * reference point into the caller's JSON, which must outlive the result.
 */
#include "core/json/json_read.h"

#include "core/json/json_parse.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace corvela::json {

namespace {

const char *typeName(const Json &value) { return value.type_name(); }

// A number under "name" where text is expected gives "type 'number' is not a subtype of type
// 'string' for key 'name'". With an empty key the last part is left out.
[[noreturn]] void wrongType(const Json &value, std::string_view key, const char *expected) {
    QString where = key.empty() ? QString()
                                : QStringLiteral(" for key '%1'").arg(QString::fromUtf8(key.data(), qsizetype(key.size())));
    // The three texts go into one arg call, so a "%1" inside a key is not itself replaced.
    throw TypeError(QStringLiteral("type '%1' is not a subtype of type '%2'%3")
                        .arg(QString::fromUtf8(typeName(value)), QString::fromUtf8(expected), where));
}

} // namespace

const Json &requireObject(const Json &value, std::string_view what) {
    if (!value.is_object()) wrongType(value, what, "object");
    return value;
}

// Throws when the value searched is not an object, so nullptr means only that the key is missing
// or null.
const Json *find(const Json &object, std::string_view key) {
    if (!object.is_object()) wrongType(object, key, "object");
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

QString toString(const Json &value, std::string_view key) {
    if (!value.is_string()) wrongType(value, key, "string");
    return QString::fromStdString(value.get_ref<const std::string &>());
}

double toDouble(const Json &value, std::string_view key) {
    if (!value.is_number()) wrongType(value, key, "num");
    return value.get<double>();
}

std::int64_t toInt(const Json &value, std::string_view key) {
    if (value.is_number_integer()) {
        // The parser stores non-negative integers as unsigned, so one of 2^63 or more can arrive
        // here and has to be capped before the cast.
        if (value.is_number_unsigned()) {
            auto u = value.get<std::uint64_t>();
            return u > std::uint64_t(std::numeric_limits<std::int64_t>::max())
                       ? std::numeric_limits<std::int64_t>::max()
                       : std::int64_t(u);
        }
        return value.get<std::int64_t>();
    }
    if (!value.is_number_float()) wrongType(value, key, "int");
    // As a double the largest int64 rounds up to 2^63, so the upper check below must refuse
    // equality too. The negated comparisons also catch NaN, which fails the first one and gives
    // the minimum.
    const double d = std::trunc(value.get<double>());
    // Out-of-range floats clamp instead of invoking undefined behaviour.
    if (!(d > double(std::numeric_limits<std::int64_t>::min())))
        return std::numeric_limits<std::int64_t>::min();
    if (!(d < double(std::numeric_limits<std::int64_t>::max())))
        return std::numeric_limits<std::int64_t>::max();
    return std::int64_t(d);
}

bool toBool(const Json &value, std::string_view key) {
    if (!value.is_boolean()) wrongType(value, key, "bool");
    return value.get<bool>();
}

namespace {
// Joins find to one converter, chosen at compile time. Absence gives nullopt, and the converter's
// TypeError passes through, so the value_or in the callers does not hide a wrong type.
template <typename T, T (*convert)(const Json &, std::string_view)>
std::optional<T> readOptional(const Json &object, std::string_view key) {
    const Json *v = find(object, key);
    if (!v) return std::nullopt;
    return convert(*v, key);
}
} // namespace

QString readString(const Json &object, std::string_view key, const QString &fallback) {
    return readOptional<QString, toString>(object, key).value_or(fallback);
}
std::optional<QString> readOptString(const Json &object, std::string_view key) {
    return readOptional<QString, toString>(object, key);
}
double readDouble(const Json &object, std::string_view key, double fallback) {
    return readOptional<double, toDouble>(object, key).value_or(fallback);
}
std::optional<double> readOptDouble(const Json &object, std::string_view key) {
    return readOptional<double, toDouble>(object, key);
}
std::int64_t readInt(const Json &object, std::string_view key, std::int64_t fallback) {
    return readOptional<std::int64_t, toInt>(object, key).value_or(fallback);
}
std::optional<std::int64_t> readOptInt(const Json &object, std::string_view key) {
    return readOptional<std::int64_t, toInt>(object, key);
}
bool readBool(const Json &object, std::string_view key, bool fallback) {
    return readOptional<bool, toBool>(object, key).value_or(fallback);
}
std::optional<bool> readOptBool(const Json &object, std::string_view key) {
    return readOptional<bool, toBool>(object, key);
}

const Json &readArray(const Json &object, std::string_view key) {
    // Static, because the function returns a reference that has to outlive the call.
    static const Json empty = Json::array();
    const Json *v = find(object, key);
    if (!v) return empty;
    if (!v->is_array()) wrongType(*v, key, "List");
    return *v;
}

const Json *readObject(const Json &object, std::string_view key) {
    const Json *v = find(object, key);
    if (v && !v->is_object()) wrongType(*v, key, "Map");
    return v;
}

// Returns a copy. Only missing and null values are passed over: an empty string, 0 or false under
// an earlier key still wins.
Json firstOf(const Json &object, std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys)
        if (const Json *value = find(object, key)) return *value;
    return nullptr;
}

QString requireString(const Json &object, std::string_view key) {
    const Json *v = find(object, key);
    // A null stands in for the missing value, so a missing key and a null one report the same type
    // 'null'.
    if (!v) wrongType(Json(nullptr), key, "string");
    return toString(*v, key);
}

// Lists and objects do not throw here but come back as their JSON text.
QString anyToText(const Json &value) {
    switch (value.type()) {
    case Json::value_t::null: return {};
    case Json::value_t::string: return QString::fromStdString(value.get_ref<const std::string &>());
    case Json::value_t::boolean: return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer: return QString::number(value.get<std::int64_t>());
    case Json::value_t::number_unsigned: return QString::number(value.get<std::uint64_t>());
    case Json::value_t::number_float: {
        const double d = value.get<double>();
        // Whole floats read as "12.0" in the server's own language; keep that form.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(d, 'f', 1);
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    default: return QString::fromStdString(value.dump());
    }
}

Json parseText(const QString &text, const QString &what) {
    std::optional<Json> parsed = parseBounded(text.toUtf8());
    if (!parsed) throw FormatError(what + QStringLiteral(" is not valid JSON."));
    return std::move(*parsed);
}

// Callers can meet two exceptions: broken text raises FormatError, while valid JSON such as "[1]"
// raises TypeError, with the given description in the place of the key.
Json parseObjectText(const QString &text, const QString &what) {
    Json parsed = parseText(text, what);
    requireObject(parsed, what.toStdString());
    return parsed;
}

} // namespace corvela::json
