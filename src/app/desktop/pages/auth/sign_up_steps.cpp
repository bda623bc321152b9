/*
 * Runs the settling of a newly registered shop with clients made from the desktop services, and
 * logs a reported failure as a warning, so the caller gets no sign of it.
 */
#include "desktop/pages/auth/sign_up_steps.h"

#include "features/auth/data/new_shop_settle.h"

#include <QLoggingCategory>

namespace corvela::desk {

namespace {
Q_LOGGING_CATEGORY(lcSignUp, "corvela.desktop.signup")
} // namespace

QCoro::Task<void> settleNewShop(DesktopServices services, ShopProfile typed) {
    NewShopSettle settle;
    settle.client = [services] { return services.makeClient(); };
    auto settling = settle.run(std::move(typed));
    const NewShopSettle::Outcome outcome = co_await settling;
    if (outcome.failure)
        qCWarning(lcSignUp).noquote() << "The new shop was not stored in full:" << *outcome.failure;
}

} // namespace corvela::desk
