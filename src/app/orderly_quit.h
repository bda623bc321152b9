#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

namespace corvela {

// Every way out of the application (the last window closed, a quit call, SIGTERM or
// SIGINT) ends up as one quit event; this holds it back until the shutdown has run on the
// still running event loop, then lets it through. Exit handlers then find nothing left
// that needs the loop.
class OrderlyQuit : public QObject {
public:
    using Shutdown = std::function<QCoro::Task<void>()>;

    // Watches the application object; lives as long as it does when made its child.
    explicit OrderlyQuit(Shutdown shutdown, QObject *parent = nullptr);
    ~OrderlyQuit() override;

    // SIGTERM and SIGINT ask for a quit, through a pipe the event loop watches (a signal
    // handler may do nothing else safely). Unix only; once per process.
    void catchTerminationSignals();
    // The handlers from before catchTerminationSignals() again; the shutdown calls it when
    // it is done.
    static void restoreTerminationSignals();

    bool shuttingDown() const { return running_; }
    bool finished() const { return finished_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<void> run();

    Shutdown shutdown_;
    std::optional<QCoro::Task<void>> task_;
    bool running_ = false;
    bool finished_ = false;
};

} // namespace corvela
