/*
 * Builds a new account repository on each call, from the installed factory if there is one, else
 * over a new PhoneApi client and a token store.
 */
#include "features/auth/views/auth_services.h"

#include "phone_widgets/phone_api.h"

namespace corvela::auth {

namespace {
std::function<AuthRepository()> &repositories() {
    static std::function<AuthRepository()> f;
    return f;
}
} // namespace

AuthRepository AuthServices::repository() {
    return repositories() ? repositories()() : AuthRepository(PhoneApi::makeClient(), AuthTokenStore());
}

void AuthServices::setRepositoryFactory(std::function<AuthRepository()> f) { repositories() = std::move(f); }

} // namespace corvela::auth
