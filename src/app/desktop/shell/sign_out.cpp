/*
 * Runs sign-out as a coroutine that flushes pending changes, counts what remains, asks the user,
 * logs out and only then resets the local session state. An exception from the flush, the count or
 * the logout is kept, shown as a toast if the shell still exists, and ends the run with the
 * session still marked as signed in.
 */
#include "desktop/shell/sign_out.h"

#include "core/data/app_data.h"
#include "core/db/app_database.h"
#include "desktop/controls/confirm.h"
#include "desktop/controls/toast.h"
#include "desktop/data/desktop_refresh.h"
#include "core/network/api_error.h"
#include "features/auth/data/auth_state.h"

#include <QWidget>

namespace corvela::desk {

QString signOutMessage(qint64 queued, bool serverOutOfReach) {
    // With nothing queued only one sentence is returned. With 3 queued and no server, the text
    // about the 3 changes comes first and the connection notice follows.
    if (queued < 1) return serverOutOfReach ? AuthState::kSignInNeedsConnection : QStringLiteral("You can sign back in at any time.");
    const QString queuedText =
        QString::number(queued) + QStringLiteral(" change") + (queued == 1 ? QString() : QStringLiteral("s")) +
        QStringLiteral(" have not reached the server yet. They stay on this computer and sync after you sign in again.");
    return serverOutOfReach ? queuedText + QLatin1Char(' ') + AuthState::kSignInNeedsConnection : queuedText;
}

namespace {

QCoro::Task<qint64> flushAndCount() {
    co_await AppData::flush();
    // Counting after the flush keeps changes that have just left the queue out of the question.
    co_return co_await AppData::db().opCount();
}

void reportFailure(const QPointer<QWidget> &shell, const std::exception_ptr &failure) {
    // Without a word the user could not tell why they are still signed in.
    if (shell) showToast(shell, errorText(failure), ToastSeverity::Error);
}

} // namespace

QCoro::Task<void> signOut(QPointer<QWidget> shell, DesktopServices services) {
    qint64 queued = 0;
    std::exception_ptr failure;
    try {
        auto counting = flushAndCount();
        queued = co_await counting;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        reportFailure(shell, failure);
        co_return;
    }
    // The shell may have been closed or hidden during the wait. There is then nowhere to ask, so
    // the session stays open.
    if (!shell || !shell->isVisible()) co_return;
    auto question = confirm(shell, QStringLiteral("Sign out?"), signOutMessage(queued, authState().serverOutOfReach()),
                            QStringLiteral("Sign out"), false);
    const bool yes = co_await question;
    if (!yes) co_return;
    try {
        // The repository lives in the coroutine's frame and so outlasts the wait for logout().
        AuthRepository repository = services.makeAuthRepository();
        auto closing = repository.logout();
        co_await closing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        reportFailure(shell, failure);
        co_return;
    }
    DesktopRefresh::instance().reset();
    authState().setLoggedIn(false);
}

} // namespace corvela::desk
