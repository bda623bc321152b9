#pragma once

#include <QHash>
#include <QString>

namespace corvela {

// Where an entry of a list stands, by its identifier, for lists that mostly grow at
// either end. The map is kept while the list only gained one entry at the front or the
// back since the last look (its length and end identifiers tell); a position is checked
// against the list before it is given, and any other change maps the list afresh. An
// entry's index is its stored value plus `shift_`, so an entry put first moves all the
// others by one step of `shift_`. Identifiers must not change in place.
class PositionIndex {
public:
    // `idAt(i)` gives the identifier of entry i of the list of `size` entries; -1 when
    // no entry has `id`. Of entries with equal identifiers the first is found.
    template <typename IdAt> qsizetype find(const QString &id, qsizetype size, IdAt idAt) {
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 0) follow(size, idAt);
            else mapAfresh(size, idAt);
            const auto it = byId_.constFind(id);
            if (it == byId_.cend()) return -1;
            const qsizetype i = *it + shift_;
            if (i >= 0 && i < size && idAt(i) == id) return i;
        }
        return -1;
    }

    void clear() {
        byId_.clear();
        size_ = -1;
    }

private:
    template <typename IdAt> void mapAfresh(qsizetype size, IdAt idAt) {
        byId_.clear();
        byId_.reserve(size);
        shift_ = 0;
        for (qsizetype i = size - 1; i >= 0; --i) byId_.insert(idAt(i), i);
        remember(size, idAt);
    }

    template <typename IdAt> void remember(qsizetype size, IdAt idAt) {
        size_ = size;
        first_ = size > 0 ? idAt(0) : QString();
        last_ = size > 0 ? idAt(size - 1) : QString();
    }

    template <typename IdAt> void follow(qsizetype size, IdAt idAt) {
        if (size == size_ && (size == 0 || (idAt(0) == first_ && idAt(size - 1) == last_))) return;
        const bool grewByOne = size_ > 0 && size == size_ + 1;
        if (grewByOne && idAt(1) == first_ && idAt(size - 1) == last_) {
            ++shift_;
            byId_.insert(idAt(0), -shift_);
        } else if (grewByOne && idAt(0) == first_ && idAt(size - 2) == last_) {
            const QString id = idAt(size - 1);
            if (!byId_.contains(id)) byId_.insert(id, size - 1 - shift_);
        } else {
            mapAfresh(size, idAt);
            return;
        }
        remember(size, idAt);
    }

    QHash<QString, qsizetype> byId_;
    qsizetype size_ = -1;
    qsizetype shift_ = 0;
    QString first_;
    QString last_;
};

} // namespace corvela
