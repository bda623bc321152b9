#pragma once

#include "core/network/api_client.h"
#include "features/auth/data/auth_repository.h"

#include <functional>

namespace corvela::auth {

// Where the sign-in and sign-up screens send their requests: a fresh client for each
// use, to the build's server unless a test points them at its own.
class AuthServices {
public:
    static ApiClient client();
    // A new repository over a new client and the token store.
    static AuthRepository repository();
    // An empty factory goes back to the build's server.
    static void setClientFactory(std::function<ApiClient()> factory);
    // Tests put a repository with their own account binding in place; empty goes back
    // to one over client() and the application's data.
    static void setRepositoryFactory(std::function<AuthRepository()> factory);
};

} // namespace corvela::auth
