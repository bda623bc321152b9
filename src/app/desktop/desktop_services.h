#pragma once

#include "core/network/api_client.h"
#include "features/auth/data/auth_repository.h"

#include <chrono>
#include <functional>

namespace corvela {

class NotificationCenter;

// What the desktop root hands to its sign-in page and shell: where their clients go, the
// inbox whose unread count the pane shows, and the timings. The defaults are the real
// ones; tests point them at their own server and shrink the timings.
struct DesktopServices {
    std::function<ApiClient()> client;
    NotificationCenter *notifications = nullptr;
    std::chrono::milliseconds refreshInterval{120000};
    std::chrono::milliseconds pageTransition{140};

    ApiClient makeClient() const { return client ? client() : ApiClient(); }
    // A fresh repository with its own client and token store.
    AuthRepository makeAuthRepository() const { return AuthRepository(makeClient(), AuthTokenStore()); }
    NotificationCenter &notificationCenter() const;
};

} // namespace corvela
