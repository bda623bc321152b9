#pragma once

#include "core/network/api_client.h"

#include <QCoro/QCoroTask>

namespace corvela {

// Pulls the shift rules, the staff (only the signed-in member in a session that does not
// see the staff screens) and
// the attendance history into the local database. Ends quietly when the account moves
// on while it waits; errors reach the caller. Created with a new client and run once.
class AttendanceRefresh {
public:
    explicit AttendanceRefresh(ApiClient client = ApiClient()) : client_(std::move(client)) {}

    QCoro::Task<void> refresh();

private:
    ApiClient client_;
};

} // namespace corvela
