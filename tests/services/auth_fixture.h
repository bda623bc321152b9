/*
 * Gives sign-in tests an AuthRepository whose account callbacks write to an in-memory recorder
 * instead of the application's data. Each call to the repository helper builds a new object, so
 * what carries over from one sign-in to the next lives in the recorder, the token store and the
 * fake server. The credential helpers go straight to the token store, which lets a test inspect or
 * replace what an earlier sign-in left there.
 */
#pragma once

// Sign-in against the fake server, with the facade's account calls recorded.

#include "server_fixture.h"

#include "features/auth/data/auth_repository.h"

#include <QList>

#include <memory>

namespace corvela::test {

struct BindCall {
    QString tenant;
    QString phone;
    std::optional<QString> admin;
    bool operator==(const BindCall &) const = default;
};

// Stands in for the facade: remembers the binding as AppData would.
struct AccountRecorder {
    QList<BindCall> binds;
    QList<Json> sessions;
    std::optional<QString> owner;
    std::optional<QString> user;
    std::optional<QString> shopPhone;
    int flushes = 0;
    bool failFlush = false;
};

// The recorder is passed by value so that the coroutine frame holds its own share and keeps it
// alive until the task ends. Owner and user are updated too, so later cacheOwner and cacheUser
// calls see the latest binding.
inline QCoro::Task<void> recordBind(std::shared_ptr<AccountRecorder> r, QString tenant, QString phone,
                                    std::optional<QString> admin) {
    r->binds << BindCall{tenant, phone, admin};
    r->owner = tenant;
    r->user = admin;
    co_return;
}

inline QCoro::Task<void> recordSession(std::shared_ptr<AccountRecorder> r, Json session) {
    r->sessions << session;
    co_return;
}

// The count rises before the throw, so a failed flush is counted as well.
inline QCoro::Task<void> recordFlush(std::shared_ptr<AccountRecorder> r) {
    ++r->flushes;
    if (r->failFlush) throw StateError(QStringLiteral("disk full"));
    co_return;
}

class AuthTest : public ServerTest {
protected:
    AccountBinding binding() {
        AccountBinding b;
        // The lambdas capture this local pointer rather than the fixture, so the binding stays
        // valid independently of the fixture's lifetime.
        auto r = recorder;
        b.bindAccount = [r](QString tenant, QString phone, std::optional<QString> admin) {
            return recordBind(r, std::move(tenant), std::move(phone), std::move(admin));
        };
        b.setStaffSession = [r](Json session) { return recordSession(r, std::move(session)); };
        b.cacheOwner = [r] { return r->owner; };
        b.cacheUser = [r] { return r->user; };
        b.flush = [r] { return recordFlush(r); };
        b.shopPhone = [r] { return r->shopPhone; };
        return b;
    }

    // Used as a temporary inside runTask(...), the repository lives until the full expression
    // ends, which covers the run of its task.
    AuthRepository repository() { return AuthRepository(client(), AuthTokenStore(), binding()); }

    LoginResult login(const QString &phone, const QString &password) {
        return runTask(repository().login(phone, password));
    }

    std::optional<QString> storedCredential() { return runTask(AuthTokenStore().readOfflineCredential()); }

    // Gives JSON null when no credential is stored, so callers expecting an object must sign in
    // first.
    Json credentialJson() {
        const std::optional<QString> text = storedCredential();
        return text ? Json::parse(text->toStdString()) : Json(nullptr);
    }

    void writeCredential(const Json &credential) {
        runTask(AuthTokenStore().writeOfflineCredential(QString::fromStdString(credential.dump())));
    }

    // Every sign-in request now fails as if the network were gone.
    void goOffline() { server.closeNext(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/log-in"), FakeShopServer::kAlways); }

    // A token of this server's shop with the given expiry.
    QString tokenExpiringAt(const QDateTime &expiry, const FakeUser &user) {
        Json claims = Json::object();
        claims["tenant"] = tenant.toStdString();
        claims["id"] = user.id;
        claims["role"] = user.role.toStdString();
        claims["sub"] = user.phone.toStdString();
        // The claim is in whole seconds since the epoch; a past expiry is allowed and yields an
        // expired token.
        claims["exp"] = expiry.toSecsSinceEpoch();
        return server.mintToken(claims);
    }

    std::shared_ptr<AccountRecorder> recorder = std::make_shared<AccountRecorder>();
    const QString ownerPhone = QStringLiteral("0240000001");
    const QString ownerPassword = QStringLiteral("pass-1234");
};

} // namespace corvela::test
