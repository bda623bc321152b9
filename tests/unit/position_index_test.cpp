#include "core/db/position_index.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <random>

using namespace corvela;

namespace {

qsizetype walked(const QStringList &list, const QString &id) { return list.indexOf(id); }

qsizetype found(PositionIndex &index, const QStringList &list, const QString &id) {
    return index.find(id, list.size(), [&](qsizetype i) -> const QString & { return list[i]; });
}

// Every change the orders list sees, one between two looks, against a plain walk:
// entries put first or last, removed anywhere, replaced under the same identifier or
// given a new one (told), the whole list read anew (which clears the map), and
// identifiers that repeat.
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
            if (!list.isEmpty()) {
                const qsizetype at = qsizetype(random() % list.size());
                const QString id = list.takeAt(at);
                // Half of the removals are told, as the orders repository tells them.
                if (random() % 2 == 0)
                    index.removed(at, id, list.size(), [&](qsizetype i) -> const QString & { return list[i]; });
            }
            break;
        case 4:
            if (!list.isEmpty()) {
                const qsizetype at = qsizetype(random() % list.size());
                if (random() % 2 == 0) {
                    list[at] = QString(list[at]); // same identifier, a new object
                } else {
                    const QString from = list[at];
                    list[at] = newId();
                    index.renamed(at, from, list.size(), [&](qsizetype i) -> const QString & { return list[i]; });
                }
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

struct Step {
    enum Kind { front, back, removeAt, rename, reload } kind;
    qsizetype at = 0; // removeAt, rename: the index; negative counts from the end
    QString id = {};  // front, back: the new entry; rename: its new identifier
};

struct Case {
    const char *name;
    QStringList start;
    QList<Step> steps;
    // Whether every look after a step finds its way without mapping the list again.
    bool cheap = true;
};

QStringList numbered(int count) {
    QStringList out;
    for (int i = 0; i < count; ++i) out << QStringLiteral("TR-%1").arg(i);
    return out;
}

QList<Step> middleRemovals(int count, int listSize) {
    QList<Step> out;
    for (int k = 0; k < count; ++k) out << Step{Step::removeAt, qsizetype((k * 7919) % (listSize - k))};
    // and growth after the renumbering
    out << Step{Step::back, 0, "X"} << Step{Step::front, 0, "Y"} << Step{Step::removeAt, 3} << Step{Step::back, 0, "Z"};
    return out;
}

// Each step changed the list as the orders repository changes it, telling the index
// what a removal took and handing over a map read with a new list; after each, every
// entry is found where a walk finds it, and (where the case says so) at the cost of a
// few reads of the list rather than a new map.
TEST(PositionIndexTest, FollowsToldChangesAsAWalkDoesWithoutMappingAgain) {
    const QList<Case> cases = {
        {"grows at the front", numbered(5), {{Step::front, 0, "X"}, {Step::front, 0, "Y"}}},
        {"grows at the back", numbered(5), {{Step::back, 0, "X"}, {Step::back, 0, "Y"}}},
        {"deletes in the middle", numbered(10), {{Step::removeAt, 5}, {Step::removeAt, 2}, {Step::removeAt, 5}}},
        {"deletes at both ends", numbered(6), {{Step::removeAt, 0}, {Step::removeAt, -1}, {Step::removeAt, 0}}},
        {"deletes everything", numbered(3), {{Step::removeAt, 1}, {Step::removeAt, 0}, {Step::removeAt, 0}}},
        {"mixed",
         numbered(8),
         {{Step::front, 0, "X"},
          {Step::removeAt, 3},
          {Step::back, 0, "Y"},
          {Step::removeAt, 0},
          {Step::front, 0, "Z"},
          {Step::removeAt, -1},
          {Step::back, 0, "W"},
          {Step::removeAt, 4},
          {Step::back, 0, "V"}}},
        {"deletes the last entries then grows at the back",
         numbered(6),
         {{Step::removeAt, -1}, {Step::removeAt, -1}, {Step::back, 0, "X"}, {Step::removeAt, 2}, {Step::back, 0, "Y"}}},
        {"deletes a later duplicate", {"A", "B", "A", "C"}, {{Step::removeAt, 2}, {Step::front, 0, "B"}}},
        {"deletes the first of duplicates", {"A", "B", "A", "C"}, {{Step::removeAt, 0}, {Step::removeAt, 0}}, false},
        {"grows by a duplicate", numbered(4), {{Step::back, 0, "TR-1"}, {Step::front, 0, "TR-2"}, {Step::removeAt, 0}}, false},
        {"renames at both ends and in the middle",
         numbered(6),
         {{Step::rename, 0, "X"}, {Step::rename, -1, "Y"}, {Step::rename, 2, "Z"}, {Step::front, 0, "W"}, {Step::removeAt, 1}}},
        {"renames the only entry", {"A"}, {{Step::rename, 0, "B"}, {Step::back, 0, "C"}}},
        {"renames after deletes", numbered(8), {{Step::removeAt, 2}, {Step::rename, 4, "X"}, {Step::removeAt, 0}}},
        {"renames to a listed identifier", numbered(4), {{Step::rename, 3, "TR-1"}, {Step::rename, 1, "X"}}, false},
        {"reload hands a map over",
         numbered(6),
         {{Step::reload}, {Step::removeAt, 2}, {Step::front, 0, "X"}, {Step::reload}, {Step::back, 0, "Y"}}},
        {"more deletes than it keeps before renumbering", numbered(1300), middleRemovals(1100, 1300)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList list = c.start;
        PositionIndex index;
        int reads = 0;
        auto idAt = [&](qsizetype i) -> const QString & {
            ++reads;
            return list[i];
        };
        index.map(list.size(), idAt);
        int reloads = 0;
        for (qsizetype s = 0; s < c.steps.size(); ++s) {
            const Step &step = c.steps[s];
            switch (step.kind) {
            case Step::front: list.prepend(step.id); break;
            case Step::back: list.append(step.id); break;
            case Step::removeAt: {
                const qsizetype at = step.at < 0 ? list.size() + step.at : step.at;
                const QString id = list.takeAt(at);
                index.removed(at, id, list.size(), idAt);
                break;
            }
            case Step::rename: {
                const qsizetype at = step.at < 0 ? list.size() + step.at : step.at;
                const QString from = list[at];
                list[at] = step.id;
                index.renamed(at, from, list.size(), idAt);
                break;
            }
            case Step::reload: {
                std::reverse(list.begin(), list.end());
                list << QStringLiteral("R-%1").arg(++reloads);
                PositionIndex read;
                read.map(list.size(), idAt);
                index = std::move(read);
                break;
            }
            }
            // The walk's answers, all in one pass.
            QHash<QString, qsizetype> firstAt;
            for (qsizetype i = 0; i < list.size(); ++i) firstAt.insert(list[i], firstAt.value(list[i], i));
            reads = 0;
            for (qsizetype i = 0; i < list.size(); ++i) {
                const int before = reads;
                ASSERT_EQ(index.find(list[i], list.size(), idAt), firstAt.value(list[i]))
                    << "step " << s << ", " << list[i].toStdString();
                if (c.cheap) {
                    ASSERT_LE(reads - before, 8) << "step " << s << ": the list was mapped again";
                }
            }
            ASSERT_EQ(index.find(QStringLiteral("none"), list.size(), idAt), -1) << "step " << s;
        }
    }
}

} // namespace
