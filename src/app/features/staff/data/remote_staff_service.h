#pragma once

#include "core/json/json_read.h"
#include "core/network/api_client.h"
#include "features/staff/models/staff_member.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace corvela {

// The staff service of the shop's server; stateless, each call on a copy of the client.
class RemoteStaffService {
public:
    static constexpr int kListSize = 20;
    static constexpr int kPageSize = 100;

    explicit RemoteStaffService(ApiClient client = ApiClient()) : client_(std::move(client)) {}

    // The first page only.
    QCoro::Task<QList<StaffMember>> list();
    // Every page, in order.
    QCoro::Task<QList<StaffMember>> listAll();
    QCoro::Task<StaffMember> get(QString id);
    // A non-empty temporary PIN travels with the member as "tempPin".
    QCoro::Task<StaffMember> create(StaffMember member, std::optional<QString> idempotencyKey = {},
                                    std::optional<QString> tempPin = {});
    QCoro::Task<StaffMember> update(StaffMember member, std::optional<QString> idempotencyKey = {},
                                    std::optional<QString> tempPin = {});
    QCoro::Task<void> remove(QString id, std::optional<QString> idempotencyKey = {});
    // Sends the caller's attendance record; answers with a copy of the server's "data".
    QCoro::Task<Json> logAttendance(Json body, std::optional<QString> idempotencyKey = {});

    static Json toBackend(const StaffMember &member, const std::optional<QString> &tempPin = {});
    // The server's "publicId" (or its own "id", a number at times) becomes the identifier;
    // the PIN's hash is dropped before anything reads the member.
    static StaffMember fromBackend(const Json &json);

private:
    ApiClient client_;
};

} // namespace corvela
