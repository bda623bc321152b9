#pragma once

#include <QByteArray>

#include <optional>

namespace corvela::key_protection {

// Wraps the secure store's key for its key file. On Windows the user's DPAPI protects
// it; elsewhere the key file's owner-only permissions are the protection.
std::optional<QByteArray> protect(const QByteArray &key);
// The key back, or nothing when the stored bytes cannot be unwrapped.
std::optional<QByteArray> unprotect(const QByteArray &stored);

} // namespace corvela::key_protection
