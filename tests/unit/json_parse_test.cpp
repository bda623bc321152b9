/*
 * Checks the limits of the bounded JSON parser on nesting depth and text size, and its agreement
 * with the stock Json::parse inside those limits. Refused text gives an empty optional from
 * parseBounded, while parseText raises FormatError. The large inputs are built in memory by two
 * small helpers.
 */
#include "core/json/json_parse.h"
#include "core/json/json_read.h"

#include <gtest/gtest.h>

#include <string>

using namespace corvela;

namespace {

// nested(2, '[', ']') gives [[1]]; an empty inner text would still be valid JSON for arrays.
std::string nested(int depth, char open, char close, const std::string &inner = "1") {
    return std::string(size_t(depth), open) + inner + std::string(size_t(depth), close);
}

// {"k0": 0, "k1": 1, ...}
std::string manyKeys(int count) {
    std::string text = "{";
    for (int i = 0; i < count; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    return text + "}";
}

TEST(ParseBounded, RefusesTextNestedTooDeepBeforeBuildingIt) {
    struct Case {
        const char *name;
        std::string text;
        bool accepted;
    };
    // The limit itself is allowed and one level more is not. The cut-off text never closes its
    // brackets, so it must be refused without relying on a matching end. The wide answer shows
    // that depth is also counted below other containers.
    const Case cases[] = {
        {"arrays at the limit", nested(json::kMaxDepth, '[', ']'), true},
        {"arrays one deeper", nested(json::kMaxDepth + 1, '[', ']'), false},
        {"60,000 arrays", nested(60000, '[', ']'), false},
        {"60,000 objects", [] {
             // Each object level needs a key before its value, which nested() cannot write, so the
             // text is built here.
             std::string t;
             for (int i = 0; i < 60000; ++i) t += "{\"a\":";
             return t + "1" + std::string(60000, '}');
         }(),
         false},
        {"deep but cut off", std::string(60000, '['), false},
        {"deep inside a wide answer", "{\"data\": {\"content\": [" + nested(5000, '[', ']') + "]}}", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(json::parseBounded(c.text).has_value(), c.accepted);
    }
    EXPECT_THROW(json::parseText(QString::fromStdString(nested(60000, '[', ']')), QStringLiteral("Answer")),
                 FormatError);
}

TEST(ParseBounded, ReadsLikeTheStockParserInOnePass) {
    const std::string text =
        R"({"b": 1, "a": [1, 2.5, -3, 18446744073709551615, "x\u00e9", true, null, {}], "c": {"z": 1, "y": 2}, "b": 7})";
    const std::optional<Json> parsed = json::parseBounded(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, Json::parse(text));
    EXPECT_EQ(parsed->dump(), Json::parse(text).dump()) << "keys keep their order; a repeated key its first place";
    EXPECT_TRUE((*parsed)["a"][3].is_number_unsigned());
    EXPECT_TRUE((*parsed)["a"][1].is_number_float());

    // If each insertion searched all earlier keys, 200,000 keys would cost about 20 billion
    // comparisons. No time is asserted, so such a slowdown would show only as a very long run.
    const std::optional<Json> wide = json::parseBounded(manyKeys(200000));
    ASSERT_TRUE(wide);
    ASSERT_EQ(wide->size(), 200000u);
    EXPECT_EQ(wide->begin().key(), "k0");
    EXPECT_EQ((*wide)["k199999"], 199999);

    for (const char *bad : {"", "{", "[1,]", "{\"a\" 1}", "nul", "\"\xff\"", "1 2", "{\"a\":1}}", "/* c */ 1"})
        EXPECT_FALSE(json::parseBounded(std::string(bad))) << bad;
}

TEST(ParseBounded, RefusesTextAboveItsSize) {
    // The text is 1,004 bytes of valid JSON, so size alone decides: a limit of 1,004 accepts it
    // and 1,003 refuses it.
    const std::string text = "[\"" + std::string(1000, 'x') + "\"]";
    EXPECT_TRUE(json::parseBounded(text, text.size()));
    EXPECT_FALSE(json::parseBounded(text, text.size() - 1));
}

} // namespace
