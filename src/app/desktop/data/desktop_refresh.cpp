/*
 * Pulls the desktop's data from the server in a fixed order of steps and tracks whether that data
 * is fresh. refreshAll lets one pass run at a time, and runSteps awaits the steps one after
 * another. A failed step is logged and passed over, but a changed session ends the pass. reset
 * raises the session number, and comparing it with the number the pass started under tells a
 * running pass that it is out of date. The changed signal reports each start, end and reset.
 */
#include "desktop/data/desktop_refresh.h"

#include "core/clock.h"
#include "core/data/app_data.h"
#include "core/logger/app_logger.h"
#include "core/sync/op_log_sync.h"
#include "features/branch/data/branch_refresh.h"
#include "features/branch/data/shop_profile_refresh.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/orders/data/remote_orders_service.h"
#include "features/orders/data/server_orders.h"
#include "features/settings/data/appearance_sync.h"
#include "features/staff/data/attendance_refresh.h"


namespace corvela {

namespace {

// Every await may end with another account's database open: the pages fetched for the
// old one must never reach the new one.
QCoro::Task<void> pullOrders(std::function<ApiClient()> newClient) {
    if (!AppData::hasDatabase()) co_return;
    // The generation and the count of local writes are taken before the first request, so they
    // describe the state from before the server was asked.
    const AppData::Generation started = AppData::generation();
    const quint64 changesBefore = AppData::orders().localWrites();
    ServerOrdersRead read;
    read.sentAt = HeardAt::now();
    for (int page = 0; page < DesktopRefresh::kMaxOrderPages; ++page) {
        RemoteOrdersService remote(newClient());
        OrderListOptions options;
        options.page = page;
        auto list = remote.list(options);
        const QList<Order> orders = co_await list;
        // Checked after each page: if the account's database was replaced during the await,
        // everything read so far is discarded.
        if (!AppData::isCurrent(started)) co_return;
        read.orders += orders;
        // A page that is not full is the last one. With pages of twenty, sizes 20, 20 and 7 give
        // 47 orders and a complete read; ten full pages leave complete false, because more orders
        // may follow.
        if (orders.size() < RemoteOrdersService::kPageSize) {
            read.complete = true;
            break;
        }
    }
    auto take = takeServerOrders(std::move(read), started, changesBefore, std::move(newClient));
    co_await take;
}

// Runs one step; its error is dropped so that the next step runs.
QCoro::Task<void> step(const char *name, QCoro::Task<void> work) {
    // A QCoro coroutine starts when it is called and keeps its exception until it is awaited, so
    // an error raised before this point also surfaces here.
    try {
        co_await work;
    } catch (const std::exception &e) {
        AppLogger::instance().d(QStringLiteral("Refresh step %1 failed: %2").arg(QLatin1String(name), QString::fromUtf8(e.what())));
    } catch (...) {
        AppLogger::instance().d(QStringLiteral("Refresh step %1 failed").arg(QLatin1String(name)));
    }
}

QCoro::Task<void> profileStep(ApiClient client) {
    auto run = ShopProfileRefresh(RemoteShopService(std::move(client))).refresh();
    co_await run;
}

QCoro::Task<void> branchesStep(ApiClient client) {
    auto run = BranchRefresh(RemoteBranchesService(std::move(client))).refresh();
    co_await run;
}

QCoro::Task<void> attendanceStep(ApiClient client) {
    auto run = AttendanceRefresh(std::move(client)).refresh();
    co_await run;
}

} // namespace

DesktopRefresh &DesktopRefresh::instance() {
    // Never deleted, so the instance stays valid for anything that runs during shutdown.
    static DesktopRefresh *refresh = new DesktopRefresh();
    return *refresh;
}

ApiClient DesktopRefresh::newClient() const { return clientFactory_ ? clientFactory_() : ApiClient(); }

QCoro::Task<void> DesktopRefresh::refreshOrders() {
    // Asks newClient anew for each client, so a factory set in the meantime applies from the next
    // page on. Capturing this is sound because the instance is never destroyed.
    std::function<ApiClient()> factory = [this] { return newClient(); };
    return pullOrders(std::move(factory));
}

QCoro::Task<void> DesktopRefresh::runSteps() {
    // A pass whose session was signed out leaves the rest to the next session's pass.
    auto orders = step("orders", refreshOrders());
    co_await orders;
    if (passSession_ != session_) co_return;
    auto profile = step("shop profile", profileStep(newClient()));
    co_await profile;
    if (passSession_ != session_) co_return;
    auto branches = step("branches", branchesStep(newClient()));
    co_await branches;
    if (passSession_ != session_) co_return;
    auto attendance = step("staff and attendance", attendanceStep(newClient()));
    co_await attendance;
    if (passSession_ != session_) co_return;
    auto colours = step("colours", AppearanceSync::instance().refresh());
    co_await colours;
    if (passSession_ != session_) co_return;
    // Reached only if the session stayed the same through all five steps, whether or not they
    // succeeded.
    OpLogSync::requestDrain();
}

QCoro::Task<void> DesktopRefresh::refreshAll() {
    if (busy_) {
        // The new session's pass is not lost to one of the old session still running.
        if (passSession_ != session_) passAgain_ = true;
        co_return;
    }
    // Nothing is awaited between the test of busy_ and this line, so two calls on the same thread
    // cannot both start a pass.
    busy_ = true;
    emit changed();
    do {
        // Example: a pass runs for session 0, reset makes it 1, and refreshAll then sets
        // passAgain_. The old pass stops at its next check, leaves the freshness alone, and the
        // loop runs once more for session 1.
        passSession_ = session_;
        passAgain_ = false;
        try {
            auto steps = runSteps();
            co_await steps;
        } catch (...) {
            // The steps drop their own errors, so what arrives here comes from outside them, such
            // as a client factory that throws in runSteps. busy_ must be cleared before the error
            // goes on, or later calls would return at once.
            busy_ = false;
            if (passSession_ == session_) stale_ = false;
            emit changed();
            throw;
        }
        // Only a pass of this session makes its data fresh.
        if (passSession_ == session_) {
            lastRefreshedAt_ = Clock::now().toLocalTime();
            stale_ = false;
        }
    } while (passAgain_);
    busy_ = false;
    emit changed();
}

void DesktopRefresh::reset() {
    // busy_ is left alone: a running pass still owns it and clears it when it has stopped.
    ++session_;
    stale_ = true;
    lastRefreshedAt_.reset();
    emit changed();
}

void DesktopRefresh::setClientFactory(std::function<ApiClient()> factory) { clientFactory_ = std::move(factory); }

void DesktopRefresh::resetForTesting() {
    busy_ = false;
    passAgain_ = false;
    // The session number is not wound back, only matched. Call this with no pass running, since
    // clearing busy_ would let a second one start beside it.
    passSession_ = session_;
    stale_ = true;
    lastRefreshedAt_.reset();
    clientFactory_ = nullptr;
}

} // namespace corvela
