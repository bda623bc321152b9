#pragma once

#include "core/json/json_read.h"
#include "core/network/api_client.h"
#include "features/branch/models/branch.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace corvela {

// The branches service of the shop's server; stateless, each call on a copy of the client.
class RemoteBranchesService {
public:
    static constexpr int kPageSize = 20;
    static const QString kSignInMessage; // "Sign in online to update branches."

    explicit RemoteBranchesService(ApiClient client = ApiClient()) : client_(std::move(client)) {}

    // Every page. Without a usable token: ApiError 401 with kSignInMessage, nothing sent.
    QCoro::Task<QList<Branch>> list();
    QCoro::Task<Branch> get(QString id);
    QCoro::Task<Branch> create(Branch branch, std::optional<QString> idempotencyKey = {});
    QCoro::Task<Branch> update(Branch branch, std::optional<QString> idempotencyKey = {});
    QCoro::Task<void> remove(QString id, std::optional<QString> idempotencyKey = {});

    static Json toBackend(const Branch &branch);
    // The server's "publicId" (or its own "id") becomes the identifier.
    static Branch fromBackend(const Json &json);

private:
    ApiClient client_;
};

} // namespace corvela
