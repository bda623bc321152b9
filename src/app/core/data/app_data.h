#pragma once

#include "core/json/json_read.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace corvela {

// The process-wide application-data facade. For now it holds only the bound staff
// session facts that the permission rules read; the database and the repositories
// join it later.
class AppData {
public:
    // The bound staff ("ADMIN") user, or nothing in the shop owner's session.
    static const std::optional<QString> &cacheUser();
    // That user's role name as stored.
    static const std::optional<QString> &staffRoleName();

    // The shop (tenant) that the open database belongs to, or nothing on the default one.
    static const std::optional<QString> &cacheOwner();
    static void setCacheOwner(std::optional<QString> tenant);

    static void setStaffSessionFacts(std::optional<QString> user, std::optional<QString> roleName);

    // Binds the facade to a shop's database, or to an "ADMIN" user's within the shop.
    // Stand-in until the account databases land: records the owner and user only.
    static QCoro::Task<void> bindAccount(QString tenant, QString loginPhone, std::optional<QString> adminUser);
    // Stores the staff session facts of the bound staff user (the server's session object).
    // Stand-in until the account databases land: records the role name only.
    static QCoro::Task<void> setStaffSession(Json session);

    // Opens the current database and loads the repositories.
    static QCoro::Task<void> init();
    static bool isInitialized();
    static void resetForTesting();
};

} // namespace corvela
