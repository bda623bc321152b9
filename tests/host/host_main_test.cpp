/*
 * Drives hostMain with a fake platform and window that append their calls to one shared log, so a
 * test can compare the exact order of start-up, loop and teardown. The plug-in tests pass a small
 * table through registerNativePlugins to a fake engine, then read the names in the table this
 * build links in. The last tests use the real Qt window with a small library in place of the
 * application. That library's entry leaves what it received as properties on the window, and the
 * tests read them back from there.
 */
#include "engine_project.h"
#include "host_main.h"
#include "native_plugins.h"
#include "qt/qt_host_platform.h"
#include "qt/qt_host_window.h"

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace corvela;
using ::testing::ElementsAre;

namespace {

using Log = std::vector<std::string>;

// Writes into the platform's log by reference, so window and platform events land in one sequence.
// The platform must therefore outlive the window, because the destructor logs too.
class RecordingWindow final : public HostWindow {
public:
    RecordingWindow(Log &log, bool createSucceeds) : log_(log), createSucceeds_(createSucceeds) {}
    ~RecordingWindow() override { log_.push_back("window released"); }
    bool create(const std::u16string &title, LogicalPoint origin, LogicalSize size) override {
        log_.push_back("create " + QString::fromStdU16String(title).toStdString() + " at " +
                       std::to_string(origin.x) + "," + std::to_string(origin.y) + " size " +
                       std::to_string(size.width) + "x" + std::to_string(size.height));
        return createSucceeds_;
    }
    void setQuitOnClose(bool quitOnClose) override { log_.push_back(quitOnClose ? "quit on close" : "stay"); }

private:
    Log &log_;
    bool createSucceeds_;
};

// Scripted platform: createSucceeds is handed on to the window it makes, which is how a test
// selects the failure path. The log and the project stay readable after hostMain returns.
class RecordingPlatform final : public HostPlatform {
public:
    explicit RecordingPlatform(bool createSucceeds = true) : createSucceeds_(createSucceeds) {}
    void setUpConsole() override { log.push_back("console"); }
    void enterComApartment() override { log.push_back("enter COM"); }
    std::vector<std::string> entryArguments() override {
        log.push_back("arguments");
        return {"--first", "two words"};
    }
    std::unique_ptr<HostWindow> makeWindow(const EngineProject &project) override {
        log.push_back("window");
        // Kept as a copy so that the test can inspect the project once the run is over.
        givenProject = project;
        return std::make_unique<RecordingWindow>(log, createSucceeds_);
    }
    void runMessageLoop() override { log.push_back("loop"); }
    void leaveComApartment() override { log.push_back("leave COM"); }

    Log log;
    EngineProject givenProject;

private:
    bool createSucceeds_;
};

// ElementsAre compares the whole list, so an extra, missing or swapped step fails the test. The
// window is expected to be released after the COM apartment has been left.
TEST(HostMain, StartsRunsAndTearsDownInOrder) {
    RecordingPlatform platform;
    EXPECT_EQ(hostMain(platform), 0);
    EXPECT_THAT(platform.log,
                ElementsAre("console", "enter COM", "arguments", "window", "create Corvela at 10,10 size 1280x800",
                            "quit on close", "loop", "leave COM", "window released"));

    const EngineProject &project = platform.givenProject;
    EXPECT_EQ(project.assetsPath, u"data\\assets");
    EXPECT_EQ(project.icuDataPath, u"data\\icudtl.dat");
    EXPECT_EQ(project.applicationLibraryPath, u"data\\app.so");
    EXPECT_EQ(project.entryPoint, "");
    EXPECT_THAT(project.entryArguments, ElementsAre("--first", "two words"));
    EXPECT_THAT(project.engineOptions, ElementsAre(0, 0, 0, 2));
    EXPECT_EQ(project.engineOptionFlag, 0);
}

// The create call is logged before it returns false, so it still appears here. Nothing from "quit
// on close" onwards may follow except the release of the window.
TEST(HostMain, WindowThatCannotBeCreatedGivesOneWithoutLoop) {
    RecordingPlatform platform(false);
    EXPECT_EQ(hostMain(platform), 1);
    EXPECT_THAT(platform.log, ElementsAre("console", "enter COM", "arguments", "window",
                                          "create Corvela at 10,10 size 1280x800", "window released"));
}

struct RecordingRegistrar final : PluginRegistrar {
    std::string name;
    std::string_view pluginName() const override { return name; }
};

// Hands out raw pointers to registrars it owns. They are held through unique_ptr, so a pointer
// given out earlier stays valid when the vector grows.
class RecordingEngine final : public HostEngine {
public:
    PluginRegistrar *registrarFor(std::string_view pluginName) override {
        requests.emplace_back(pluginName);
        registrars.push_back(std::make_unique<RecordingRegistrar>());
        registrars.back()->name = std::string(pluginName);
        return registrars.back().get();
    }
    void reloadSystemFonts() override {}
    void setNextFrameCallback(std::function<void()>) override {}

    std::vector<std::string> requests;
    std::vector<std::unique_ptr<RecordingRegistrar>> registrars;
};

Log registered;
// Each N makes a separate function with its own address. The number in the entry shows which
// function ran and the name shows which registrar it got, so a mix-up would read "1:second"
// instead of "1:first".
template <int N> void recordPlugin(PluginRegistrar *registrar) {
    registered.push_back(std::to_string(N) + ":" + std::string(registrar->pluginName()));
}

TEST(NativePlugins, EachGetsItsOwnRegistrarOnceInTableOrder) {
    // The list is a global shared by the recordPlugin functions, so it is emptied before use.
    registered.clear();
    const NativePlugin table[] = {{"first", recordPlugin<1>}, {"second", recordPlugin<2>}, {"third", recordPlugin<3>}};
    RecordingEngine engine;
    registerNativePlugins(engine, table);
    EXPECT_THAT(engine.requests, ElementsAre("first", "second", "third"));
    EXPECT_THAT(registered, ElementsAre("1:first", "2:second", "3:third"));
}

TEST(NativePlugins, SixInConnectivitySecureStoragePrintingSharingSqliteUrlOrder) {
    std::vector<std::string> names;
    for (const NativePlugin &plugin : nativePlugins()) names.emplace_back(plugin.registrarName);
    EXPECT_THAT(names, ElementsAre("ConnectivityPlugin", "SecureStoragePlugin", "PrintingPlugin", "SharePlugin",
                                   "Sqlite3Plugin", "UrlLauncherPlugin"));
}

// --- the Qt window, with a stand-in application library in a data folder -------------

EngineProject projectWithArguments() {
    // The second argument holds the UTF-8 bytes C9 94 to show that non-ASCII text survives the
    // trip to the library's entry. The space after \x94 also ends the hex escape, which would
    // otherwise take in any hex digits that followed.
    EngineProject project = makeEngineProject(kEngineDataFolder);
    project.entryArguments = {"--shop", "Kw\xC9\x94 Laundry"};
    return project;
}

TEST(QtHostWindow, LoadsTheLibraryByNameAndShowsOnTheFirstFrame) {
    QtHostWindow host(QStringLiteral(CORVELA_FAKE_APP_BASE), projectWithArguments());
    ASSERT_TRUE(host.create(kMainWindowTitle, kMainWindowOrigin, kMainWindowSize));
    QMainWindow *window = host.window();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Corvela"));
    EXPECT_EQ(window->geometry(), QRect(10, 10, 1280, 800));
    EXPECT_EQ(window->minimumSize(), QSize(1000, 640));
    EXPECT_EQ(window->property("entryArguments").toStringList(),
              QStringList({QStringLiteral("--shop"), QString::fromUtf8("Kw\xC9\x94 Laundry")}));
    // An unset property would read as false as well. The argument check above is what proves that
    // the entry ran and set its properties.
    EXPECT_FALSE(window->property("visibleAtEntry").toBool());
    EXPECT_FALSE(window->isVisible());
    EXPECT_THAT(host.engine().registeredPlugins(),
                ElementsAre("ConnectivityPlugin", "SecureStoragePlugin", "PrintingPlugin", "SharePlugin",
                            "Sqlite3Plugin", "UrlLauncherPlugin"));
    // The window becomes visible through the event queue, so it must still be hidden before this
    // call and shown after it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    // No expectation depends on this picture, which is written to the working directory.
    window->grab().save(QStringLiteral("host_window.png"));
}

// The empty folder holds no library to load. The failure is checked first on the window itself,
// then through hostMain, which must turn it into exit code 1. The folder is declared first and so
// is removed after both hosts are gone.
TEST(QtHostWindow, MissingLibraryFailsCreationAndHostMainGivesOne) {
    QTemporaryDir empty;
    QtHostWindow host(empty.path(), projectWithArguments());
    EXPECT_FALSE(host.create(kMainWindowTitle, kMainWindowOrigin, kMainWindowSize));
    EXPECT_EQ(host.window(), nullptr);

    QtHostPlatform platform(empty.path());
    EXPECT_EQ(hostMain(platform), 1);
}

} // namespace
