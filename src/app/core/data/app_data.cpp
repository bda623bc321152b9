#include "core/data/app_data.h"

namespace corvela {

namespace {
struct State {
    std::optional<QString> cacheOwner;
    std::optional<QString> cacheUser;
    std::optional<QString> staffRoleName;
    bool initialized = false;
};
State &state() {
    static State s;
    return s;
}
} // namespace

const std::optional<QString> &AppData::cacheOwner() { return state().cacheOwner; }
void AppData::setCacheOwner(std::optional<QString> tenant) { state().cacheOwner = std::move(tenant); }

const std::optional<QString> &AppData::cacheUser() { return state().cacheUser; }
const std::optional<QString> &AppData::staffRoleName() { return state().staffRoleName; }

void AppData::setStaffSessionFacts(std::optional<QString> user, std::optional<QString> roleName) {
    state().cacheUser = std::move(user);
    state().staffRoleName = std::move(roleName);
}

QCoro::Task<void> AppData::bindAccount(QString tenant, QString, std::optional<QString> adminUser) {
    state().cacheOwner = std::move(tenant);
    state().cacheUser = std::move(adminUser);
    co_return;
}

QCoro::Task<void> AppData::setStaffSession(Json session) {
    if (!state().cacheUser) co_return;
    state().staffRoleName = json::readOptString(session, "role");
    co_return;
}

QCoro::Task<void> AppData::init() {
    state().initialized = true;
    co_return;
}

bool AppData::isInitialized() { return state().initialized; }

void AppData::resetForTesting() { state() = State{}; }

} // namespace corvela
