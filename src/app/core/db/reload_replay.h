#pragma once

#include <QtGlobal>

#include <deque>
#include <functional>
#include <set>
#include <utility>

namespace corvela {

// The in-memory changes a repository made while one of its reloads was being read.
// A reload's snapshot holds every write queued before its read was sent (the worker
// runs jobs in order), so after swapping the snapshot in, exactly the changes made
// since that moment are applied again; none is lost to a reload.
class ReloadReplay {
public:
    using Change = std::function<void()>;

    // Applies a change to the list now, and keeps it while a reload is being read.
    void apply(Change change) {
        change();
        const quint64 seq = next_++;
        if (!reading_.empty()) journal_.emplace_back(seq, std::move(change));
    }

    // Call right before the snapshot read is sent; the ticket goes to finish().
    quint64 begin() {
        reading_.insert(next_);
        return next_;
    }
    // After the snapshot of `ticket` has replaced the list (or, with replay false, after
    // the read failed): applies again the changes made since, then forgets what no
    // other reload in flight needs.
    void finish(quint64 ticket, bool replay = true) {
        if (replay)
            for (const auto &[seq, change] : journal_)
                if (seq >= ticket) change();
        if (auto it = reading_.find(ticket); it != reading_.end()) reading_.erase(it);
        const quint64 oldest = reading_.empty() ? next_ : *reading_.begin();
        while (!journal_.empty() && journal_.front().first < oldest) journal_.pop_front();
    }

private:
    quint64 next_ = 0;
    std::multiset<quint64> reading_;
    std::deque<std::pair<quint64, Change>> journal_;
};

} // namespace corvela
