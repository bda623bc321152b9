#pragma once

#include "core/network/secure_storage.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace corvela {

// A process-wide counter that only rises; listeners connect to `changed`.
class SessionCounter : public QObject {
    Q_OBJECT
public:
    int value() const { return value_; }
    void raise();

signals:
    void changed(int value);

private:
    int value_ = 0;
};

// The session's persistent secrets in secure storage, and the readers of the access
// token's claims. Every instance works on the same entries and the same two counters.
class AuthTokenStore {
public:
    AuthTokenStore() = default;
    explicit AuthTokenStore(SecureStorage storage) : storage_(std::move(storage)) {}

    static const QString kAccessTokenKey;
    static const QString kRefreshTokenKey;
    static const QString kOfflineCredentialKey;
    static const QString kPendingPinPrefix;

    // Claim readers: null for a missing token and for any decoding failure; never throw.
    static std::optional<QString> tokenTenant(const std::optional<QString> &token);
    static std::optional<QString> tokenUser(const std::optional<QString> &token);
    static std::optional<QString> tokenRole(const std::optional<QString> &token);
    static std::optional<QString> tokenSubject(const std::optional<QString> &token);
    static std::optional<QDateTime> tokenExpiry(const std::optional<QString> &token);

    // Raised on every write or deletion of the access token.
    static SessionCounter &sessionChanged();
    // Raised when the session ends; always after sessionChanged.
    static SessionCounter &sessionInvalidated();

    QCoro::Task<std::optional<QString>> readAccessToken() const;
    // The stored token while its expiry lies strictly after now (Clock::now()).
    QCoro::Task<std::optional<QString>> readUsableAccessToken() const;
    QCoro::Task<bool> isLoggedIn() const;
    QCoro::Task<std::optional<QDateTime>> sessionExpiry() const;

    QCoro::Task<void> writeTokens(QString accessToken);
    // Ends the session but keeps the offline credential and pending PINs.
    QCoro::Task<void> invalidateSession();
    // Ends the session and forgets the offline credential; pending PINs stay.
    QCoro::Task<void> clear();

    QCoro::Task<std::optional<QString>> readOfflineCredential() const;
    QCoro::Task<void> writeOfflineCredential(QString text);

    QCoro::Task<void> writePendingPin(QString operationId, QString pin);
    QCoro::Task<std::optional<QString>> readPendingPin(QString operationId) const;
    QCoro::Task<void> deletePendingPin(QString operationId);

private:
    SecureStorage storage_;
};

} // namespace corvela
