/*
 * Pins how an order line is coded, labelled and drawn, and which days are offered for pickup. A
 * comma-separated service code splits into one main service and its extras and is joined again on
 * writing, while the icon travels as a number that is looked up on reading. One test compares
 * those numbers with the icon font's own SCSS file, so it needs that package on the machine. The
 * pickup chips are built from a date passed in, which keeps that result independent of the clock.
 */
#include "features/orders/models/date_chip.h"
#include "core/json/json_read.h"
#include "features/orders/models/order_item.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

using namespace corvela;

namespace {

OrderItem readItem(const char *text) { return OrderItem::fromJson(Json::parse(text)); }

TEST(ServiceType, NamesAndLabels) {
    // Rows are matched to kServiceTypes by index, so this table must have the same order and at
    // least as many entries.
    const std::pair<const char *, const char *> expected[] = {
        {"washAndFold", "Wash & Fold"}, {"dryClean", "Dry Clean"},
        {"ironing", "Ironing"},         {"specialCare", "Special Care"}};
    for (std::size_t i = 0; i < kServiceTypes.size(); ++i) {
        EXPECT_EQ(serviceTypeName(kServiceTypes[i]), QString::fromUtf8(expected[i].first));
        EXPECT_EQ(serviceTypeLabel(kServiceTypes[i]), QString::fromUtf8(expected[i].second));
    }
}

// The first field is the main service and the rest are extras. Spaces around a name are ignored
// but case counts. An empty first field still yields washAndFold and leaves the extras intact:
// ",ironing" gives washAndFold plus ironing.
TEST(ServiceType, CodesSplitIntoMainAndExtraServices) {
    using S = ServiceType;
    struct Case {
        // A missing code and an empty one are separate inputs with the same result.
        std::optional<QString> code;
        S main;
        QList<S> extras;
    };
    const Case cases[] = {
        {QStringLiteral("dryClean,ironing"), S::dryClean, {S::ironing}},
        {QStringLiteral("dryClean, ironing"), S::dryClean, {S::ironing}},
        {QStringLiteral(" specialCare "), S::specialCare, {}},
        {QStringLiteral("DryClean"), S::washAndFold, {}},
        {QStringLiteral("ironing,steam,specialCare"), S::ironing, {S::specialCare}},
        {QStringLiteral("ironing,dryClean,dryClean"), S::ironing, {S::dryClean, S::dryClean}},
        {QStringLiteral(",ironing"), S::washAndFold, {S::ironing}},
        {QString(), S::washAndFold, {}},
        {std::nullopt, S::washAndFold, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(serviceFromName(c.code), c.main);
        EXPECT_EQ(extraServicesFromCode(c.code), c.extras);
    }
}

TEST(OrderItem, ServiceCodeAndLabel) {
    OrderItem item;
    item.service = ServiceType::dryClean;
    item.extraServices = {ServiceType::ironing};
    EXPECT_EQ(item.serviceCode(), QStringLiteral("dryClean,ironing"));
    EXPECT_EQ(item.servicesLabel(), QStringLiteral("Dry Clean + Ironing"));
    EXPECT_EQ(item.toJson()["service"], "dryClean,ironing");
    // The outer parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces.
    EXPECT_EQ(item.services(), (QList<ServiceType>{ServiceType::dryClean, ServiceType::ironing}));

    item.extraServices.clear();
    EXPECT_EQ(item.serviceCode(), QStringLiteral("dryClean"));
    EXPECT_EQ(item.servicesLabel(), QStringLiteral("Dry Clean"));
}

TEST(OrderItem, JsonKeysAndValues) {
    OrderItem item{QStringLiteral("Suit"), ServiceType::dryClean, {ServiceType::ironing}, 45.5,
                   QStringLiteral("2 pc"), OrderItemIcon::dryCleaning};
    // Compared as text, so the order of the keys is fixed along with their names and values.
    EXPECT_EQ(item.toJson().dump(),
              R"({"name":"Suit","service":"dryClean,ironing","price":45.5,"quantityLabel":"2 pc","iconCodePoint":59992})");
    EXPECT_EQ(OrderItem::fromJson(item.toJson()), item);
}

TEST(OrderItem, IconsFromCodePoints) {
    // Going there and back for each icon also proves the code points distinct: if two icons shared
    // one, at least one of them would come back as the other.
    for (OrderItemIcon icon : kOrderItemIcons)
        EXPECT_EQ(orderItemIcon(orderItemIconCodePoint(icon)), icon);
    EXPECT_EQ(orderItemIcon(std::nullopt), OrderItemIcon::checkroom);
    EXPECT_EQ(orderItemIcon(0xe000), OrderItemIcon::checkroom);
    EXPECT_EQ(readItem(R"({})").icon, OrderItemIcon::checkroom);
    EXPECT_EQ(readItem(R"({"iconCodePoint": 1})").icon, OrderItemIcon::checkroom);
    // A real number is truncated before the lookup.
    EXPECT_EQ(readItem(R"({"iconCodePoint": 58698.9})").icon, OrderItemIcon::localLaundryService);
}

TEST(OrderItem, NewLinesTakeTheIconOfTheirMainService) {
    EXPECT_EQ(orderItemIconFor(ServiceType::washAndFold), OrderItemIcon::localLaundryService);
    EXPECT_EQ(orderItemIconFor(ServiceType::dryClean), OrderItemIcon::dryCleaning);
    EXPECT_EQ(orderItemIconFor(ServiceType::ironing), OrderItemIcon::iron);
    EXPECT_EQ(orderItemIconFor(ServiceType::specialCare), OrderItemIcon::autoAwesome);
}

// The stored numbers must be the font's own: a wrong constant shows the wrong glyph
// on every receipt and screen.
TEST(OrderItem, IconCodePointsMatchTheInstalledIconFont) {
    QFile file(QStringLiteral(
        "/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss"));
    // A missing font package fails this test; it is not skipped.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "icon font package missing";
    const QString scss = QString::fromUtf8(file.readAll());
    for (OrderItemIcon icon : kOrderItemIcons) {
        const QString glyph = orderItemIconGlyphName(icon);
        // The quotes around the name keep a short glyph name from matching inside a longer one,
        // and escaping keeps its characters literal. The captured digits are hexadecimal and must
        // be followed by a comma.
        const QRegularExpression entry(QStringLiteral("\"%1\"\\s*:\\s*([0-9a-fA-F]+)\\s*,")
                                           .arg(QRegularExpression::escape(glyph)));
        const auto match = entry.match(scss);
        ASSERT_TRUE(match.hasMatch()) << glyph.toStdString();
        // toInt returns 0 when it fails, so the flag tells a failed conversion from a real number.
        bool ok = false;
        EXPECT_EQ(match.captured(1).toInt(&ok, 16), orderItemIconCodePoint(icon))
            << glyph.toStdString();
        EXPECT_TRUE(ok);
    }
}

TEST(DateChip, FourChipsFromToday) {
    // 2025-03-30 is a Sunday; the chips cross the month end.
    const QList<DateChip> chips = pickupDateChips(QDate(2025, 3, 30));
    // The first three chips are today and the two days after it, with no zero before a single
    // digit: 1, not 01. The fourth has no date, only its flag set.
    const QList<DateChip> expected{
        {QStringLiteral("Today"), QStringLiteral("30"), QStringLiteral("Mar"), false},
        {QStringLiteral("Mon"), QStringLiteral("31"), QStringLiteral("Mar"), false},
        {QStringLiteral("Tue"), QStringLiteral("1"), QStringLiteral("Apr"), false},
        {QString(), QString(), QString(), true},
    };
    EXPECT_EQ(chips, expected);
}

} // namespace
