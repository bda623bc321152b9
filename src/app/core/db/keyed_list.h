#pragma once

#include <QList>
#include <QString>

namespace corvela {

// A repository's list beside its row keys, index for index: removes every entry with
// the identifier from both.
template <typename T> void removeListed(QList<T> &items, QList<QString> &rowKeys, const QString &id) {
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        if (items[i].id != id) continue;
        items.removeAt(i);
        rowKeys.removeAt(i);
    }
}

// Removes the entry at `index` from both, when there is one.
template <typename T> void removeListedAt(QList<T> &items, QList<QString> &rowKeys, qsizetype index) {
    if (index < 0 || index >= items.size()) return;
    items.removeAt(index);
    rowKeys.removeAt(index);
}

} // namespace corvela
