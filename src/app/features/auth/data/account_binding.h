#pragma once

#include "core/json/json_read.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace corvela {

// What sign-in needs of the application-data facade. The default goes to AppData;
// tests put recorders in its place.
struct AccountBinding {
    std::function<QCoro::Task<void>(QString tenant, QString loginPhone, std::optional<QString> adminUser)> bindAccount;
    std::function<QCoro::Task<void>(Json session)> setStaffSession;
    std::function<std::optional<QString>()> cacheOwner;
    std::function<std::optional<QString>()> cacheUser;
    // Waits for every queued write; throws the kept failure of one.
    std::function<QCoro::Task<void>()> flush;
    // The phone of the shop profile stored in the open database, or none.
    std::function<std::optional<QString>()> shopPhone;

    static AccountBinding appData();
};

} // namespace corvela
