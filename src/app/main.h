#pragma once

#include "ui/app_surface.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvela {

// The start-up steps in their order. The defaults are the real steps; tests replace them
// to watch the order.
struct StartupSteps {
    std::function<QCoro::Task<void>()> initPreferences;    // LocalStore::init
    std::function<QCoro::Task<void>()> initAppData;        // AppData::init
    std::function<QCoro::Task<void>()> initAuthState;      // authState.init
    std::function<void()> startSync;                       // OpLogSync::start, not awaited
    std::function<QCoro::Task<void>()> startNotifications; // NotificationCenter::start
    std::function<std::unique_ptr<QWidget>()> makeRoot;    // AppRoot
};

StartupSteps defaultStartupSteps();

// The start-up sequence; no step catches errors, so a failure ends it at that step.
QCoro::Task<void> main_start(AppSurface &surface, StartupSteps steps);

// The entry: binds the toolkit's resources, checks the build settings, and shows either
// the setup-error screen or runs the start-up sequence; when that fails, a screen with
// the failure's message takes the root's place.
QCoro::Task<void> appMain(AppSurface &surface, std::optional<QString> configurationError,
                          StartupSteps steps);
QCoro::Task<void> appMain(AppSurface &surface);

// The end, while the event loop still runs: the sync engine, the notices with their live
// channel and the sign-in timer stop, work under way gets a moment to finish, then every
// queued write is stored and the database is closed on its worker.
QCoro::Task<void> appShutdown();
// Whether the shutdown has begun; a start-up still running then starts nothing more.
bool quitting();
// Test seam: as a new process would start.
void resetQuitForTesting();

} // namespace corvela
