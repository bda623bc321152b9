#include "main.h"

#include "app_root.h"
#include "core/async/forgotten_tasks.h"
#include "core/config/app_config.h"
#include "core/data/app_data.h"
#include "core/data/local_store.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/http_client.h"
#include "core/sync/op_log_sync.h"
#include "core/sync/sync_quit.h"
#include "desktop/data/desktop_refresh.h"
#include "features/auth/data/auth_state.h"
#include "features/notifications/data/notification_center.h"
#include "ui/configuration_error_app.h"
#include "ui/fonts.h"
#include "ui/reduced_motion.h"
#include "ui/shimmer.h"
#include "phone_widgets/phone_platform.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <chrono>

#include <exception>

namespace corvela {

Q_LOGGING_CATEGORY(lcStartup, "corvela.startup")

namespace {
bool &quitBegun() {
    static bool begun = false;
    return begun;
}

QString failureText(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const AppError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("An unknown error stopped the start-up.");
    }
}
} // namespace

StartupSteps defaultStartupSteps() {
    StartupSteps steps;
    steps.initPreferences = [] { return LocalStore::init(); };
    steps.initAppData = [] {
        ApiClient::setBoundShop([] { return AppData::cacheOwner(); });
        return AppData::init();
    };
    steps.initAuthState = [] { return authState().init(); };
    steps.startSync = [] { OpLogSync::start(); };
    steps.startNotifications = [] { return NotificationCenter::instance().start(&authState()); };
    steps.makeRoot = [] { return std::make_unique<AppRoot>(); };
    return steps;
}

bool quitting() { return quitBegun(); }
void resetQuitForTesting() {
    quitBegun() = false;
    HttpClient::reopenForTesting();
}

// A quit may come while a step runs: the step ends, and nothing after it starts again
// what the shutdown has stopped or builds a root in a window that is going.
QCoro::Task<void> main_start(AppSurface &surface, StartupSteps steps) {
    co_await steps.initPreferences();
    if (quitting()) co_return;
    co_await steps.initAppData();
    if (quitting()) co_return;
    co_await steps.initAuthState();
    if (quitting()) co_return;
    steps.startSync();
    co_await steps.startNotifications();
    if (quitting()) co_return;
    surface.show(steps.makeRoot());
}

QCoro::Task<void> appMain(AppSurface &surface, std::optional<QString> configurationError,
                          StartupSteps steps) {
    registerBundledFonts();
    const bool reducedMotion = platformReducedMotion();
    Shimmer::setReducedMotion(reducedMotion);
    PhonePlatform::instance().setReduceMotion(reducedMotion);
    if (configurationError) {
        surface.show(std::make_unique<ConfigurationErrorApp>(*configurationError));
        co_return;
    }
    std::exception_ptr failure;
    try {
        auto start = main_start(surface, std::move(steps));
        co_await start;
    } catch (...) {
        failure = std::current_exception();
    }
    // A step cut off by the quit (its database closed under it, say) is no failure to show.
    if (!failure || quitting()) co_return;
    // Without this the window would stay empty, on every start, with no word why.
    const QString text = failureText(failure);
    qCCritical(lcStartup).noquote() << "Start-up failed:" << text;
    surface.show(std::make_unique<ConfigurationErrorApp>(ConfigurationErrorApp::kStartupFailedTitle, text));
}

QCoro::Task<void> appMain(AppSurface &surface) {
    return appMain(surface, AppConfig::configurationError(), defaultStartupSteps());
}

namespace {
// Loads under way finish and store what they got; one that takes longer is cut off and
// lost, not wrong: what it would have fetched comes again on the next start.
QCoro::Task<void> settleAndClose() {
    using namespace std::chrono_literals;
    const auto busy = [] { return forgottenTasksRunning() > 0 || DesktopRefresh::instance().busy(); };
    // Measured, not counted in steps: on a busy machine a 20 ms sleep takes much longer.
    QElapsedTimer waited;
    waited.start();
    while (busy() && waited.elapsed() < 3000) {
        auto pausing = QCoro::sleepFor(20ms);
        co_await pausing;
    }
    // The answers still awaited would come after the event loop, leaving their tasks
    // suspended for ever: those requests end now, failed, and so does any sent later.
    // Their tasks take the failure on the next turns; what they still store then goes in
    // before the database closes.
    HttpClient::endAll();
    QElapsedTimer unwinding;
    unwinding.start();
    while ((busy() || HttpClient::answersAwaited() > 0) && unwinding.elapsed() < 1000) {
        auto pausing = QCoro::sleepFor(20ms);
        co_await pausing;
    }
    auto closing = AppData::shutdown();
    co_await closing;
}
} // namespace

QCoro::Task<void> appShutdown() {
    quitBegun() = true;
    OpLogSync::stop(); // also a pause under way ends without a restart
    // What the engine is sending would hold the end up to the HTTP limits; its row goes
    // again under the same key on the next start.
    cancelSyncRequests();
    NotificationCenter::instance().dispose();
    authState().dispose();
    // The drain ends after the operation it is sending; the rest stay queued, to be sent
    // with the same keys on the next start.
    auto closing = OpLogSync::withPaused([] { return settleAndClose(); });
    co_await closing;
}

} // namespace corvela
