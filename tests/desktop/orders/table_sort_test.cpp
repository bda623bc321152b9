#include "desktop/controls/table_sort.h"

#include <gtest/gtest.h>

namespace corvela::test {
namespace {

using desk::FoldedText;
using desk::TableSortKey;

TEST(TableSortTest, NullsLastAscendingFirstDescending) {
    const TableSortKey none;
    struct Row {
        const char *what;
        std::vector<TableSortKey> keys;
        std::vector<int> ascending;
    };
    const std::vector<Row> rows = {
        {"numbers", {3.0, none, 1.0, 2.5, none}, {2, 3, 0, 1, 4}},
        {"whole numbers", {qint64(30), qint64(-2), none, qint64(7)}, {1, 3, 0, 2}},
        // Character codes: capitals before small letters, "12 Mar" before "5 Mar".
        {"texts", {QString("b"), QString("B"), none, QString("a"), QString("Ab")}, {4, 1, 3, 0, 2}},
        {"dates as text", {QString("5 Mar"), QString("12 Mar"), QString()}, {2, 1, 0}},
        {"shared prefixes", {QString("abcdz"), QString("abcd"), QString("abcda")}, {1, 2, 0}},
        // Repeated texts keep their rows' order; past the eighth character and a NUL at the end still count.
        {"repeated texts", {QString("ama mensah"), QString("ama boateng"), QString("ama mensah"), none, QString("ama boateng")},
         {1, 4, 0, 2, 3}},
        {"long tails", {QString("TR-0000000012"), QString("TR-0000000002"), QString("TR-00000000"), QString("TR-0000000012")},
         {2, 1, 0, 3}},
        {"past sixteen characters", {QString("abcdefghijklmnopqrstuvwxyz2"), QString("abcdefghijklmnopqrstuvwxyz1"), QString("x")},
         {1, 0, 2}},
        {"NUL at the end", {QString("ab") + QChar(0), QString("ab"), QString("ab") + QChar(0)}, {1, 0, 2}},
        {"all null", {none, none}, {0, 1}},
        {"empty", {}, {}},
        {"mixed kinds", {QString("x"), 2.0, qint64(1)}, {2, 1, 0}},
        {"folded texts", {FoldedText{"b"}, FoldedText{"B"}, none, FoldedText{"a"}, FoldedText{"Ab"}}, {3, 4, 0, 1, 2}},
        {"folded among numbers", {FoldedText{"b"}, qint64(4), FoldedText{"A"}}, {1, 2, 0}},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(desk::sortedRowOrder(r.keys, true), r.ascending) << r.what;
        std::vector<int> reversed(r.ascending.rbegin(), r.ascending.rend());
        EXPECT_EQ(desk::sortedRowOrder(r.keys, false), reversed) << r.what;
    }
}

// A folded column sorts exactly as the lower-case copies of its texts would, whether its
// texts repeat (ranked once per distinct text) or not, including texts that differ only
// in case and letters whose lower-case form is longer.
TEST(TableSortTest, FoldedTextsSortAsTheirLowerCaseCopies) {
    const QStringList names{"ama Mensah", "Ama Mensah", "AMA MENSAH", "Émile", "émile", "Zed", "zed",
                            QString::fromUtf8("\xC4\xB0stanbul"), "istanbul", "Kofi", ""};
    for (const bool repeated : {true, false}) {
        std::vector<TableSortKey> folded, lowered;
        for (int i = 0; i < 600; ++i) {
            if (i % 37 == 0) {
                folded.emplace_back();
                lowered.emplace_back();
                continue;
            }
            QString name = names[(i * 7) % names.size()];
            if (!repeated) name += QString::number(i % 50);
            folded.emplace_back(FoldedText{name});
            lowered.emplace_back(name.toLower());
        }
        for (const bool ascending : {true, false})
            EXPECT_EQ(desk::sortedRowOrder(folded, ascending), desk::sortedRowOrder(lowered, ascending))
                << "repeated " << repeated << " ascending " << ascending;
    }
}

} // namespace
} // namespace corvela::test
