#pragma once

#include <QString>

#include <chrono>
#include <memory>

struct sqlite3;

namespace corvela {

// Copies a database's write-ahead log back into its file on a thread of its own, through
// a connection of its own. Left to the connection that commits (SQLite's default), each
// thousandth page written held that commit, and the worker's next jobs, for ~10 ms.
class WalCheckpointer {
public:
    // Pages in the log before it is copied back: SQLite's own default.
    static constexpr int kPages = 1000;
    // Pages in the log before the writer copies it back itself.
    static constexpr int kMostPages = 4 * kPages;
    // How long a copy that was asked for waits, so that it takes in the commits meanwhile:
    // asked at each commit, one ran beside nearly every write, syncing the log and the
    // file each time, and the log seldom started afresh (a write starts it so only while
    // no copy runs).
    static constexpr std::chrono::milliseconds kGather{25};

    explicit WalCheckpointer(QString path);
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer &) = delete;
    WalCheckpointer &operator=(const WalCheckpointer &) = delete;

    // Takes over the checkpoints of `db`, the database's one writing connection, which
    // must close before this object goes.
    void attach(sqlite3 *db);
    // Ends the checkpoints, waiting for one that runs: before the writing connection
    // closes, so that it closes last and its final checkpoint removes the log.
    void shut();

    // Waits until no checkpoint is queued or running. For tests.
    static void waitIdleForTesting();
    // How many checkpoints ran so far, in every database. For tests.
    static int copiesForTesting();

    struct State; // shared with the checkpoint thread

private:
    std::shared_ptr<State> state_;
};

} // namespace corvela
