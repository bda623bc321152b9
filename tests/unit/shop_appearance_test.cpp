/*
 * Pins down the rules for a shop's colour palettes: the built-in ones, the contrast arithmetic,
 * validation, JSON and copying. Validation has a quick form, which looks at the palette id and the
 * colour format, and a full form, which adds the revision and contrast rules. Reading JSON applies
 * only the quick rules, so a palette can be read and still fail the full check. Most validation
 * cases are small changes to the default palette, and a helper turns the error thrown into text
 * that a table can compare.
 */
#include "core/json/json_read.h"
#include "features/settings/models/shop_appearance.h"

#include <gtest/gtest.h>

using namespace corvela;

namespace {

// The tests compare these texts in full, so rewording a message in ShopAppearance means changing
// it here too.
const QString kHexMessage = QStringLiteral("Use a six-digit hex color, such as #B84E2F.");
const QString kPaletteMessage = QStringLiteral("Choose a valid palette.");
const QString kRevisionMessage = QStringLiteral("The palette revision must be valid.");
const QString kDarkerMessage =
    QStringLiteral("Choose darker action and panel colors so text stays readable on cream surfaces.");
const QString kHighlightMessage = QStringLiteral("Choose a lighter highlight that stands out from the panel color.");

// Returns the text of the ArgumentError, or an empty string when validation passes. Other
// exception types are let through and fail the test.
QString validationMessage(const ShopAppearance &a, bool checkContrast = true) {
    try {
        a.validate(checkContrast);
    } catch (const ArgumentError &e) {
        return e.message();
    }
    return {};
}

ShopAppearance forest() { return ShopAppearance::defaultAppearance(); }

double ratio(const char *a, const char *b) {
    return ShopAppearance::contrast(ShopAppearance::color(QString::fromLatin1(a)),
                                    ShopAppearance::color(QString::fromLatin1(b)));
}

TEST(ShopAppearance, BuiltInPalettesPassTheFullCheck) {
    const auto &presets = ShopAppearance::presets();
    // Has to stop the test on a mismatch, since the loop below indexes ids by the position in
    // presets and would run past its eight names.
    ASSERT_EQ(presets.size(), 8u);
    // The order is part of what is checked: other tests take honey as presets()[1].
    const char *ids[] = {"forest", "honey", "rose", "sage", "mono", "ash", "graphite", "slate"};
    for (size_t i = 0; i < presets.size(); ++i) {
        const ShopAppearance &p = presets[i].second;
        EXPECT_EQ(p.presetId, QString::fromLatin1(ids[i]));
        EXPECT_EQ(p.revision, 0);
        EXPECT_EQ(validationMessage(p), QString()) << ids[i];
    }
    EXPECT_EQ(presets.front().first, QStringLiteral("Forest & apricot"));
    EXPECT_EQ(presets[4].first, QStringLiteral("Black & white"));
    EXPECT_EQ(presets.front().second, forest());
    // Compares the written text, so the order of the keys counts as well as their values.
    EXPECT_EQ(forest().toJson().dump(),
              R"({"presetId":"forest","primaryColor":"#B84E2F","secondaryColor":"#243B32","highlightColor":"#F5C8AE","revision":0})");
}

TEST(ShopAppearance, ContrastFigures) {
    // The forest action colour only just clears 4.5:1 on cream.
    EXPECT_NEAR(ratio("#B84E2F", "#F6F2EB"), 4.51, 0.005);
    EXPECT_GE(ratio("#B84E2F", "#F6F2EB"), 4.5);
    // White has luminance 1 and black 0, so the ratio is (1 + 0.05) / (0 + 0.05) = 21, the highest
    // possible. The next line swaps the arguments: the lighter colour goes on top whichever comes
    // first.
    EXPECT_DOUBLE_EQ(ratio("#000000", "#FFFFFF"), 21.0);
    EXPECT_DOUBLE_EQ(ratio("#FFFFFF", "#000000"), 21.0);
    EXPECT_DOUBLE_EQ(ratio("#777777", "#777777"), 1.0);
    EXPECT_DOUBLE_EQ(ratio("#243B32", "#F5C8AE"), ratio("#F5C8AE", "#243B32"));
    EXPECT_NEAR(ratio("#777777", "#FFFFFF"), 4.48, 0.005); // a well-known just-failing grey
}

TEST(ShopAppearance, Foreground) {
    const auto fg = [](const char *hex) { return ShopAppearance::foreground(ShopAppearance::color(QString::fromLatin1(hex))); };
    EXPECT_EQ(fg("#B84E2F"), QColor(Qt::white));
    EXPECT_EQ(fg("#F5C8AE"), QColor(Qt::black));
    EXPECT_EQ(fg("#000000"), QColor(Qt::white));
    EXPECT_EQ(fg("#FFFFFF"), QColor(Qt::black));
    // Around the turning point (luminance ~0.1791): #757575 is below it, #777777 above.
    EXPECT_EQ(fg("#757575"), QColor(Qt::white));
    // At a luminance of about 0.1845, white text gives 1.05 / 0.2345 = 4.48 and black 0.2345 /
    // 0.05 = 4.69, so black wins. For #757575 it is the other way round, about 4.61 against 4.56.
    EXPECT_EQ(fg("#777777"), QColor(Qt::black));
}

TEST(ShopAppearance, ValidationMessages) {
    struct Case {
        const char *name;
        ShopAppearance value;
        bool checkContrast;
        QString message;
    };
    // Rows made with copyWith() carry the id "custom", which is checked on the same cream surface
    // as forest. A row that needs another id has to be built field by field.
    const ShopAppearance f = forest();
    // The rows also fix which message wins when several rules are broken: the palette id before
    // the colour format, and the darker-colours rule before the highlight rule. A row with false
    // shows what the quick check lets through, such as revision -1 or a white action colour. The
    // trailing line break matters because a pattern ending in $ can match just before one. For the
    // two grey rows, #767676 reaches about 4.54 on white but only 4.07 on cream, either side of
    // 4.5.
    const Case cases[] = {
        {"forest", f, true, {}},
        {"lower-case colour", f.copyWith(QStringLiteral("#b84e2f")), true, {}},
        {"capitalised id", ShopAppearance{QStringLiteral("Forest"), f.primaryColor, f.secondaryColor, f.highlightColor, 0}, true, kPaletteMessage},
        {"empty id", ShopAppearance{QString(), f.primaryColor, f.secondaryColor, f.highlightColor, 0}, false, kPaletteMessage},
        {"bad id before bad colour", ShopAppearance{QStringLiteral("x"), QStringLiteral("red"), f.secondaryColor, f.highlightColor, 0}, true, kPaletteMessage},
        {"no #", f.copyWith(QStringLiteral("B84E2F")), true, kHexMessage},
        {"five digits", f.copyWith(QStringLiteral("#B84E2")), true, kHexMessage},
        {"seven digits", f.copyWith(QStringLiteral("#B84E2F0")), true, kHexMessage},
        {"trailing space", f.copyWith(QStringLiteral("#B84E2F ")), true, kHexMessage},
        {"trailing line break", f.copyWith(std::nullopt, QStringLiteral("#243B32\n")), true, kHexMessage},
        {"not hex", f.copyWith(std::nullopt, QStringLiteral("#243G32")), false, kHexMessage},
        {"bad highlight only", f.copyWith(std::nullopt, std::nullopt, QStringLiteral("#FFF")), false, kHexMessage},
        {"negative revision, quick", f.atRevision(-1), false, {}},
        {"negative revision, full", f.atRevision(-1), true, kRevisionMessage},
        {"white action", f.copyWith(QStringLiteral("#FFFFFF")), true, kDarkerMessage},
        {"white action, quick", f.copyWith(QStringLiteral("#FFFFFF")), false, {}},
        {"light panel", f.copyWith(std::nullopt, QStringLiteral("#C0C0C0")), true, kDarkerMessage},
        {"highlight equals panel", f.copyWith(std::nullopt, std::nullopt, f.secondaryColor), true, kHighlightMessage},
        {"dark highlight", f.copyWith(std::nullopt, std::nullopt, QStringLiteral("#505050")), true, kHighlightMessage},
        {"darker rule comes first", f.copyWith(QStringLiteral("#FFFFFF"), std::nullopt, f.secondaryColor), true, kDarkerMessage},
        // The surface depends on the palette id: #777777 passes on white, not on cream.
        {"grey on mono", ShopAppearance{QStringLiteral("mono"), QStringLiteral("#767676"), QStringLiteral("#1C1C1C"), QStringLiteral("#E4E4E4"), 0}, true, {}},
        {"grey on cream", f.copyWith(QStringLiteral("#767676")), true, kDarkerMessage},
    };
    for (const Case &c : cases) EXPECT_EQ(validationMessage(c.value, c.checkContrast), c.message) << c.name;
}

TEST(ShopAppearance, JsonReading) {
    // Missing keys take the default palette's values, and the next line expects the same of null
    // ones.
    EXPECT_EQ(ShopAppearance::fromJson(Json::object()), forest());
    EXPECT_EQ(ShopAppearance::fromJson(Json::parse(R"({"presetId":null,"revision":null})")), forest());
    // The fraction is cut off, not rounded, so 3.9 gives 3.
    EXPECT_EQ(ShopAppearance::fromJson(Json::parse(R"({"revision":3.9})")).revision, 3);

    // Colours keep their case in the value and are written upper-cased.
    const ShopAppearance lower = ShopAppearance::fromJson(
        Json::parse(R"({"presetId":"custom","primaryColor":"#b84e2f","secondaryColor":"#243b32","highlightColor":"#f5c8ae","revision":7})"));
    EXPECT_EQ(lower.primaryColor, QStringLiteral("#b84e2f"));
    EXPECT_EQ(lower.toJson()["primaryColor"], "#B84E2F");
    EXPECT_EQ(lower.toJson()["highlightColor"], "#F5C8AE");

    // Reading skips the contrast and revision rules.
    EXPECT_EQ(ShopAppearance::fromJson(Json::parse(R"({"primaryColor":"#FFFFFF","revision":-2})")).revision, -2);

    // Gives the ArgumentError text, or an empty string if reading succeeds. A TypeError is not
    // caught, which is why wrongly typed values are checked with EXPECT_THROW below.
    const auto readMessage = [](const char *text) {
        try {
            ShopAppearance::fromJson(Json::parse(text));
        } catch (const ArgumentError &e) {
            return e.message();
        }
        // Spelled out because the lambda's return type is deduced, and an empty brace list would
        // give it nothing to deduce from.
        return QString();
    };
    EXPECT_EQ(readMessage(R"({"presetId":"Forest"})"), kPaletteMessage);
    EXPECT_EQ(readMessage(R"({"highlightColor":"#F5C8A"})"), kHexMessage);
    EXPECT_THROW(ShopAppearance::fromJson(Json::parse(R"({"primaryColor":123})")), TypeError);
    // Digits inside a string are not converted: the revision has to be a JSON number.
    EXPECT_THROW(ShopAppearance::fromJson(Json::parse(R"({"revision":"3"})")), TypeError);
    EXPECT_THROW(ShopAppearance::fromJson(Json::array()), TypeError);
}

// Equality after a round trip is expected of upper-case colours. Since toJson() writes upper case,
// a lower-case colour would come back in different letters.
TEST(ShopAppearance, RoundTrips) {
    for (const auto &[label, preset] : ShopAppearance::presets()) {
        EXPECT_EQ(ShopAppearance::fromJson(preset.toJson()), preset) << label.toStdString();
        // A revision other than the default 0 shows that the number is really written and read
        // back.
        const ShopAppearance moved = preset.atRevision(41);
        EXPECT_EQ(ShopAppearance::fromJson(moved.toJson()), moved);
    }
    const ShopAppearance custom = forest().copyWith(QStringLiteral("#102030")).atRevision(5);
    EXPECT_EQ(ShopAppearance::fromJson(custom.toJson()), custom);
}

TEST(ShopAppearance, CopyWithAndAtRevision) {
    const ShopAppearance honey = ShopAppearance::presets()[1].second.atRevision(7);
    // Changes the highlight alone; the other two colours and revision 7 must be carried over from
    // honey, while the id turns to "custom".
    const ShopAppearance custom = honey.copyWith(std::nullopt, std::nullopt, QStringLiteral("#FFFFFF"));
    EXPECT_EQ(custom.presetId, QStringLiteral("custom"));
    EXPECT_EQ(custom.primaryColor, QStringLiteral("#3F413B"));
    EXPECT_EQ(custom.secondaryColor, QStringLiteral("#242924"));
    EXPECT_EQ(custom.highlightColor, QStringLiteral("#FFFFFF"));
    EXPECT_EQ(custom.revision, 7);
    // Even a copy that changes nothing loses the built-in id.
    EXPECT_EQ(honey.copyWith().presetId, QStringLiteral("custom"));

    // Unlike copyWith(), this keeps the palette id. It returns a new value, so honey must still be
    // at 7 afterwards.
    const ShopAppearance at = honey.atRevision(9);
    EXPECT_EQ(at.presetId, QStringLiteral("honey"));
    EXPECT_EQ(at.revision, 9);
    EXPECT_EQ(honey.revision, 7);
}

TEST(ShopAppearance, SurfacesAndColourParsing) {
    struct Case {
        const char *id, *surface;
    };
    // Ids are matched exactly: "Mono" is not "mono" and gets the cream surface, as do "custom" and
    // the unknown "nope".
    const Case cases[] = {{"forest", "#F6F2EB"}, {"honey", "#F6F2EB"}, {"rose", "#F6F2EB"},  {"sage", "#F6F2EB"},
                          {"custom", "#F6F2EB"}, {"nope", "#F6F2EB"},  {"Mono", "#F6F2EB"},  {"mono", "#FFFFFF"},
                          {"ash", "#F1F1EF"},    {"graphite", "#E8E8E6"}, {"slate", "#F0F3F6"}};
    for (const Case &c : cases)
        EXPECT_EQ(ShopAppearance::surfaceHex(QString::fromLatin1(c.id)), QString::fromLatin1(c.surface)) << c.id;

    const QColor c = ShopAppearance::color(QStringLiteral("#b84E2f"));
    EXPECT_EQ(c.alpha(), 255);
    EXPECT_EQ(c.red(), 0xB8);
    EXPECT_EQ(c.green(), 0x4E);
    EXPECT_EQ(c.blue(), 0x2F);
    // "#+1234F" has the right length, and a number parser that accepts a sign would take it, so
    // each of the six characters must itself be a hex digit. Parsing a colour reports FormatError,
    // where validate() reports ArgumentError.
    for (const char *bad : {"B84E2F", "#B84E2", "#B84E2F0", "#GGGGGG", "#+1234F", ""})
        EXPECT_THROW(ShopAppearance::color(QString::fromLatin1(bad)), FormatError) << bad;
}

} // namespace
