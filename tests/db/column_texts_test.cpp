// Texts read from a result column are shared between rows holding the same bytes; the
// values themselves must come out exactly as stored, whatever the column turns out to be.

#include "db_test_support.h"

#include "core/db/column_text_cache.h"

#include <QStringList>

#include <optional>
#include <vector>

using namespace corvela;
using namespace corvela::test;

namespace {

using Cell = std::optional<QString>; // nothing: NULL

constexpr int kRows = 1200;

// Repeated, empty, NULL and non-ASCII values, in runs and scattered.
Cell repeated(int i) {
    static const std::vector<Cell> values{QStringLiteral("Washing"), QString(), std::nullopt,
                                          QStringLiteral("Ɛsi Ɔwusu ✓"), QStringLiteral("Washin"),
                                          QStringLiteral("Washing ")};
    return values[size_t(i < 100 ? i / 10 % 6 : i * 7 % 6)];
}
// Unique texts, well past the point where the column stops being remembered, with a
// non-ASCII one and NULLs among them, and repeats once it has given up.
Cell unique(int i) {
    if (i % 97 == 5) return std::nullopt;
    if (i >= 1000) return i % 2 ? QStringLiteral("late") : QStringLiteral("läte");
    return QStringLiteral("o-%1-é").arg(i);
}
// Texts too long to be shared, repeated.
Cell longText(int i) { return QString(200, QChar(u'a' + i % 3)); }

QString literal(const Cell &c) {
    if (!c) return QStringLiteral("NULL");
    QString quoted = *c;
    return QLatin1Char('\'') + quoted.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

class ColumnTextsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        open();
        QString script = QStringLiteral("CREATE TABLE t (k INTEGER PRIMARY KEY, a TEXT, b TEXT, c TEXT);");
        for (int i = 0; i < kRows; ++i)
            script += QStringLiteral("INSERT INTO t VALUES (%1, %2, %3, %4);")
                          .arg(i)
                          .arg(literal(repeated(i)), literal(unique(i)), literal(longText(i)));
        auto run = [script](DbConnection &c) { c.execScript(script); };
        runTask(db_->transaction(run));
    }
};

TEST_F(ColumnTextsTest, ValuesComeOutAsStoredAndRepeatsShareOneString) {
    auto read = [](DbConnection &c) {
        std::vector<std::vector<SqlValue>> rows;
        c.query(QStringLiteral("SELECT a, b, c FROM t ORDER BY k"), {},
                [&](PreparedStatement &st) { rows.push_back({st.value(0), st.value(1), st.value(2)}); });
        return rows;
    };
    const auto rows = runTask(db_->read(read));
    ASSERT_EQ(rows.size(), size_t(kRows));
    auto cell = [](const SqlValue &v) -> Cell {
        if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
        return std::get<QString>(v);
    };
    for (int i = 0; i < kRows; ++i) {
        ASSERT_EQ(cell(rows[size_t(i)][0]), repeated(i)) << "row " << i;
        ASSERT_EQ(cell(rows[size_t(i)][1]), unique(i)) << "row " << i;
        ASSERT_EQ(cell(rows[size_t(i)][2]), longText(i)) << "row " << i;
    }
    // Rows 100 and 106 hold the same repeated value, not next to each other.
    const QString first = std::get<QString>(rows[100][0]);
    const QString again = std::get<QString>(rows[106][0]);
    ASSERT_EQ(first, again);
    EXPECT_EQ(first.constData(), again.constData()) << "a repeated text is one shared string";
}

TEST(ColumnTextCache, StopsRememberingAColumnOfUniqueValues) {
    ColumnTextCache repeats;
    ColumnTextCache keys;
    for (int i = 0; i < 2 * ColumnTextCache::kProbation; ++i) {
        const QByteArray status = i % 3 ? "Ready" : "Washing";
        EXPECT_EQ(repeats.text(status.constData(), status.size()), QString::fromLatin1(status));
        const QByteArray key = "uuid-" + QByteArray::number(i);
        EXPECT_EQ(keys.text(key.constData(), key.size()), QString::fromLatin1(key));
    }
    EXPECT_TRUE(repeats.remembersSeen());
    EXPECT_FALSE(keys.remembersSeen());
    // The previous row still shares, and a text seen before still reads right.
    const QString a = keys.text("uuid-3", 6);
    EXPECT_EQ(a, QStringLiteral("uuid-3"));
    EXPECT_EQ(keys.text("uuid-3", 6).constData(), a.constData());
    EXPECT_EQ(keys.text("uuid-", 5), QStringLiteral("uuid-"));
}

} // namespace
