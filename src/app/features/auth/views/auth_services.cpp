#include "features/auth/views/auth_services.h"

namespace corvela::auth {

namespace {
std::function<ApiClient()> &factory() {
    static std::function<ApiClient()> f;
    return f;
}
std::function<AuthRepository()> &repositories() {
    static std::function<AuthRepository()> f;
    return f;
}
} // namespace

ApiClient AuthServices::client() { return factory() ? factory()() : ApiClient(); }

AuthRepository AuthServices::repository() {
    return repositories() ? repositories()() : AuthRepository(client(), AuthTokenStore());
}

void AuthServices::setClientFactory(std::function<ApiClient()> f) { factory() = std::move(f); }

void AuthServices::setRepositoryFactory(std::function<AuthRepository()> f) { repositories() = std::move(f); }

} // namespace corvela::auth
