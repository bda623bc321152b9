/*
 * Holds back the application's quit until an asynchronous shutdown has run. A filter on the
 * application object swallows the quit event and starts the shutdown coroutine; when that ends, by
 * success or by exception, finished_ is set and a second quit() passes the filter. Termination
 * signals join the same path: the handler writes a byte to a pipe, and a notifier on the event
 * loop reads it and calls quit().
 */
#include "orderly_quit.h"

#include "core/network/api_error.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QSocketNotifier>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace corvela {

Q_LOGGING_CATEGORY(lcQuit, "corvela.quit")

namespace {
#if defined(Q_OS_UNIX)
int signalPipe[2] = {-1, -1};
// The handlers before ours, back in place once the shutdown is done.
struct sigaction previousTerm = {};
struct sigaction previousInt = {};
bool caught = false;

extern "C" void onTerminationSignal(int) {
    // write() may change errno, and the interrupted code may be about to read it.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}
#endif
} // namespace

OrderlyQuit::OrderlyQuit(Shutdown shutdown, QObject *parent) : QObject(parent), shutdown_(std::move(shutdown)) {
    QCoreApplication::instance()->installEventFilter(this);
}

OrderlyQuit::~OrderlyQuit() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

void OrderlyQuit::catchTerminationSignals() {
#if defined(Q_OS_UNIX)
    if (signalPipe[0] >= 0) return;
    // Non-blocking on both ends: the drain loop below stops at an empty pipe, and the handler's
    // write can't hang on a full one.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcQuit) << "No pipe for the termination signals; they end the process at once";
        return;
    }
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [] {
        char bytes[16];
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &previousTerm);
    ::sigaction(SIGINT, &action, &previousInt);
    caught = true;
#endif
}

void OrderlyQuit::restoreTerminationSignals() {
#if defined(Q_OS_UNIX)
    if (!caught) return;
    caught = false;
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    ::sigaction(SIGINT, &previousInt, nullptr);
#endif
}

bool OrderlyQuit::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::Quit || watched != QCoreApplication::instance() || finished_) return false;
    if (!running_) {
        // Set before run(), which executes right here up to its first suspension; a further quit
        // event is then swallowed without starting a second shutdown.
        running_ = true;
        // Held here, not handed to fireAndForget: the shutdown waits for those to end.
        task_.emplace(run());
    }
    return true; // the loop must keep running until the shutdown is done
}

QCoro::Task<void> OrderlyQuit::run() {
    try {
        auto stopping = shutdown_();
        co_await stopping;
    } catch (...) {
        qCCritical(lcQuit).noquote() << "The shutdown failed:" << errorText(std::current_exception());
    }
    // Must come before quit(), or the filter would swallow that event too and the process would
    // stay.
    finished_ = true;
    // Whatever still runs after this (exit handlers) must not outlive a second request to end.
    restoreTerminationSignals();
    QCoreApplication::quit();
}

} // namespace corvela
