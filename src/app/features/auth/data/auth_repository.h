#pragma once

#include "core/network/api_client.h"
#include "core/network/auth_token_store.h"
#include "features/auth/data/account_binding.h"
#include "features/auth/data/login_result.h"
#include "features/auth/models/signup_data.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

namespace corvela {

// Opens and closes sessions against the shop's server, binds the local data to the
// user's shop, and keeps the credential that later allows signing in without a network.
class AuthRepository {
public:
    static const QString kLoginFailed;
    static const QString kMissingShopIdentity;
    static const QString kWrongCredentials;
    static const QString kIdentifyShopOnline;
    static const QString kOfflineRefused;
    static const QString kAlreadyRegistered;

    AuthRepository();
    AuthRepository(ApiClient api, AuthTokenStore tokens, AccountBinding account = AccountBinding::appData());

    QCoro::Task<LoginResult> login(QString phone, QString password);
    // None on success, else the text to show.
    QCoro::Task<std::optional<QString>> signUpAndLogin(SignupData data);
    QCoro::Task<bool> restoreSession();
    // Throws what the flush throws, before anything is cleared.
    QCoro::Task<void> logout();
    QCoro::Task<std::optional<QDateTime>> sessionExpiry();

    // The offline credential's hash: 64 lower-case hexadecimal digits.
    static QString credentialHash(const QString &phone, const QString &salt, const QString &password);

    struct Parts {
        ApiClient api;
        AuthTokenStore tokens;
        AccountBinding account;
    };

private:
    Parts parts_;
};

} // namespace corvela
