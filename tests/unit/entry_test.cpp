#include "app_root.h"
#include "core/config/app_config.h"
#include "core/data/app_data.h"
#include "core/data/local_store.h"
#include "core/db/app_database.h"
#include "main.h"
#include "core/async/fire_and_forget.h"
#include "core/async/forgotten_tasks.h"
#include "core/errors.h"
#include "core/sync/op_log_sync.h"
#include "orderly_quit.h"
#include "ui/configuration_error_app.h"

#include "run_task.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <functional>
#include <vector>

using namespace corvela;
using corvela::test::runTask;

namespace {

// Owns the roots it is given and keeps them all, so a test can count them and still inspect the
// widgets after appMain() has ended.
class RecordingSurface : public AppSurface {
public:
    void show(std::unique_ptr<QWidget> root) override { roots.push_back(std::move(root)); }
    std::vector<std::unique_ptr<QWidget>> roots;
};

// Takes the name by value, so the coroutine holds its own copy. A null log gives a step that does
// nothing.
QCoro::Task<void> record(QStringList *log, QString step) {
    if (log) log->append(step);
    co_return;
}

// The lambdas hold only the pointer, so the log must outlive both the steps and the tasks they
// return.
StartupSteps recordingSteps(QStringList *log) {
    StartupSteps steps;
    steps.initPreferences = [log] { return record(log, QStringLiteral("preferences")); };
    steps.initAppData = [log] { return record(log, QStringLiteral("database")); };
    steps.initAuthState = [log] { return record(log, QStringLiteral("sign-in")); };
    steps.startSync = [log] { log->append(QStringLiteral("sync")); };
    steps.startNotifications = [log] { return record(log, QStringLiteral("notifications")); };
    steps.makeRoot = [log] {
        log->append(QStringLiteral("root"));
        return std::make_unique<QWidget>();
    };
    return steps;
}

TEST(Entry, BadSettingShowsSetupScreenAndStartsNothing) {
    RecordingSurface surface;
    QStringList log;
    // The http address is refused, so appMain() gets an error and has to stop before its first
    // step.
    const auto error = AppConfig::configurationErrorFor(QStringLiteral("http://shop"), QStringLiteral("a@b.c"));
    runTask(appMain(surface, error, recordingSteps(&log)));
    EXPECT_TRUE(log.isEmpty());
    ASSERT_EQ(surface.roots.size(), 1u);
    auto *screen = qobject_cast<ConfigurationErrorApp *>(surface.roots[0].get());
    ASSERT_NE(screen, nullptr);
    const auto labels = screen->findChildren<QLabel *>();
    QStringList texts;
    for (auto *l : labels) texts << l->text();
    // Compares the whole list, title first, so an extra label on the screen fails the test as
    // well.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("App setup required"), AppConfig::kServerMessage}));
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("title"))->font().pointSizeF(), 24);
}

TEST(Entry, StartUpRunsItsStepsInOrder) {
    RecordingSurface surface;
    QStringList log;
    runTask(appMain(surface, std::nullopt, recordingSteps(&log)));
    EXPECT_EQ(log, (QStringList{QStringLiteral("preferences"), QStringLiteral("database"),
                                QStringLiteral("sign-in"), QStringLiteral("sync"),
                                QStringLiteral("notifications"), QStringLiteral("root")}));
    EXPECT_EQ(surface.roots.size(), 1u);
}

QStringList labelTexts(QWidget *screen) {
    QStringList texts;
    for (auto *l : screen->findChildren<QLabel *>()) texts << l->text();
    return texts;
}

// A failing step ends the start-up there, and its message is shown instead of an empty
// window (whatever the kind of error).
TEST(Entry, AFailingStepEndsStartUpThereAndShowsItsMessage) {
    struct Case {
        const char *step;
        std::function<void(StartupSteps &)> breakIt;
        // The broken step is missing from this list, because its replacement throws without
        // writing to the log.
        QStringList ran;
        QString message;
    };
    const std::vector<Case> cases{
        {"database",
         [](StartupSteps &s) {
             s.initAppData = []() -> QCoro::Task<void> {
                 throw std::runtime_error("disk full");
                 // Never reached, but it makes the lambda a coroutine. Without it the exception
                 // would leave the call itself, instead of being stored in the task and thrown
                 // again where the task is awaited.
                 co_return;
             };
         },
         {QStringLiteral("preferences")}, QStringLiteral("disk full")},
        {"sign-in",
         [](StartupSteps &s) {
             s.initAuthState = []() -> QCoro::Task<void> {
                 throw StateError(QStringLiteral("The token store is locked."));
                 co_return;
             };
         },
         {QStringLiteral("preferences"), QStringLiteral("database")}, QStringLiteral("The token store is locked.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        RecordingSurface surface;
        QStringList log;
        StartupSteps steps = recordingSteps(&log);
        c.breakIt(steps);
        runTask(appMain(surface, std::nullopt, steps));
        EXPECT_EQ(log, c.ran);
        ASSERT_EQ(surface.roots.size(), 1u);
        auto *screen = qobject_cast<ConfigurationErrorApp *>(surface.roots[0].get());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(labelTexts(screen), (QStringList{ConfigurationErrorApp::kStartupFailedTitle, c.message}));
    }
}

TEST(Entry, DefaultStepsOpenPreferencesBeforeTheDatabase) {
    // Both facades are reset before the run so that isReady() and isInitialized() say something
    // about this start-up, and after it so that nothing stays open for the next test.
    test::resetFolders();
    LocalStore::resetForTesting();
    AppData::resetForTesting();
    RecordingSurface surface;
    runTask(appMain(surface, std::nullopt, defaultStartupSteps()));
    EXPECT_TRUE(LocalStore::isReady());
    EXPECT_TRUE(AppData::isInitialized());
    ASSERT_EQ(surface.roots.size(), 1u);
    EXPECT_NE(qobject_cast<AppRoot *>(surface.roots[0].get()), nullptr);
    LocalStore::resetForTesting();
    AppData::resetForTesting();
}

// The real preferences and database steps, with stand-ins for the later ones that note
// what they find when their turn comes.
TEST(Entry, DefaultStepsKeepTheirOrderWithTheRealFacade) {
    test::resetFolders();
    LocalStore::resetForTesting();
    AppData::resetForTesting();
    QStringList seen;
    bool notificationsStarted = false;
    StartupSteps steps = defaultStartupSteps();
    // The capture copies the real step before the assignment replaces it. Calling
    // steps.initAppData from inside the wrapper instead would call the wrapper again without end.
    steps.initAppData = [&seen, real = steps.initAppData] {
        seen << (LocalStore::isReady() ? QStringLiteral("preferences ready") : QStringLiteral("no preferences"));
        return real();
    };
    steps.initAuthState = [&seen] {
        // hasDatabase() comes first, so db() is reached only when there is a database to ask.
        const bool open = AppData::hasDatabase() && AppData::initialised() && !AppData::db().isClosed();
        return record(&seen, open ? QStringLiteral("database open") : QStringLiteral("no database"));
    };
    steps.startNotifications = [&notificationsStarted] {
        notificationsStarted = true;
        return record(nullptr, {});
    };
    steps.makeRoot = [&seen, &notificationsStarted, real = steps.makeRoot] {
        seen << (notificationsStarted ? QStringLiteral("notifications started") : QStringLiteral("no notifications"));
        return real();
    };
    RecordingSurface surface;
    runTask(appMain(surface, std::nullopt, steps));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("preferences ready"), QStringLiteral("database open"),
                                 QStringLiteral("notifications started")}));
    ASSERT_EQ(surface.roots.size(), 1u);
    EXPECT_NE(qobject_cast<AppRoot *>(surface.roots[0].get()), nullptr);
    EXPECT_EQ(AppData::databaseName(), QStringLiteral("pelmo"));
    LocalStore::resetForTesting();
    AppData::resetForTesting();
}

// Runs until *released, then fails when told to (as a step whose database closed under it).
QCoro::Task<void> heldStep(QStringList *log, QString step, const bool *released, bool fails) {
    // Logged before the wait, so a held step counts as started. The flag comes as a pointer
    // because the test changes it while the coroutine is waiting.
    log->append(step);
    while (!*released) co_await QCoro::sleepFor(std::chrono::milliseconds(2));
    if (fails) throw StateError(QStringLiteral("The application is closing."));
}

// Whatever the quit stopped stays stopped for the next test, as in a new process.
void forgetTheQuit() {
    resetQuitForTesting();
    OpLogSync::resetForTesting();
    AppData::resetForTesting();
}

// The window is closed while a start-up step runs: that step ends, nothing after it runs
// (no sync engine, no notices, no root in the window going away), and a step that fails
// because of the quit shows no error screen.
TEST(Entry, AQuitDuringStartUpStartsNothingAfterTheStepUnderWay) {
    struct Case {
        const char *step;
        bool fails;
        QStringList ran;
    };
    const QString prefs = QStringLiteral("preferences");
    const QString db = QStringLiteral("database");
    const QString signIn = QStringLiteral("sign-in");
    const QString sync = QStringLiteral("sync");
    const QString notices = QStringLiteral("notifications");
    const std::vector<Case> cases{
        {"preferences", false, {prefs}},
        {"database", true, {prefs, db}},
        {"sign-in", false, {prefs, db, signIn}},
        {"sign-in", true, {prefs, db, signIn}},
        {"notifications", false, {prefs, db, signIn, sync, notices}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.step) + (c.fails ? " failing" : ""));
        RecordingSurface surface;
        QStringList log;
        bool released = false;
        StartupSteps steps = recordingSteps(&log);
        // The last name in ran picks the step to hold. The lambda refers to variables of this loop
        // turn, which is sound because the start-up task is run to its end before the turn is
        // over.
        const auto held = [&log, &released, &c] { return heldStep(&log, c.ran.last(), &released, c.fails); };
        if (c.ran.last() == prefs) steps.initPreferences = held;
        if (c.ran.last() == db) steps.initAppData = held;
        if (c.ran.last() == signIn) steps.initAuthState = held;
        if (c.ran.last() == notices) steps.startNotifications = held;
        // The order of these calls is the point of the test. A QCoro task starts at once, so
        // appMain() runs up to the held step here; the shutdown then completes while that step
        // waits, and only afterwards is it let go. Released any earlier, the start-up could move
        // on before the quit.
        auto starting = appMain(surface, std::nullopt, steps);
        runTask(appShutdown());
        released = true;
        runTask(std::move(starting));
        EXPECT_EQ(log, c.ran);
        EXPECT_TRUE(surface.roots.empty()) << "a root or an error screen was shown after the quit";
        forgetTheQuit();
    }
}

QCoro::Task<void> loadUntil(const bool *done) {
    while (!*done) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
}

// The shutdown gives loads under way three seconds, measured: on a loaded machine each of
// its short sleeps lasts far longer than asked.
TEST(Entry, TheShutdownWaitsForLoadsThreeSecondsHoweverSlowTheLoop) {
    bool loaded = false;
    fireAndForget(loadUntil(&loaded), QStringLiteral("a load that takes too long"));
    QTimer slowLoop;
    // A timer of 0 ms fires on every turn of the event loop, and each time the thread is blocked
    // for 200 ms, so a sleep of 20 ms lasts about ten times as long.
    QObject::connect(&slowLoop, &QTimer::timeout, [] { QThread::msleep(200); });
    slowLoop.start(0);
    QElapsedTimer took;
    took.start();
    runTask(appShutdown());
    const qint64 ms = took.elapsed();
    slowLoop.stop();
    // The load is let go after the measurement and then waited for, since its coroutine reads this
    // local variable and must not outlive it.
    loaded = true;
    EXPECT_TRUE(test::waitUntil([] { return forgottenTasksRunning() == 0; }));
    forgetTheQuit();
    EXPECT_GE(ms, 3000);
    // Counted in 20 ms steps it would take 150 turns of 200 ms: 30 s.
    EXPECT_LT(ms, 15000);
}

extern "C" void ignoreSignal(int) {}

// Once the shutdown is done, whatever still runs (exit handlers) ends on SIGTERM as before.
TEST(OrderlyQuitTest, TheTerminationHandlersFromBeforeAreBackOnceTheShutdownIsDone) {
    // A handler of the test's own can be recognised later by its address. The ones found in place
    // are kept in savedTerm and savedInt and put back at the end, for the tests that follow.
    struct sigaction own = {};
    own.sa_handler = ignoreSignal;
    sigemptyset(&own.sa_mask);
    struct sigaction savedTerm = {};
    struct sigaction savedInt = {};
    ::sigaction(SIGTERM, &own, &savedTerm);
    ::sigaction(SIGINT, &own, &savedInt);
    // With a null new action, sigaction changes nothing and only reports the handler in force.
    const auto handler = [](int signal) {
        struct sigaction now = {};
        ::sigaction(signal, nullptr, &now);
        return now.sa_handler;
    };

    int shutdowns = 0;
    OrderlyQuit quit([&shutdowns] {
        ++shutdowns;
        return QCoro::sleepFor(std::chrono::milliseconds(1));
    });
    quit.catchTerminationSignals();
    EXPECT_NE(handler(SIGTERM), &ignoreSignal);
    EXPECT_NE(handler(SIGINT), &ignoreSignal);
    QEvent quitEvent(QEvent::Quit);
    // The Quit event starts the shutdown, which takes at least a millisecond, so its end has to be
    // waited for. The handlers are checked after finished() because they are due back once the
    // shutdown task is done, not when the event arrives.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &quitEvent);
    ASSERT_TRUE(test::waitUntil([&] { return quit.finished(); }));
    EXPECT_EQ(shutdowns, 1);
    EXPECT_EQ(handler(SIGTERM), &ignoreSignal);
    EXPECT_EQ(handler(SIGINT), &ignoreSignal);
    ::sigaction(SIGTERM, &savedTerm, nullptr);
    ::sigaction(SIGINT, &savedInt, nullptr);
}

TEST(AppRoot, ChoosesTheRootByWidthAndRebuildsOnSwitch) {
#ifdef _WIN32
    // On Windows a width of 400 still gives the desktop root, so the switch to the phone root is
    // tested on other platforms only.
    EXPECT_EQ(AppRoot::chooseRoot(400), QStringLiteral("desktop"));
#else
    EXPECT_EQ(AppRoot::chooseRoot(400), QStringLiteral("phone"));
    EXPECT_EQ(AppRoot::chooseRoot(1280), QStringLiteral("desktop"));
    AppRoot root;
    root.resize(1280, 800);
    root.show();
    EXPECT_EQ(root.currentKey(), QStringLiteral("desktop"));
    QWidget *desktop = root.currentRoot();
    root.resize(400, 800);
    EXPECT_EQ(root.currentKey(), QStringLiteral("phone"));
    // The old pointer is only compared and not followed, as the widget behind it may be gone once
    // the root has been rebuilt.
    EXPECT_NE(root.currentRoot(), desktop);
#endif
}

} // namespace
