#pragma once

#include <QHash>
#include <QString>

#include <algorithm>
#include <vector>

namespace corvela {

// Where an entry of a list stands, by its identifier, for lists that mostly grow at
// either end. The map is kept while the list only gained one entry at the front or the
// back since the last look (its length and end identifiers tell), or lost one entry that
// `removed` was told of; a position is checked against the list before it is given, and
// any other change maps the list afresh. An entry's index is its stored value plus
// `shift_`, less the removed entries stored before it: an entry put first moves all the
// others by one step of `shift_`, and a removal costs a sorted insert instead of a new
// map. Identifiers must not change in place.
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
            const qsizetype i = indexOf(*it);
            if (i >= 0 && i < size && idAt(i) == id) return i;
        }
        return -1;
    }

    // Maps a list afresh now; a reader can do it off the GUI thread and hand it over.
    template <typename IdAt> void map(qsizetype size, IdAt idAt) { mapAfresh(size, idAt); }

    // Entry `at` was just taken out of the list, which now has `size` entries. Without
    // this notice the next look would map the whole list again.
    template <typename IdAt> void removed(qsizetype at, const QString &id, qsizetype size, IdAt idAt) {
        // Only a map that matched the list just before the removal can be adjusted.
        const bool inStep = size_ == size + 1 && at >= 0 && at <= size &&
                            (at == 0 || idAt(0) == first_) && (at == size || idAt(size - 1) == last_);
        if (!inStep) {
            clear();
            return;
        }
        const qsizetype stored = storedAt(at);
        removed_.insert(std::upper_bound(removed_.begin(), removed_.end(), stored), stored);
        if (const auto it = byId_.constFind(id); it != byId_.cend() && *it == stored) {
            byId_.erase(it);
            // A later entry with the same identifier is now the first: the map cannot tell.
            if (duplicates_) {
                clear();
                return;
            }
        }
        remember(size, idAt);
        if (qsizetype(removed_.size()) > kMaxRemoved) compact();
    }

    // Entry `at` of the list of `size` entries, found just before, was given a new
    // identifier in place (it had `from`). Without this notice the next look would map
    // the whole list again.
    template <typename IdAt> void renamed(qsizetype at, const QString &from, qsizetype size, IdAt idAt) {
        const QString &to = idAt(at);
        const auto it = byId_.find(from);
        const bool inStep = size_ == size && !duplicates_ && it != byId_.end() && indexOf(*it) == at &&
                            !byId_.contains(to) && (at == 0 ? first_ == from : idAt(0) == first_) &&
                            (at == size - 1 ? last_ == from : idAt(size - 1) == last_);
        if (!inStep) {
            clear();
            return;
        }
        const qsizetype stored = *it;
        byId_.erase(it);
        byId_.insert(to, stored);
        remember(size, idAt);
    }

    void clear() {
        byId_.clear();
        removed_.clear();
        size_ = -1;
    }

private:
    // Removals kept before the stored values are renumbered: lookups stay a binary
    // search over them, and the renumbering is paid once per this many removals.
    static constexpr qsizetype kMaxRemoved = 1024;

    qsizetype indexOf(qsizetype stored) const {
        const auto before = std::lower_bound(removed_.begin(), removed_.end(), stored) - removed_.begin();
        return stored + shift_ - qsizetype(before);
    }

    // The stored value of the entry at `index`: the index's slot, stepping over the
    // removed slots at or before it.
    qsizetype storedAt(qsizetype index) const {
        qsizetype stored = index - shift_;
        for (const qsizetype gone : removed_) {
            if (gone > stored) break;
            ++stored;
        }
        return stored;
    }

    void compact() {
        for (auto it = byId_.begin(); it != byId_.end(); ++it) *it = indexOf(*it);
        end_ = size_;
        shift_ = 0;
        removed_.clear();
    }

    template <typename IdAt> void mapAfresh(qsizetype size, IdAt idAt) {
        byId_.clear();
        byId_.reserve(size);
        removed_.clear();
        shift_ = 0;
        end_ = size;
        for (qsizetype i = size - 1; i >= 0; --i) byId_.insert(idAt(i), i);
        duplicates_ = byId_.size() != size;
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
            const QString &id = idAt(0);
            if (byId_.contains(id)) duplicates_ = true;
            byId_.insert(id, -shift_);
        } else if (grewByOne && idAt(0) == first_ && idAt(size - 2) == last_) {
            const QString &id = idAt(size - 1);
            if (byId_.contains(id)) duplicates_ = true;
            else byId_.insert(id, end_);
            ++end_;
        } else {
            mapAfresh(size, idAt);
            return;
        }
        remember(size, idAt);
    }

    QHash<QString, qsizetype> byId_;
    std::vector<qsizetype> removed_; // stored values of removed entries, ascending
    qsizetype size_ = -1;
    qsizetype shift_ = 0;
    qsizetype end_ = 0; // one past the greatest stored value, removed ones included
    bool duplicates_ = false;
    QString first_;
    QString last_;
};

} // namespace corvela
