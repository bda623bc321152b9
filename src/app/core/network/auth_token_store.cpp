/*
 * Keeps the session's secrets in secure storage under fixed keys, and decodes claims from the
 * middle part of a dotted token. The static claim readers work on the text they are given and
 * touch no storage; the instance methods fetch the token and pass it to them. Methods that change
 * the access token wait for storage before raising the shared counters, so a listener that reads
 * the store finds the new state.
 */
#include "core/network/auth_token_store.h"

#include "core/clock.h"
#include "core/json/json_parse.h"
#include "core/json/json_read.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringList>

#include <cmath>
#include <cstdint>

namespace corvela {

const QString AuthTokenStore::kAccessTokenKey = QStringLiteral("auth_access_token");
const QString AuthTokenStore::kRefreshTokenKey = QStringLiteral("auth_refresh_token");
const QString AuthTokenStore::kOfflineCredentialKey = QStringLiteral("auth_offline_credential");
const QString AuthTokenStore::kPendingPinPrefix = QStringLiteral("staff_pin_");

void SessionCounter::raise() {
    // Counted before the signal, so a listener that calls value() sees the number it was sent.
    ++value_;
    emit changed(value_);
}

namespace {

// The claims object of a token with exactly three parts, or with two or more when
// `exactlyThree` is false; nothing for any decoding failure.
std::optional<Json> claims(const std::optional<QString> &token, bool exactlyThree) {
    if (!token) return std::nullopt;
    const QStringList parts = token->split(QLatin1Char('.'));
    // "a.b" passes the loose form used for user, role and subject, but not the strict one used for
    // tenant and expiry.
    if (exactlyThree ? parts.size() != 3 : parts.size() < 2) return std::nullopt;
    QByteArray encoded = parts[1].toLatin1();
    // Tokens drop base64 padding, which is put back here: 10 characters get two "=" to make 12. A
    // remainder of 1 is refused, since one spare character holds 6 bits, less than a byte.
    if (encoded.size() % 4 == 1) return std::nullopt;
    while (encoded.size() % 4 != 0) encoded.append('=');
    // Without the abort flag Qt skips characters outside the alphabet and would decode a damaged
    // part into different bytes.
    const auto decoded = QByteArray::fromBase64Encoding(
        encoded, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() is lazy and runs on conversion to QString, so hasError() means something only after
    // this line; auto here would break the check.
    const QString text = utf8.decode(*decoded);
    if (utf8.hasError()) return std::nullopt;
    std::optional<Json> parsed = json::parseBounded(text.toUtf8());
    if (!parsed || !parsed->is_object()) return std::nullopt;
    return parsed;
}

// Takes a claim of any JSON type except null, so a numeric id is not refused as it would be by the
// string-only tenant and subject readers.
std::optional<QString> anyClaim(const std::optional<QString> &token, const char *name) {
    const std::optional<Json> payload = claims(token, false);
    if (!payload) return std::nullopt;
    const auto it = payload->find(name);
    if (it == payload->end() || it->is_null()) return std::nullopt;
    return json::anyToText(*it);
}

// The widest instant the tokens' issuer can express: 100,000,000 days either side of 1970.
constexpr double kMaxEpochMs = 8.64e15;

} // namespace

std::optional<QString> AuthTokenStore::tokenTenant(const std::optional<QString> &token) {
    const std::optional<Json> payload = claims(token, true);
    if (!payload) return std::nullopt;
    const auto it = payload->find("tenant");
    // The type test must come first, because get_ref throws on a value that is not a string. An
    // empty tenant counts as none.
    if (it == payload->end() || !it->is_string() || it->get_ref<const std::string &>().empty())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<QString> AuthTokenStore::tokenUser(const std::optional<QString> &token) {
    return anyClaim(token, "id");
}

std::optional<QString> AuthTokenStore::tokenRole(const std::optional<QString> &token) {
    return anyClaim(token, "role");
}

std::optional<QString> AuthTokenStore::tokenSubject(const std::optional<QString> &token) {
    const std::optional<Json> payload = claims(token, false);
    if (!payload) return std::nullopt;
    const auto it = payload->find("sub");
    // Unlike the tenant, an empty subject is returned as it is.
    if (it == payload->end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<QDateTime> AuthTokenStore::tokenExpiry(const std::optional<QString> &token) {
    const std::optional<Json> payload = claims(token, true);
    if (!payload) return std::nullopt;
    const auto it = payload->find("exp");
    if (it == payload->end() || !it->is_number()) return std::nullopt;
    // "exp" is in seconds and may have a fraction: 1700000000.5 becomes 1700000000500 ms.
    const double ms = std::trunc(it->get<double>() * 1000.0);
    // Must precede the cast below, as converting a double outside the range of int64 is undefined.
    // A huge "exp" such as 1e308 overflows to infinity and is refused too.
    if (!std::isfinite(ms) || std::fabs(ms) > kMaxEpochMs) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(std::int64_t(ms), Qt::UTC);
}

SessionCounter &AuthTokenStore::sessionChanged() {
    // Created on first use and shared by all instances, so a change made through one store reaches
    // listeners everywhere in the process.
    static SessionCounter counter;
    return counter;
}

SessionCounter &AuthTokenStore::sessionInvalidated() {
    static SessionCounter counter;
    return counter;
}

QCoro::Task<std::optional<QString>> AuthTokenStore::readAccessToken() const {
    co_return co_await storage_.read(kAccessTokenKey);
}

QCoro::Task<std::optional<QString>> AuthTokenStore::readUsableAccessToken() const {
    // A single read serves both the check and the result, so the token returned is the one whose
    // expiry was tested.
    std::optional<QString> token = co_await storage_.read(kAccessTokenKey);
    const std::optional<QDateTime> expiry = tokenExpiry(token);
    // A token without a readable expiry is unusable, and one that expires at this very instant
    // already counts as expired.
    if (!expiry || *expiry <= Clock::now()) co_return std::nullopt;
    co_return token;
}

QCoro::Task<bool> AuthTokenStore::isLoggedIn() const {
    const std::optional<QString> token = co_await readUsableAccessToken();
    co_return token.has_value();
}

// Also reports an expiry that has passed. None can mean no token or a token without a readable
// "exp".
QCoro::Task<std::optional<QDateTime>> AuthTokenStore::sessionExpiry() const {
    const std::optional<QString> token = co_await storage_.read(kAccessTokenKey);
    co_return tokenExpiry(token);
}

// Stores the access token alone and leaves the refresh token entry as it is.
QCoro::Task<void> AuthTokenStore::writeTokens(QString accessToken) {
    co_await storage_.write(kAccessTokenKey, accessToken);
    sessionChanged().raise();
}

QCoro::Task<void> AuthTokenStore::invalidateSession() {
    co_await storage_.remove(kAccessTokenKey);
    sessionChanged().raise();
    sessionInvalidated().raise();
}

QCoro::Task<void> AuthTokenStore::clear() {
    co_await storage_.remove(kAccessTokenKey);
    co_await storage_.remove(kRefreshTokenKey);
    // Pending PINs are stored per operation, so each one needs deletePendingPin with its own id.
    co_await storage_.remove(kOfflineCredentialKey);
    sessionChanged().raise();
    sessionInvalidated().raise();
}

QCoro::Task<std::optional<QString>> AuthTokenStore::readOfflineCredential() const {
    co_return co_await storage_.read(kOfflineCredentialKey);
}

QCoro::Task<void> AuthTokenStore::writeOfflineCredential(QString text) {
    co_await storage_.write(kOfflineCredentialKey, text);
}

QCoro::Task<void> AuthTokenStore::writePendingPin(QString operationId, QString pin) {
    // The id is part of the key: operation "7" is stored under "staff_pin_7", and reading or
    // deleting needs the same id.
    co_await storage_.write(kPendingPinPrefix + operationId, pin);
}

QCoro::Task<std::optional<QString>> AuthTokenStore::readPendingPin(QString operationId) const {
    co_return co_await storage_.read(kPendingPinPrefix + operationId);
}

QCoro::Task<void> AuthTokenStore::deletePendingPin(QString operationId) {
    co_await storage_.remove(kPendingPinPrefix + operationId);
}

} // namespace corvela
