/*
 * Checks the parts of a new order that need no window: date and pickup labels, an item line's
 * services and quantity, the rounded total, the merged customer suggestions and the test for
 * phone-like text. Each case hands small literal values straight to the function or draft and
 * compares the exact result.
 */
#include "core/formatters/order_labels.h"
#include "features/orders/data/new_order_draft.h"

#include <gtest/gtest.h>

namespace corvela {
namespace {

// Only the suffix depends on the half of the day; the hour stays as the 24-hour clock has it. So
// 14:05 reads "14:05pm" and seven minutes past midnight "0:07am", with two digits for the minutes
// but no leading zero for the hour.
TEST(OrderLabels, DateTextKeepsTheTwentyFourHourClockAndDropsTheDay) {
    struct Case {
        QDate date;
        QTime time;
        const char *expected;
    };
    const Case cases[] = {
        {{2026, 1, 3}, {0, 7}, "Jan 2026, 0:07am"},
        {{2026, 1, 3}, {12, 0}, "Jan 2026, 12:00pm"},
        {{2025, 3, 28}, {14, 5}, "Mar 2025, 14:05pm"},
        {{2025, 12, 31}, {23, 59}, "Dec 2025, 23:59pm"},
        {{2024, 5, 1}, {11, 59}, "May 2024, 11:59am"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(orderDateLabel(QDateTime(c.date, c.time, Qt::LocalTime)), QString::fromUtf8(c.expected))
            << c.expected;
}

TEST(OrderLabels, PickupTextIsDayAndMonthWithoutLeadingZero) {
    EXPECT_EQ(pickupLabel(QDate(2026, 3, 5)), QStringLiteral("5 Mar"));
    EXPECT_EQ(pickupLabel(QDate(2026, 11, 30)), QStringLiteral("30 Nov"));
}

TEST(ItemDraft, ServicesKeepTheirOrderAndNeverRunOut) {
    ItemDraft line;
    line.toggle(ServiceType::washAndFold); // the only one: stays
    EXPECT_EQ(line.services, QList<ServiceType>{ServiceType::washAndFold});
    line.toggle(ServiceType::ironing);
    line.toggle(ServiceType::dryClean);
    line.toggle(ServiceType::washAndFold); // the next one becomes the main service
    EXPECT_EQ(line.services, (QList<ServiceType>{ServiceType::ironing, ServiceType::dryClean}));
    line.quantity = 3;
    line.name = QStringLiteral("  Suit ");
    line.price = 45.5;
    const OrderItem item = line.toItem();
    EXPECT_EQ(item.name, QStringLiteral("Suit"));
    EXPECT_EQ(item.service, ServiceType::ironing);
    EXPECT_EQ(item.extraServices, QList<ServiceType>{ServiceType::dryClean});
    EXPECT_EQ(item.quantityLabel, QStringLiteral("3 pc"));
    EXPECT_EQ(item.icon, OrderItemIcon::iron);
    // A draft left at its defaults is wash and fold with quantity 1 and is measured in kilograms,
    // while the ironing and dry-cleaning line above counts pieces.
    EXPECT_EQ(ItemDraft{}.toItem().quantityLabel, QStringLiteral("1 kg"));
}

TEST(ItemDraft, QuantityIsKeptWithinOneToNineHundredNinetyNine) {
    EXPECT_EQ(ItemDraft::clampQuantity(0), 1);
    EXPECT_EQ(ItemDraft::clampQuantity(1500), 999);
    // No quantity at all counts as the lowest one.
    EXPECT_EQ(ItemDraft::clampQuantity(std::nullopt), 1);
    EXPECT_EQ(ItemDraft::clampQuantity(42), 42);
}

TEST(NewOrderDraft, TotalIsRoundedToCentsThroughItsText) {
    struct Case {
        double subtotal, rate, total;
    };
    // 19.99 with 15% tax is 22.9885 and becomes 22.99. The halves are the delicate cases: 0.125 is
    // exact in binary and goes up to 0.13, while 0.10 with tax is 0.115, which has no exact binary
    // form, and is expected as 0.11.
    for (const Case c : {Case{19.99, 0.15, 22.99}, Case{0.10, 0.15, 0.11}, Case{100, 0, 100}, Case{0.125, 0, 0.13}}) {
        NewOrderDraft d;
        d.items[0].price = c.subtotal;
        EXPECT_DOUBLE_EQ(d.total(c.rate), c.total) << c.subtotal << " at " << c.rate;
    }
}

TEST(NewOrderDraft, SuggestionsListEachCustomerOnceWithTheServersCopyFirst) {
    auto customer = [](const char *id, const char *name, const char *phone) {
        Customer c;
        c.id = QString::fromUtf8(id);
        c.name = QString::fromUtf8(name);
        c.phone = QString::fromUtf8(phone);
        return c;
    };
    // CUS-1 is in both lists; the walk-ins have empty ids and are recognised as one customer by
    // the phone 0555. In both pairs the remote entry stays, and Yaw, known only locally, comes
    // after the remote ones.
    const QList<Customer> remote{customer("CUS-1", "Ama (server)", "0241"), customer("", "Walk-in", "0555")};
    const QList<Customer> local{customer("CUS-2", "Yaw", ""), customer("CUS-1", "Ama (local)", "0241"),
                                customer("", "Walk-in again", "0555")};
    const QList<Customer> merged = mergeSuggestions(remote, local);
    QStringList labels;
    for (const Customer &c : merged) labels << customerSuggestionLabel(c);
    // Yaw has no phone, so his label is the bare name without the dot.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Ama (server) \u00B7 0241"), QStringLiteral("Walk-in \u00B7 0555"),
                                   QStringLiteral("Yaw")}));
}

TEST(NewOrderDraft, SearchTextReadsAsPhoneOnlyWhenItLooksLikeOne) {
    // Spaces and hyphens may stand between digits, a plus may lead, and one digit is enough. A
    // space in front already makes the text a name, so callers trim before asking.
    for (const char *phone : {"024 123 4567", "+233-24-555", "0"}) EXPECT_TRUE(looksLikePhone(QString::fromUtf8(phone)));
    for (const char *name : {"Ama", "024a", "-024", " 024"}) EXPECT_FALSE(looksLikePhone(QString::fromUtf8(name)));
}

} // namespace
} // namespace corvela
