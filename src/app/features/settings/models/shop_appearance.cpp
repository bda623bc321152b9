/*
 * Defines the built-in palettes, checks palettes for valid form and readable contrast, and
 * converts them to and from JSON. validate() first checks the id and the hex text, then measures
 * contrast through color(), contrast() and luminance(). fromJson() runs only the first part, so a
 * stored palette with weak contrast still loads. The struct's methods return new values and leave
 * the original as it was.
 */
#include "features/settings/models/shop_appearance.h"

#include "core/errors.h"
#include "core/json/json_read.h"
#include "features/settings/models/hex_colour.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace corvela {

namespace {

// The WCAG AA minimum for normal-size text.
constexpr double kMinContrast = 4.5;

// Holds the id of each preset plus "custom", which has no preset. A new preset must be added here
// too, or validate() rejects it.
const QStringList &paletteIds() {
    static const QStringList ids{QStringLiteral("forest"), QStringLiteral("honey"), QStringLiteral("rose"),
                                 QStringLiteral("sage"),   QStringLiteral("mono"),  QStringLiteral("ash"),
                                 QStringLiteral("graphite"), QStringLiteral("slate"), QStringLiteral("custom")};
    return ids;
}

// Undoes the sRGB gamma for one channel from 0 to 1, because luminance weights apply to linear
// light. For example, 0.5 becomes about 0.214.
double linear(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double luminance(const QColor &c) {
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

ShopAppearance palette(const char *id, const char *primary, const char *secondary, const char *highlight) {
    return ShopAppearance{QString::fromLatin1(id), QString::fromLatin1(primary), QString::fromLatin1(secondary),
                          QString::fromLatin1(highlight), 0};
}

} // namespace

ShopAppearance ShopAppearance::defaultAppearance() { return palette("forest", "#B84E2F", "#243B32", "#F5C8AE"); }

const std::vector<std::pair<QString, ShopAppearance>> &ShopAppearance::presets() {
    static const std::vector<std::pair<QString, ShopAppearance>> list{
        {QStringLiteral("Forest & apricot"), palette("forest", "#B84E2F", "#243B32", "#F5C8AE")},
        {QStringLiteral("Charcoal & honey"), palette("honey", "#3F413B", "#242924", "#EAC96C")},
        {QStringLiteral("Plum & rose"), palette("rose", "#8F445E", "#402E3B", "#F2C5CF")},
        {QStringLiteral("Espresso & sage"), palette("sage", "#6B4B37", "#382F28", "#C8D9BB")},
        {QStringLiteral("Black & white"), palette("mono", "#111111", "#1C1C1C", "#E4E4E4")},
        {QStringLiteral("Ash"), palette("ash", "#3D3D3B", "#4A4A47", "#DEDEDB")},
        {QStringLiteral("Graphite"), palette("graphite", "#2B2B2B", "#141414", "#BDBDBD")},
        {QStringLiteral("Slate"), palette("slate", "#3B5266", "#2A3844", "#C7D5E2")},
    };
    return list;
}

void ShopAppearance::validate(bool checkContrast) const {
    if (!paletteIds().contains(presetId)) throw ArgumentError(QStringLiteral("Choose a valid palette."));
    for (const QString *c : {&primaryColor, &secondaryColor, &highlightColor}) {
        if (!isHexColour(*c)) throw ArgumentError(QStringLiteral("Use a six-digit hex color, such as #B84E2F."));
    }
    // The hex check above has to come first: color() below would otherwise throw a FormatError
    // instead of the ArgumentError that carries the user's message.
    if (!checkContrast) return;
    if (revision < 0) throw ArgumentError(QStringLiteral("The palette revision must be valid."));
    const QColor surface = color(surfaceHex(presetId));
    const QColor panel = color(secondaryColor);
    // Action and panel colours are each measured against the palette's own surface, while the
    // highlight is measured against the panel it is shown on.
    if (contrast(color(primaryColor), surface) < kMinContrast || contrast(panel, surface) < kMinContrast) {
        throw ArgumentError(
            QStringLiteral("Choose darker action and panel colors so text stays readable on cream surfaces."));
    }
    if (contrast(color(highlightColor), panel) < kMinContrast)
        throw ArgumentError(QStringLiteral("Choose a lighter highlight that stands out from the panel color."));
}

Json ShopAppearance::toJson() const {
    Json j = Json::object();
    j["presetId"] = json::str(presetId);
    // Written in upper case, so "#b84e2f" and "#B84E2F" give the same JSON, although operator==
    // treats them as different.
    j["primaryColor"] = json::str(primaryColor.toUpper());
    j["secondaryColor"] = json::str(secondaryColor.toUpper());
    j["highlightColor"] = json::str(highlightColor.toUpper());
    j["revision"] = revision;
    return j;
}

ShopAppearance ShopAppearance::fromJson(const Json &map) {
    json::requireObject(map);
    // Each field has its own fallback, so a map that lacks one colour gets forest's for that
    // colour and keeps the rest.
    const ShopAppearance fallback = defaultAppearance();
    ShopAppearance a{
        json::readString(map, "presetId", fallback.presetId),
        json::readString(map, "primaryColor", fallback.primaryColor),
        json::readString(map, "secondaryColor", fallback.secondaryColor),
        json::readString(map, "highlightColor", fallback.highlightColor),
        json::readInt(map, "revision", 0),
    };
    // Without the contrast step the revision is not checked either, so a negative one gets through
    // here.
    a.validate(false);
    return a;
}

ShopAppearance ShopAppearance::atRevision(std::int64_t newRevision) const {
    ShopAppearance a = *this;
    a.revision = newRevision;
    return a;
}

ShopAppearance ShopAppearance::copyWith(const std::optional<QString> &primary, const std::optional<QString> &secondary,
                                        const std::optional<QString> &highlight) const {
    // The id changes even when no colour is given, and the surface may change with it: a copy of
    // "mono" is checked against #F6F2EB instead of #FFFFFF. The revision is kept and nothing is
    // validated here.
    return ShopAppearance{QStringLiteral("custom"), primary.value_or(primaryColor), secondary.value_or(secondaryColor),
                          highlight.value_or(highlightColor), revision};
}

QColor ShopAppearance::color(const QString &hex) {
    if (!isHexColour(hex)) throw FormatError(QStringLiteral("Invalid radix-16 number: %1").arg(hex));
    // "#B84E2F" loses its "#", parses as 0xB84E2F and becomes red 184, green 78, blue 47 at full
    // opacity.
    return QColor::fromRgb(QRgb(0xFF000000u | hex.mid(1).toUInt(nullptr, 16)));
}

double ShopAppearance::contrast(const QColor &a, const QColor &b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of arguments does not matter. Black and white
    // give 1.05 / 0.05 = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ShopAppearance::foreground(const QColor &background) {
    const double l = luminance(background);
    // Compares the contrast with black, (l + 0.05) / 0.05, to that with white, 1.05 / (l + 0.05).
    // At l = 0.18 that is 4.6 against about 4.57, so black wins; at 0.10 it is 3 against 7, so
    // white does.
    return (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? QColor(Qt::black) : QColor(Qt::white);
}

QString ShopAppearance::surfaceHex(const QString &presetId) {
    if (presetId == QLatin1String("mono")) return QStringLiteral("#FFFFFF");
    if (presetId == QLatin1String("ash")) return QStringLiteral("#F1F1EF");
    if (presetId == QLatin1String("graphite")) return QStringLiteral("#E8E8E6");
    if (presetId == QLatin1String("slate")) return QStringLiteral("#F0F3F6");
    // Ids not named above share this cream surface, "custom" included.
    return QStringLiteral("#F6F2EB");
}

} // namespace corvela
