/*
 * Hands the bytes back unchanged in both directions, so neither function ever returns nothing.
 */
#ifndef _WIN32

#include "core/network/key_protection.h"

namespace corvela::key_protection {

std::optional<QByteArray> protect(const QByteArray &key) { return key; }

std::optional<QByteArray> unprotect(const QByteArray &stored) { return stored; }

} // namespace corvela::key_protection

#endif
