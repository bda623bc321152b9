#pragma once

#include "features/auth/data/auth_repository.h"

#include <functional>

namespace corvela::auth {

// The account repository of the sign-in and sign-up screens. Their clients come from
// PhoneApi, as every phone screen's do.
class AuthServices {
public:
    // A new repository over a new client and the token store.
    static AuthRepository repository();
    // Tests put a repository with their own account binding in place; empty goes back
    // to one over PhoneApi's client and the application's data.
    static void setRepositoryFactory(std::function<AuthRepository()> factory);
};

} // namespace corvela::auth
