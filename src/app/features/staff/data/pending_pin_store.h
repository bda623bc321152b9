#pragma once

#include "core/network/auth_token_store.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace corvela {

// Where a new or changed member's temporary PIN waits, under the identifier of the
// operation that carries the member, until the sync engine sends it.
class PendingPinStore {
public:
    virtual ~PendingPinStore() = default;
    virtual QCoro::Task<void> writePendingPin(QString operationId, QString pin) = 0;
    virtual QCoro::Task<void> deletePendingPin(QString operationId) = 0;
};

// The real store: the token store's entries in secure storage.
class TokenStorePendingPins : public PendingPinStore {
public:
    TokenStorePendingPins() = default;
    explicit TokenStorePendingPins(AuthTokenStore tokens) : tokens_(std::move(tokens)) {}
    QCoro::Task<void> writePendingPin(QString operationId, QString pin) override;
    QCoro::Task<void> deletePendingPin(QString operationId) override;

private:
    AuthTokenStore tokens_;
};

} // namespace corvela
