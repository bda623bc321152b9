#include "core/db/position_index.h"

#include <gtest/gtest.h>

#include <QList>
#include <QStringList>

#include <random>

using namespace corvela;

namespace {

qsizetype walked(const QStringList &list, const QString &id) { return list.indexOf(id); }

qsizetype found(PositionIndex &index, const QStringList &list, const QString &id) {
    return index.find(id, list.size(), [&](qsizetype i) -> const QString & { return list[i]; });
}

// Every change the orders list sees, one between two looks, against a plain walk:
// entries put first or last, removed anywhere, replaced under the same identifier, the
// whole list read anew (which clears the map), and identifiers that repeat.
TEST(PositionIndexTest, FindsWhatAWalkFindsThroughEveryKindOfChange) {
    std::mt19937 random(40);
    QStringList list;
    PositionIndex index;
    int next = 0;
    auto newId = [&] {
        // One in ten repeats an identifier already listed.
        if (!list.isEmpty() && random() % 10 == 0) return list[qsizetype(random() % list.size())];
        return QStringLiteral("TR-%1").arg(next++);
    };
    for (int step = 0; step < 800; ++step) {
        switch (random() % 6) {
        case 0:
        case 1: list.prepend(newId()); break;
        case 2: list.append(newId()); break;
        case 3:
            if (!list.isEmpty()) list.removeAt(qsizetype(random() % list.size()));
            break;
        case 4:
            if (!list.isEmpty()) {
                const qsizetype at = qsizetype(random() % list.size());
                list[at] = QString(list[at]); // same identifier, a new object
            }
            break;
        case 5:
            if (random() % 20 == 0) {
                std::shuffle(list.begin(), list.end(), random);
                index.clear();
            }
            break;
        }
        for (qsizetype i = 0; i < list.size(); ++i)
            ASSERT_EQ(found(index, list, list[i]), walked(list, list[i])) << "step " << step << ", " << list[i].toStdString();
        ASSERT_EQ(found(index, list, QStringLiteral("TR-none")), -1) << "step " << step;
        ASSERT_EQ(found(index, list, QStringLiteral("TR-%1").arg(next)), -1) << "step " << step;
    }
}

} // namespace
