#include "desktop/shell/sign_out.h"

#include "core/data/app_data.h"
#include "core/db/app_database.h"
#include "desktop/controls/confirm.h"
#include "desktop/controls/toast.h"
#include "desktop/data/desktop_refresh.h"
#include "desktop/pages/auth/auth_form_parts.h"
#include "features/auth/data/auth_state.h"

#include <QWidget>

namespace corvela::desk {

QString signOutMessage(qint64 queued) {
    if (queued < 1) return QStringLiteral("You can sign back in at any time.");
    return QString::number(queued) + QStringLiteral(" change") + (queued == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" have not reached the server yet. They stay on this computer and sync after you sign in again.");
}

namespace {

QCoro::Task<qint64> flushAndCount() {
    co_await AppData::flush();
    co_return co_await AppData::db().opCount();
}

void reportFailure(const QPointer<QWidget> &shell, const std::exception_ptr &failure) {
    // Without a word the user could not tell why they are still signed in.
    if (shell) showToast(shell, failureText(failure), ToastSeverity::Error);
}

} // namespace

QCoro::Task<void> signOut(QPointer<QWidget> shell, DesktopServices services) {
    qint64 queued = 0;
    std::exception_ptr failure;
    try {
        queued = co_await flushAndCount();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        reportFailure(shell, failure);
        co_return;
    }
    if (!shell || !shell->isVisible()) co_return;
    const bool yes = co_await confirm(shell, QStringLiteral("Sign out?"), signOutMessage(queued),
                                      QStringLiteral("Sign out"), false);
    if (!yes) co_return;
    try {
        AuthRepository repository = services.makeAuthRepository();
        co_await repository.logout();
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
