/*
 * Assembles the router configuration on first use and then hands out the same constant object.
 */
#include "phone_widgets/phone_router.h"

#include "core/logger/app_logger.h"
#include "features/auth/data/auth_state.h"
#include "phone_widgets/route_pages.h"

namespace corvela {

// Holds state by reference, so state must outlive the returned function; the login is read at each
// call, not here.
PhoneRouterConfig::Redirect signInRedirect(AuthState &state) {
    return [&state](const QString &location) { return redirectFor(location, state.isLoggedIn()); };
}

const PhoneRouterConfig &appRouter() {
    static const PhoneRouterConfig config = [] {
        PhoneRouterConfig c;
        c.buildPage = buildRoutePage;
        c.redirect = signInRedirect(authState());
        c.refreshSource = &authState();
        c.logger = &AppLogger::instance();
        return c;
    }();
    return config;
}

} // namespace corvela
