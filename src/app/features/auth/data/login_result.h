#pragma once

#include <QString>

#include <optional>

namespace corvela {

// The outcome of a sign-in, for the screens.
struct LoginResult {
    // None on success; otherwise the text to show.
    std::optional<QString> message;
    // The session was opened with the offline credential.
    bool offline = false;

    static LoginResult ok(bool offline = false) { return {std::nullopt, offline}; }
    static LoginResult fail(QString message) { return {std::move(message), false}; }

    bool operator==(const LoginResult &) const = default;
};

} // namespace corvela
