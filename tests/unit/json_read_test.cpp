/*
 * Checks the typed readers for JSON fields and the conversion of values to text. The optional
 * readers give a default for a missing or null key, but raise TypeError when a value of another
 * type is present; the required reader raises it for a missing key as well. Each test builds its
 * own small JSON value, so none depends on another.
 */
#include "core/json/json_read.h"

#include <gtest/gtest.h>

using namespace corvela;
using namespace corvela::json;

namespace {

TEST(JsonRead, MissingAndNullGiveDefaults) {
    const Json obj = Json::parse(R"({"n": null})");
    // Both keys go through the same checks, so an explicit null must behave exactly like an absent
    // key.
    for (const char *key : {"n", "absent"}) {
        EXPECT_EQ(readString(obj, key, QStringLiteral("dflt")), QStringLiteral("dflt"));
        EXPECT_EQ(readInt(obj, key, 7), 7);
        EXPECT_EQ(readDouble(obj, key, 1.5), 1.5);
        EXPECT_TRUE(readBool(obj, key, true));
        EXPECT_FALSE(readOptString(obj, key).has_value());
        EXPECT_TRUE(readArray(obj, key).empty());
        // An absent object is a null pointer, unlike an absent array, which is an empty one;
        // callers must test the pointer before using it.
        EXPECT_EQ(readObject(obj, key), nullptr);
    }
}

// Nothing is coerced: true is not read as 1, and 3 is not read as true. The last two lines pass an
// array where the enclosing object is expected.
TEST(JsonRead, WrongTypesRaiseTypeError) {
    const Json obj = Json::parse(R"({"s": "x", "i": 3, "f": 2.5, "b": true, "l": [], "o": {}})");
    EXPECT_THROW(readString(obj, "i"), TypeError);
    EXPECT_THROW(readString(obj, "b"), TypeError);
    EXPECT_THROW(readInt(obj, "s"), TypeError);
    EXPECT_THROW(readInt(obj, "b"), TypeError);
    EXPECT_THROW(readDouble(obj, "s"), TypeError);
    EXPECT_THROW(readBool(obj, "i"), TypeError);
    EXPECT_THROW(readArray(obj, "o"), TypeError);
    EXPECT_THROW(readObject(obj, "l"), TypeError);
    EXPECT_THROW(requireObject(Json::array()), TypeError);
    EXPECT_THROW(readString(Json::array(), "s"), TypeError);
}

TEST(JsonRead, IntegersDropTheFractionTowardZero) {
    // -3.7 gives -3, where rounding down would give -4. 1e300 and 2^64 - 1 lie above the 64-bit
    // signed maximum and are clamped to it; a plain cast would be undefined for the first and give
    // -1 for the second.
    const Json obj = Json::parse(R"({"a": 97.9, "b": -3.7, "c": 4, "d": 1e300, "e": 18446744073709551615})");
    EXPECT_EQ(readInt(obj, "a"), 97);
    EXPECT_EQ(readInt(obj, "b"), -3);
    EXPECT_EQ(readInt(obj, "c"), 4);
    EXPECT_EQ(readInt(obj, "d"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(readInt(obj, "e"), std::numeric_limits<std::int64_t>::max());
    // The opposite direction is allowed: an integer can be read as a double.
    EXPECT_DOUBLE_EQ(readDouble(obj, "c"), 4.0);
}

TEST(JsonRead, RequiredKeys) {
    const Json obj = Json::parse(R"({"id": "n1", "num": 1})");
    EXPECT_EQ(requireString(obj, "id"), QStringLiteral("n1"));
    EXPECT_THROW(requireString(obj, "title"), TypeError);
    EXPECT_THROW(requireString(obj, "num"), TypeError);
}

TEST(JsonRead, AnyToText) {
    EXPECT_EQ(anyToText(Json(42)), QStringLiteral("42"));
    EXPECT_EQ(anyToText(Json("abc")), QStringLiteral("abc"));
    // Null becomes empty text rather than the word null, and the string above comes back without
    // JSON quotes.
    EXPECT_EQ(anyToText(Json(nullptr)), QString());
    EXPECT_EQ(anyToText(Json(true)), QStringLiteral("true"));
    EXPECT_EQ(anyToText(Json(1.5)), QStringLiteral("1.5"));
}

TEST(JsonWrite, KeysKeepTheirOrder) {
    // A default Json is null and becomes an object at the first keyed assignment. Writing z before
    // a tells insertion order from sorted order.
    Json obj;
    obj["z"] = 1;
    obj["a"] = str(QStringLiteral("GH\u20B5"));
    EXPECT_EQ(obj.dump(), "{\"z\":1,\"a\":\"GH\u20B5\"}");
}

} // namespace
