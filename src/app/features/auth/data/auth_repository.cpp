/*
 * Runs sign-in, sign-up, session restore and logout as free coroutines that take their own copy of
 * Parts, with the class methods as thin entry points. Login tries the server first and turns to
 * the stored credential only when the network is unreachable. Each path that changes the bound
 * shop or closes the session hands that work to OpLogSync::withPaused as a step. An online sign-in
 * ends by writing the credential that a later offline one checks, so both sides must agree on its
 * fields and on credentialHash.
 */
#include "features/auth/data/auth_repository.h"

#include "core/errors.h"
#include "core/network/api_payload.h"
#include "core/sync/op_log_sync.h"
#include "features/staff/models/staff_role.h"

#include <QCryptographicHash>
#include <QUuid>

#include <sodium.h>

namespace corvela {

const QString AuthRepository::kLoginFailed = QStringLiteral("Login failed. Try again.");
const QString AuthRepository::kMissingShopIdentity = QStringLiteral("Login response is missing the shop identity.");
const QString AuthRepository::kWrongCredentials = QStringLiteral("Wrong phone number or password.");
const QString AuthRepository::kIdentifyShopOnline = QStringLiteral("Log in online once to identify this shop.");
const QString AuthRepository::kOfflineRefused =
    QStringLiteral("No connection. Use the account last logged in on this device, or log in online.");
const QString AuthRepository::kAlreadyRegistered = QStringLiteral("Phone number or email is already registered.");

namespace {

using Parts = AuthRepository::Parts;

const QString kLogIn = QStringLiteral("/api/v1/auth/log-in");
const QString kSignUp = QStringLiteral("/api/v1/auth/sign-up");
const QString kSession = QStringLiteral("/api/v1/session");
const QString kAdmin = QStringLiteral("ADMIN");
constexpr int kCredentialVersion = 2;
// Builds that must read each other's stored credentials share this prefix.
constexpr char kHashPrefix[] = "corvela-pos:v2:";
// sizeof also counts the terminating zero, which credentialHash leaves out, so 15 bytes go into
// the hash.
static_assert(sizeof(kHashPrefix) - 1 == 15);

// Only a token with the admin role passes its user on as the admin; for other roles the account is
// bound with none.
QCoro::Task<void> selectShop(Parts parts, QString tenant, QString phone, QString token) {
    std::optional<QString> admin;
    if (AuthTokenStore::tokenRole(token) == kAdmin) admin = AuthTokenStore::tokenUser(token);
    co_await parts.account.bindAccount(std::move(tenant), std::move(phone), std::move(admin));
}

// Without a cached user there is no staff session to ask for, and no request is made. An ApiError
// goes to the caller, and callers differ: restoreSession tolerates being offline, while login
// treats it as a failed online attempt.
QCoro::Task<void> loadStaffSession(Parts parts) {
    if (!parts.account.cacheUser()) co_return;
    const Json answer = co_await parts.api.requestJson(QStringLiteral("GET"), kSession);
    Json session = api::dataObject(answer);
    co_await parts.account.setStaffSession(std::move(session));
}

// The shop is bound before the token is written, so a binding that throws leaves the new token
// unstored. The parameters are taken by value because the coroutine may outlive the arguments of
// its caller.
QCoro::Task<void> openOnlineSession(Parts parts, QString tenant, QString phone, QString token) {
    co_await selectShop(parts, std::move(tenant), std::move(phone), token);
    co_await parts.tokens.writeTokens(token);
    co_await loadStaffSession(parts);
    co_await OpLogSync::reviewForSession();
}

// Steps 1 to 5 of an online sign-in; ApiErrors reach the caller.
QCoro::Task<LoginResult> signInOnline(Parts parts, QString phone, QString password) {
    Json body = Json::object();
    body["username"] = json::str(phone);
    body["password"] = json::str(password);
    RequestOptions options;
    options.body = std::move(body);
    const Json answer = co_await parts.api.requestJson(QStringLiteral("POST"), kLogIn, std::move(options));

    const Json *tokenValue = json::find(answer, "token");
    const QString token = tokenValue ? json::anyToText(*tokenValue) : QString();
    if (token.isEmpty()) co_return LoginResult::fail(AuthRepository::kLoginFailed);
    const std::optional<QString> tenant = AuthTokenStore::tokenTenant(token);
    if (!tenant) co_return LoginResult::fail(AuthRepository::kMissingShopIdentity);

    // The lambda is not a coroutine itself: it calls one that takes its parameters by value, so
    // the running frame owns its data and does not depend on the captures.
    std::function<QCoro::Task<void>()> step = [parts, tenant = *tenant, phone, token] {
        return openOnlineSession(parts, tenant, phone, token);
    };
    auto paused = OpLogSync::withPaused(std::move(step));
    co_await paused;

    // A fresh salt for each online sign-in gives the same password a different hash each time. The
    // credential is built only after the session step has been awaited, so a token without a shop
    // identity never replaces the stored one.
    const QString salt = QUuid::createUuid().toString(QUuid::WithoutBraces);
    Json credential = Json::object();
    credential["version"] = kCredentialVersion;
    credential["tenant"] = json::str(*tenant);
    credential["user"] = json::optStr(AuthTokenStore::tokenUser(token));
    credential["role"] = json::optStr(AuthTokenStore::tokenRole(token));
    credential["phone"] = json::str(phone);
    credential["salt"] = json::str(salt);
    credential["hash"] = json::str(AuthRepository::credentialHash(phone, salt, password));
    co_await parts.tokens.writeOfflineCredential(QString::fromStdString(credential.dump()));
    co_return LoginResult::ok();
}

// sodium_memcmp takes a single length for both buffers, so the sizes are compared first. For equal
// lengths its running time does not depend on where the bytes differ.
bool sameHash(const QString &a, const QString &b) {
    const QByteArray left = a.toLatin1();
    const QByteArray right = b.toLatin1();
    return left.size() == right.size() && sodium_memcmp(left.constData(), right.constData(), size_t(left.size())) == 0;
}

// Unlike openOnlineSession, this writes no token and asks for no staff session, as both need the
// server's answer.
QCoro::Task<void> bindOffline(Parts parts, QString tenant, QString phone, std::optional<QString> admin) {
    co_await parts.account.bindAccount(std::move(tenant), std::move(phone), std::move(admin));
    co_await OpLogSync::reviewForSession();
}

// Throws for every failure that ends in the generic refusal.
QCoro::Task<LoginResult> unlockOrThrow(Parts parts, QString phone, QString password) {
    const std::optional<QString> stored = co_await parts.tokens.readOfflineCredential();
    const std::string text = stored.value_or(QString()).toStdString();
    const Json credential = Json::parse(text);
    json::requireObject(credential, "offline credential");

    const Json *version = json::find(credential, "version");
    const Json *salt = json::find(credential, "salt");
    const Json *hash = json::find(credential, "hash");
    // The order matters: each pointer is tested before it is dereferenced, and the hash is
    // computed only once version, phone and field types fit. The phone is compared exactly, which
    // works because login trims it before both storing and checking.
    const bool matches = version && version->is_number() && *version == kCredentialVersion &&
                         json::find(credential, "phone") && json::readString(credential, "phone") == phone &&
                         salt && salt->is_string() && hash && hash->is_string() &&
                         sameHash(json::toString(*hash),
                                  AuthRepository::credentialHash(phone, json::toString(*salt), password));
    if (!matches) throw StateError(AuthRepository::kOfflineRefused);

    // The shop is looked for in three places: the credential, then the stored access token, then
    // the cache owner. The last counts only if the stored shop's phone equals the one typed, so
    // another shop's data is not opened by this user.
    std::optional<QString> tenant = json::readOptString(credential, "tenant");
    if (!tenant || tenant->isEmpty()) {
        const std::optional<QString> token = co_await parts.tokens.readAccessToken();
        tenant = AuthTokenStore::tokenTenant(token);
    }
    if (!tenant) {
        const std::optional<QString> owner = parts.account.cacheOwner();
        const std::optional<QString> shopPhone = parts.account.shopPhone();
        if (owner && shopPhone && shopPhone->trimmed() == phone) tenant = owner;
    }
    // Returned rather than thrown, so this text gets past the catch in offlineUnlock, which turns
    // every exception into the generic refusal.
    if (!tenant) co_return LoginResult::fail(AuthRepository::kIdentifyShopOnline);

    std::optional<QString> admin;
    // The same rule as in selectShop, with role and user read from the credential instead of a
    // token.
    if (json::readOptString(credential, "role") == kAdmin) admin = json::readOptString(credential, "user");
    std::function<QCoro::Task<void>()> step = [parts, tenant = *tenant, phone, admin] {
        return bindOffline(parts, tenant, phone, admin);
    };
    auto paused = OpLogSync::withPaused(std::move(step));
    co_await paused;
    co_return LoginResult::ok(true);
}

QCoro::Task<LoginResult> offlineUnlock(Parts parts, QString phone, QString password) {
    try {
        co_return co_await unlockOrThrow(std::move(parts), std::move(phone), std::move(password));
    } catch (...) {
    }
    co_return LoginResult::fail(AuthRepository::kOfflineRefused);
}

// The phone is trimmed here once for both paths, so " 555 " and "555" lead to the same stored
// credential. The password is passed on as typed.
QCoro::Task<LoginResult> login(Parts parts, QString phone, QString password) {
    const QString trimmed = phone.trimmed();
    // The error is kept and handled after the try block because co_await is not allowed inside a
    // catch handler.
    std::optional<ApiError> failure;
    try {
        co_return co_await signInOnline(parts, trimmed, password);
    } catch (const ApiError &error) {
        failure = error;
    }
    // Only a missing connection leads to the stored credential. When the server answers 401, the
    // password is not tried against the device.
    if (failure->code() == ApiError::kOffline) co_return co_await offlineUnlock(parts, trimmed, password);
    if (failure->code() == 401) co_return LoginResult::fail(AuthRepository::kWrongCredentials);
    co_return LoginResult::fail(failure->message());
}

Json signUpBody(const SignupData &data) {
    const ShopProfile &profile = data.profile;
    Json body = Json::object();
    body["email"] = json::str(profile.email);
    body["password"] = json::str(data.password);
    body["companyName"] = json::str(profile.shopName.isEmpty() ? profile.ownerName : profile.shopName);
    body["phoneNumber"] = json::str(profile.phone);
    body["ownerName"] = json::str(profile.ownerName);
    body["shopName"] = json::str(profile.shopName);
    body["location"] = json::str(profile.location);
    body["businessType"] = json::str(profile.businessType);
    if (!data.team.isEmpty()) {
        Json team = Json::array();
        for (const StaffMember &member : data.team) {
            Json entry = Json::object();
            entry["name"] = json::str(member.name);
            entry["role"] = json::str(staffRoleName(member.role));
            entry["phone"] = json::str(member.phone);
            entry["email"] = json::str(member.email);
            // A member without an entry in teamPins, or a sign-up without teamPins, yields an
            // empty pin, and tempPin is then left out of the entry.
            const QString pin = data.teamPins ? data.teamPins->value(member.id) : QString();
            if (!pin.isEmpty()) entry["tempPin"] = json::str(pin);
            team.push_back(std::move(entry));
        }
        body["team"] = std::move(team);
    }
    return body;
}

// Registers first and then signs in with the same phone and password. If only the second part
// fails, its text is returned although the account already exists on the server.
QCoro::Task<std::optional<QString>> signUpAndLogin(Parts parts, SignupData data) {
    RequestOptions options;
    options.body = signUpBody(data);
    std::optional<ApiError> failure;
    try {
        co_await parts.api.requestJson(QStringLiteral("POST"), kSignUp, std::move(options));
    } catch (const ApiError &error) {
        failure = error;
    }
    if (failure) {
        if (failure->code() == 403) co_return AuthRepository::kAlreadyRegistered;
        // When the server sent details, the first one's text is shown in place of the general
        // message. Being offline always uses the general one.
        if (failure->code() != ApiError::kOffline && !failure->data().empty()) co_return failure->data().front().second;
        co_return failure->message();
    }
    const LoginResult result = co_await login(parts, data.profile.phone, data.password);
    co_return result.message;
}

QCoro::Task<bool> restoreSession(Parts parts) {
    const std::optional<QString> token = co_await parts.tokens.readUsableAccessToken();
    // Also the test for a usable token: the later *token relies on tokenTenant giving none when
    // there is no token.
    const std::optional<QString> tenant = AuthTokenStore::tokenTenant(token);
    if (!tenant) co_return false;

    const QString phone = AuthTokenStore::tokenSubject(token).value_or(QString());
    std::function<QCoro::Task<void>()> step = [parts, tenant = *tenant, phone, token = *token] {
        // Only the shop is bound again; the token came from the store, so it is not written back.
        return selectShop(parts, tenant, phone, token);
    };
    auto paused = OpLogSync::withPaused(std::move(step));
    co_await paused;

    try {
        co_await loadStaffSession(parts);
    } catch (const ApiError &error) {
        // Without the network the session opens on what is stored.
        if (error.code() != ApiError::kOffline) co_return false;
    }
    co_return true;
}

QCoro::Task<void> closeSession(Parts parts) {
    co_await parts.account.flush();
    co_await parts.tokens.clear();
}

QCoro::Task<void> logout(Parts parts) {
    std::function<QCoro::Task<void>()> step = [parts] { return closeSession(parts); };
    auto paused = OpLogSync::withPaused(std::move(step));
    co_await paused;
}

// Holds its own copy of the store, so the caller may go away while it runs.
QCoro::Task<std::optional<QDateTime>> sessionExpiry(AuthTokenStore tokens) { co_return co_await tokens.sessionExpiry(); }

} // namespace

AuthRepository::AuthRepository() : AuthRepository(ApiClient(), AuthTokenStore()) {}

AuthRepository::AuthRepository(ApiClient api, AuthTokenStore tokens, AccountBinding account)
    : parts_{std::move(api), std::move(tokens), std::move(account)} {}

// The corvela:: prefix is needed, since a plain login would find this member instead of the free
// function. Passing parts_ by value lets the task continue without this object.
QCoro::Task<LoginResult> AuthRepository::login(QString phone, QString password) {
    return corvela::login(parts_, std::move(phone), std::move(password));
}

QCoro::Task<std::optional<QString>> AuthRepository::signUpAndLogin(SignupData data) {
    return corvela::signUpAndLogin(parts_, std::move(data));
}

QCoro::Task<bool> AuthRepository::restoreSession() { return corvela::restoreSession(parts_); }

QCoro::Task<void> AuthRepository::logout() { return corvela::logout(parts_); }

QCoro::Task<std::optional<QDateTime>> AuthRepository::sessionExpiry() { return corvela::sessionExpiry(parts_.tokens); }

// Hashes the prefix followed by phone, salt and password joined with colons, as UTF-8: phone 555,
// salt ab and password secret1 give "corvela-pos:v2:555:ab:secret1". Changing the order, a
// separator or the encoding makes credentials already stored on devices stop matching.
QString AuthRepository::credentialHash(const QString &phone, const QString &salt, const QString &password) {
    QCryptographicHash sha(QCryptographicHash::Sha256);
    sha.addData(QByteArrayView(kHashPrefix, qsizetype(sizeof(kHashPrefix) - 1)));
    sha.addData((phone + QLatin1Char(':') + salt + QLatin1Char(':') + password).toUtf8());
    return QString::fromLatin1(sha.result().toHex());
}

} // namespace corvela
