/*
 * Checks the helpers that turn numbers into cedi amounts, percentages and grouped digits, and the
 * two generators of ids. The number tests run tables of a double and its expected text, decoded
 * with fromUtf8 because the cedi sign is not Latin-1. The id tests draw 200 values, match each
 * against a fixed shape and collect them in a set to find repeats.
 */
#include "core/formatters/formatters.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

using namespace corvela;

namespace {

struct AmountCase {
    double amount;
    const char *expected;
};

// 999.995 carries through all its nines into a new group, so the separators must be placed after
// rounding. 2.675 and 1.005 look like ties, but the nearest doubles lie just below them and round
// down.
TEST(Formatters, AmountsRoundExactTiesAwayFromZero) {
    const AmountCase cases[] = {
        {0, "GH\u20B5 0.00"},
        {1234.5, "GH\u20B5 1,234.50"},
        {1234567.891, "GH\u20B5 1,234,567.89"},
        {999.995, "GH\u20B5 1,000.00"},
        {0.125, "GH\u20B5 0.13"},   // exact tie: away from zero, not to even
        {0.375, "GH\u20B5 0.38"},
        {2.675, "GH\u20B5 2.67"},   // stored just below the tie
        {1.005, "GH\u20B5 1.00"},
        {123, "GH\u20B5 123.00"},   // three digits: no separator
        {1000, "GH\u20B5 1,000.00"},
        {0.5, "GH\u20B5 0.50"},
        {1e15, "GH\u20B5 1,000,000,000,000,000.00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatAmount(c.amount), QString::fromUtf8(c.expected)) << c.amount;
}

// 2.5 gives 3 and 0.5 gives 1, where rounding half to even would give 2 and 0.
TEST(Formatters, CediRoundsToWholeTiesAwayFromZero) {
    const AmountCase cases[] = {
        {2.5, "GH\u20B5 3"},
        {0.5, "GH\u20B5 1"},
        {3.5, "GH\u20B5 4"},
        {999.4, "GH\u20B5 999"},
        {999999.5, "GH\u20B5 1,000,000"},
        {0, "GH\u20B5 0"},
        {1234, "GH\u20B5 1,234"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatCedi(c.amount), QString::fromUtf8(c.expected)) << c.amount;
}

TEST(Formatters, PercentAndTaxLabel) {
    const AmountCase cases[] = {
        {0.15, "15%"}, {0.075, "7.5%"}, {1.0 / 3, "33.33%"}, {0.00005, "0.01%"}, {0, "0%"},
        {0.07, "7%"},  {1, "100%"},     {2.5, "250%"},       {0.125, "12.5%"},   {0.12345, "12.35%"},
    };
    for (const auto &c : cases) EXPECT_EQ(formatPercent(c.amount), QString::fromUtf8(c.expected)) << c.amount;
    EXPECT_EQ(taxLabel(0.125), QStringLiteral("Tax (12.5%)"));
}

TEST(Formatters, GroupThousands) {
    EXPECT_EQ(groupThousands(QStringLiteral("1234567")), QStringLiteral("1,234,567"));
    EXPECT_EQ(groupThousands(QStringLiteral("123")), QStringLiteral("123"));
    EXPECT_EQ(groupThousands(QStringLiteral("1000")), QStringLiteral("1,000"));
    EXPECT_EQ(groupThousands(QString()), QString());
}

TEST(Identifiers, PrefixHyphenAndEightUpperHexDigits) {
    const QRegularExpression shape(QStringLiteral("^TR-[0-9A-F]{8}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = newEntityId(QStringLiteral("TR"));
        EXPECT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    // With uniformly random digits, 200 ids make 19,900 pairs among 2^32 values, so a chance
    // repeat would come about once in 216,000 runs.
    EXPECT_EQ(seen.size(), 200);
}

TEST(Formatters, OperationIdsCarry128RandomBits) {
    const QRegularExpression shape(QStringLiteral("^OP-[0-9A-F]{32}$"));
    QSet<QString> seen;
    // Every hex digit position takes more than one value: no part of the key is fixed.
    QList<QSet<QChar>> digits(32);
    for (int i = 0; i < 200; ++i) {
        const QString id = newOperationId();
        ASSERT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
        // "OP-" fills indices 0 to 2, so digit d stands at 3 + d. The ASSERT on the shape
        // guarantees 35 characters, which keeps the last index, 34, in range.
        for (int d = 0; d < 32; ++d) digits[d].insert(id[3 + d]);
    }
    EXPECT_EQ(seen.size(), 200);
    // A version 4 UUID written as hex would fail here, because its version digit is the same in
    // every value.
    for (int d = 0; d < 32; ++d) EXPECT_GT(digits[d].size(), 1) << "digit " << d;
}

} // namespace
