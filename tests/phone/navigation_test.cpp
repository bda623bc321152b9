// The route table, the sign-in redirect, the extras, the stack and the navigation log.

#include "phone_fixture.h"
#include "phone_server_fixture.h"

#include "features/customers/views/customer_profile_view.h"
#include "features/home/views/bottom_nav_bar.h"
#include "features/home/views/navigation_cubit.h"
#include "features/orders/views/all_orders_view.h"
#include "features/branch/views/branch_management_view.h"
#include "features/orders/views/new_order_review_save.h"
#include "features/staff/views/attendance_history_view.h"
#include "features/staff/views/staff_management_view.h"
#include "phone_widgets/phone_button.h"

#include "core/navigations/route_table.h"
#include "features/auth/views/signup_business_view.h"
#include "phone_widgets/placeholder_screen.h"
#include "phone_widgets/router_error_page.h"
#include "phone_widgets/sub_app_bar.h"

#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <QSet>
#include <QVBoxLayout>

using namespace corvela;
using namespace corvela::test;

namespace {

// Screens read the signed-in shop's data as they are built, as they do in the app.
class RouteTableTest : public PhoneServerTest {};

// A path that appears twice shrinks the set but not the table, so the two sizes together prove
// both the count and that no path repeats. Building from the bare path also proves that each route
// copes with a missing extra.
TEST_F(RouteTableTest, HasTheThirtyThreeRoutesOnceEachAndEveryOneBuildsWithoutAnExtra) {
    signIn();
    QSet<QString> paths;
    for (const RouteSpec &route : routeTable()) paths.insert(route.path);
    EXPECT_EQ(routeTable().size(), 33u);
    EXPECT_EQ(paths.size(), 33);
    for (const RouteSpec &route : routeTable()) {
        PhoneRouterConfig config = appRouter();
        // Two outcomes must be told apart here: an empty optional means that no route matched the
        // path, while a value with failure set means that a route matched but its page could not
        // be built.
        const std::optional<PageBuild> build = config.buildPage(RouteRequest::to(route.path));
        ASSERT_TRUE(build.has_value()) << route.path.toStdString();
        EXPECT_FALSE(build->failure) << route.path.toStdString();
        ASSERT_NE(build->page, nullptr);
        // The page never enters a navigator in this test, so the test destroys it itself.
        delete build->page;
        // A screen's own fetch ends before the next is built.
        waitUntil([] { return forgottenTasksRunning() == 0; });
    }
    // An unmatched path yields no build at all, not a build marked as failed.
    EXPECT_FALSE(appRouter().buildPage(RouteRequest::to(QStringLiteral("/nowhere"))).has_value());
}

// redirectFor() works from the location and the signed-in flag alone, so the rule can be tabulated
// without opening the app. The query and the fragment are dropped before comparing, and the whole
// path has to match, not its beginning.
TEST(RouteTable, TheSignInRuleComparesPathsOnly) {
    struct Case {
        const char *location;
        bool loggedIn;
        // Empty means that the location is left as it is.
        std::optional<QString> target;
    };
    // "/login?x=1" compares as "/login", so signed in it goes to "/home" and signed out it stays.
    // "/loginx" merely starts like a sign-in route, so signed out it is sent to "/login".
    // "/nowhere" has no redirect when signed in, which leaves an unknown path to reach the error
    // page.
    const Case cases[] = {
        {"/orderDetails", false, QStringLiteral("/login")},
        {"/home", false, QStringLiteral("/login")},
        {"/signup", true, QStringLiteral("/home")},
        {"/signupTeam", false, std::nullopt},
        {"/signupDone", true, QStringLiteral("/home")},
        {"/login?x=1", true, QStringLiteral("/home")},
        {"/login?x=1", false, std::nullopt},
        {"/login#top", true, QStringLiteral("/home")},
        {"/loginx", false, QStringLiteral("/login")},
        {"/settings", true, std::nullopt},
        {"/nowhere", true, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(redirectFor(QString::fromLatin1(c.location), c.loggedIn), c.target) << c.location << c.loggedIn;
    EXPECT_TRUE(isSignInRoute(QStringLiteral("/login?x=1")));
}

// The screens behind the routes read the shop's data as they are built.
class NavigationTest : public PhoneTest {};

// The stack is moved by go() and by changes of the signed-in state. In both cases the redirect
// rule has the last word on where the user lands.
TEST_F(NavigationTest, RedirectsFollowTheSignInStateAlone) {
    openApp();
    EXPECT_EQ(path(), QStringLiteral("/login"));
    nav()->go(RouteRequests::orderDetails(std::nullopt));
    EXPECT_EQ(path(), QStringLiteral("/login")) << "signed out, a signed-in route lands on the sign-in page";
    nav()->go(RouteRequests::signupTeam());
    EXPECT_EQ(path(), QStringLiteral("/signupTeam")) << "a sign-up step opens signed out";

    // There is no go() between this line and the check: the change of state alone makes the router
    // judge the open location again, and "/signupTeam" is not allowed once signed in.
    authState().setLoggedIn(true, true);
    EXPECT_EQ(path(), QStringLiteral("/home")) << "signing in moves the open sign-in page home";
    nav()->go(RouteRequests::signup());
    EXPECT_EQ(path(), QStringLiteral("/home"));
    nav()->go(RouteRequest::to(QStringLiteral("/login?x=1")));
    EXPECT_EQ(path(), QStringLiteral("/home"));

    nav()->go(RouteRequests::settings());
    settle();
    EXPECT_EQ(path(), QStringLiteral("/settings"));
    authState().setLoggedIn(false);
    // The whole stack is compared, not just the top, so a "/settings" page left beneath the
    // sign-in page would fail here.
    EXPECT_EQ(nav()->stackPaths(), QStringList{QStringLiteral("/login")}) << "no screen navigated itself";
}

TEST_F(NavigationTest, AnUnknownPathShowsTheErrorPageAndTooManyRedirectsEndThere) {
    openApp();
    authState().setLoggedIn(true, true);
    // The query is there for the log check below: a label made from the full location would carry
    // the word "token" into the log.
    nav()->go(RouteRequest::to(QStringLiteral("/nowhere?token=abc")));
    auto *error = qobject_cast<RouterErrorPage *>(nav()->currentPage());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->reason(), QStringLiteral("Page not found"));
    EXPECT_FALSE(log.all().contains(QStringLiteral("token"))) << "a route is labelled by its path";

    // A rule that never settles stops after the limit.
    PhoneRouterConfig looping = appRouter();
    looping.logger = &log.logger;
    looping.refreshSource = nullptr;
    int calls = 0;
    // The rule never answers with an empty optional: "/a" leads to "/b" and anything else leads to
    // "/a", so no location is ever accepted.
    looping.redirect = [&calls](const QString &location) -> std::optional<QString> {
        ++calls;
        return location == QStringLiteral("/a") ? QStringLiteral("/b") : QStringLiteral("/a");
    };
    // The navigator resolves its starting location while it is constructed, so the error page is
    // already current without a go().
    PhoneNavigator navigator(looping);
    auto *tooMany = qobject_cast<RouterErrorPage *>(navigator.currentPage());
    ASSERT_NE(tooMany, nullptr);
    EXPECT_EQ(tooMany->reason(), QStringLiteral("Too many redirects"));
    // The rule is asked once for each redirect that is followed and once more for the one that
    // breaks the limit. With a limit of 5 that would make 6 calls.
    EXPECT_EQ(calls, kRedirectLimit + 1);
}

// Each route decides for itself what a missing or partial extra means: another screen, a default
// value or an empty record. The casts check the page's class and give null for any other page, the
// error page included.
TEST_F(NavigationTest, RoutesReadTheirExtrasAsTheTableSays) {
    openApp();
    authState().setLoggedIn(true, true);

    // Without a branch the details route shows the branch list.
    nav()->go(RouteRequests::branchDetail(std::nullopt));
    EXPECT_NE(qobject_cast<BranchManagementView *>(nav()->currentPage()), nullptr);

    nav()->go(RouteRequests::staffProfile(std::nullopt));
    EXPECT_NE(qobject_cast<StaffManagementView *>(nav()->currentPage()), nullptr) << "no member: the staff list";

    // One shift is passed so that a list that arrived (1) can be told from a list that was left
    // out (0).
    AttendanceLog shift;
    shift.id = QStringLiteral("AT-1");
    const QList<AttendanceLog> logs{shift};
    struct History {
        const char *name;
        RouteRequest request;
        QString title;
        bool live;
        // A value of -1 marks a row whose number of shifts is not checked.
        qsizetype shifts;
    };
    // The "live" entry counts only as a real bool: the text "true" is read as false, yet the page
    // still opens and keeps the title and the one shift. A missing title becomes "Attendance
    // History", and without a map the page opens with that title, not live and with no shifts.
    const History histories[] = {
        {"live true, no title",
         RouteRequests::staffAttendanceHistory(RouteMap().set(QStringLiteral("logs"), logs).set(QStringLiteral("live"), true)),
         QStringLiteral("Attendance History"), true, -1},
        {"live as text",
         RouteRequests::staffAttendanceHistory(RouteMap()
                                                   .set(QStringLiteral("logs"), logs)
                                                   .set(QStringLiteral("live"), QStringLiteral("true"))
                                                   .set(QStringLiteral("title"), QStringLiteral("Ama's shifts"))),
         QStringLiteral("Ama's shifts"), false, 1},
        {"no map", RouteRequests::staffAttendanceHistory(), QStringLiteral("Attendance History"), false, 0},
    };
    for (const History &h : histories) {
        nav()->go(h.request);
        auto *history = qobject_cast<AttendanceHistoryView *>(nav()->currentPage());
        ASSERT_NE(history, nullptr) << h.name;
        EXPECT_EQ(history->title(), h.title) << h.name;
        EXPECT_EQ(history->live(), h.live) << h.name;
        // A live history reads the device's shifts rather than the ones passed.
        if (h.shifts >= 0) {
            EXPECT_EQ(history->shifts().size(), h.shifts) << h.name;
        }
    }

    nav()->go(RouteRequests::allOrders(OrderStatus::Ready));
    auto *allOrders = qobject_cast<AllOrdersView *>(nav()->currentPage());
    ASSERT_NE(allOrders, nullptr);
    EXPECT_EQ(allOrders->selectedStatus(), OrderStatus::Ready);

    // A missing customer is replaced by a placeholder instead of failing the build. Its identifier
    // and phone stay empty, so it cannot be taken for a real record.
    nav()->go(RouteRequests::customerProfile(std::nullopt));
    auto *profile = qobject_cast<CustomerProfileView *>(nav()->currentPage());
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->customer().name, QStringLiteral("Unknown"));
    EXPECT_TRUE(profile->customer().id.isEmpty() && profile->customer().phone.isEmpty());
    nav()->go(RouteRequests::newOrderReview());
    auto *review = qobject_cast<NewOrderReviewSave *>(nav()->currentPage());
    ASSERT_NE(review, nullptr) << "no map: no customer and no lines";
    EXPECT_FALSE(review->saveButton()->isEnabled());

    // Signing out has to come first: while signed in, the redirect rule would answer a sign-up
    // route with "/home" and the cast below would give null.
    authState().setLoggedIn(false);
    nav()->go(RouteRequests::signupBusiness());
    auto *business = qobject_cast<auth::SignupBusinessView *>(nav()->currentPage());
    ASSERT_NE(business, nullptr);
    EXPECT_EQ(business->received().profile, ShopProfile()) << "a fresh, empty sign-up record";
    EXPECT_TRUE(business->received().password.isEmpty());
    EXPECT_TRUE(business->received().team.isEmpty());
    // teamPins is a pointer and is dereferenced here, so even a record made without any data must
    // hold a map.
    EXPECT_TRUE(business->received().teamPins->isEmpty());
}

// A wrong type is treated differently from a missing extra: the navigator still moves, but shows
// the error page and logs which path failed.
TEST_F(NavigationTest, AnExtraOfAnotherTypeShowsTheErrorPageAndLogsThePathNeverACrashOrADefault) {
    openApp();
    authState().setLoggedIn(true, true);
    Customer customer;
    customer.name = QStringLiteral("Ama");
    // The mistakes sit at different depths: an extra of the wrong class, text where a map is
    // expected, and a map whose entry has the wrong type. The sign-up row must stay last, because
    // it signs the user out, and a signed-in route after it would be redirected to "/login"
    // instead of failing to build.
    const RouteRequest wrong[] = {
        RouteRequest::withUncheckedExtra(paths::kOrderDetails, customer),
        RouteRequest::withUncheckedExtra(paths::kStaffAttendanceHistory, QStringLiteral("logs")),
        RouteRequest::withUncheckedExtra(paths::kStaffAttendanceHistory,
                                         RouteMap().set(QStringLiteral("logs"), QStringLiteral("none"))),
        RouteRequest::withUncheckedExtra(paths::kNewOrderReview, RouteMap().set(QStringLiteral("items"), 3)),
        RouteRequest::withUncheckedExtra(paths::kSignupTeam, customer),
    };
    for (const RouteRequest &request : wrong) {
        // The sign-up steps are open only while signed out.
        if (isSignInRoute(request.location())) authState().setLoggedIn(false);
        // Two rows share the attendance path, so without clearing, the line logged for the first
        // would satisfy the check for the second.
        log.blocks.clear();
        nav()->go(request);
        auto *error = qobject_cast<RouterErrorPage *>(nav()->currentPage());
        ASSERT_NE(error, nullptr) << request.location().toStdString();
        EXPECT_TRUE(log.all().contains(QStringLiteral("Page build failed for ") + locationPath(request.location())))
            << log.all().toStdString();
    }
}

// Pages that are covered stay alive and keep their state. A page pushed with push() hands its
// result to the caller when it is popped, while go() drops the pages and leaves the waiting caller
// with an empty result.
TEST_F(NavigationTest, PushPopWithAResultAndGoKeepCoveredPagesAlive) {
    openApp();
    authState().setLoggedIn(true, true);
    settle();
    ASSERT_EQ(path(), QStringLiteral("/home"));
    // Something typed on the covered page.
    auto *field = new QLineEdit(nav()->currentPage());
    // The name lets the field be looked up again through the page after the others have been
    // popped.
    field->setObjectName(QStringLiteral("typed"));
    nav()->currentPage()->layout()->addWidget(field);
    field->show();
    typeText(field, QStringLiteral("half-typed note"));

    // The task is kept unfinished while other pages come and go, and is only run to its end after
    // the page has been popped.
    auto pushed = nav()->push(RouteRequests::settings());
    settle();
    EXPECT_EQ(nav()->stackPaths(), (QStringList{QStringLiteral("/home"), QStringLiteral("/settings")}));
    EXPECT_FALSE(field->isVisible()) << "covered";
    nav()->open(RouteRequests::appearance());
    settle();
    // The stack is now home, settings, appearance. This pop takes appearance away, so the next
    // one, carrying "saved", is the one that answers the push of settings.
    EXPECT_TRUE(nav()->pop());
    settle();
    EXPECT_TRUE(nav()->pop(QStringLiteral("saved")));
    const std::any result = runTask(std::move(pushed));
    // The pointer form of any_cast gives null for another type instead of throwing, so a wrong
    // result type stops the test here, before the cast by value.
    ASSERT_NE(std::any_cast<QString>(&result), nullptr);
    EXPECT_EQ(std::any_cast<QString>(result), QStringLiteral("saved"));
    settle();
    // Finding the same pointer proves that the page was kept. A page built again could show the
    // same route but would not contain this field.
    EXPECT_EQ(nav()->currentPage()->findChild<QLineEdit *>(QStringLiteral("typed")), field);
    EXPECT_EQ(field->text(), QStringLiteral("half-typed note"));
    EXPECT_TRUE(field->isVisible());

    // Going replaces the stack; a pushed page removed that way answers nothing.
    auto second = nav()->push(RouteRequests::analytics());
    settle();
    nav()->go(RouteRequests::settings());
    // The task must still finish when its page is removed by go(), otherwise a caller waiting on
    // it would never continue. An empty std::any is how it learns that there was no answer.
    EXPECT_FALSE(runTask(std::move(second)).has_value());
    EXPECT_EQ(nav()->stackPaths(), QStringList{QStringLiteral("/settings")});

    // The back button of an inner screen pops it.
    nav()->open(RouteRequests::settingsAbout());
    settle();
    auto *bar = nav()->currentPage()->findChild<SubAppBar *>();
    ASSERT_NE(bar, nullptr);
    click(reinterpret_cast<QWidget *>(bar->backButton()));
    settle();
    EXPECT_EQ(path(), QStringLiteral("/settings"));
}

// The complete list is compared, so a missing line, an extra line and a changed order all fail.
TEST_F(NavigationTest, TheLogNamesEveryStepByPathAsWritten) {
    openApp();
    authState().setLoggedIn(true, true);
    settle();
    nav()->open(RouteRequests::settings());
    settle();
    nav()->open(RouteRequests::settingsAbout());
    settle();
    nav()->pop();
    settle();
    nav()->open(RouteRequests::appearance());
    // At this point the stack is home, settings, appearance. The log shows how go() takes it down:
    // appearance and settings are removed from the top, then the bottom page, home, is replaced by
    // analytics.
    nav()->go(RouteRequests::analytics());
    // Analytics is the only page left. Popping it is logged as going back to none, and "/home" is
    // then pushed so that the stack does not stay empty.
    nav()->pop();
    const QStringList expected{
        QStringLiteral("[NAV] Pushed \u2192 /login"),
        QStringLiteral("[NAV] Replaced /login \u2192 /home"),
        QStringLiteral("[NAV] Pushed \u2192 /settings"),
        QStringLiteral("[NAV] Pushed \u2192 /settingsAbout"),
        QStringLiteral("[NAV] Popped \u2190 /settingsAbout (back to /settings)"),
        QStringLiteral("[NAV] Pushed \u2192 /appearance"),
        QStringLiteral("[NAV] Removed \u2715 /appearance"),
        QStringLiteral("[NAV] Removed \u2715 /settings"),
        QStringLiteral("[NAV] Replaced /home \u2192 /analytics"),
        QStringLiteral("[NAV] Popped \u2190 /analytics (back to none)"),
        QStringLiteral("[NAV] Pushed \u2192 /home"),
    };
    EXPECT_EQ(log.navLines(), expected);
}

// The sign-up data travels through three routes as an extra. The test then looks for the password
// and the PIN in the log, and for any remaining owner of the shared PIN map.
TEST_F(NavigationTest, SignUpSecretsNeverReachTheLogOrOutliveTheirRoutes) {
    CapturedLog debugLog;
    MyApp::Options options = appOptions();
    // The logger is put in place before the app opens, so the very first navigation is captured as
    // well.
    options.router.logger = &debugLog.logger;
    openApp(kPhoneSmall, options);
    ShopProfile profile;
    profile.shopName = QStringLiteral("Sparkle Wash");
    const QString password = QStringLiteral("s3cret-Passw0rd");
    const QString pin = QStringLiteral("481516");
    // The map is shared, not copied, so its use count tells whether anything besides this test
    // still holds the sign-up record.
    auto pins = std::make_shared<SignupData::PinMap>();
    pins->insert(QStringLiteral("ST-1"), pin);
    {
        // The inner scope ends the test's own copy of the record. After it, only the routes and
        // pages can still add to the use count.
        SignupData data(profile, password, {}, pins);
        nav()->go(RouteRequests::signup());
        nav()->open(RouteRequests::signupBusiness(data));
        settle();
        nav()->open(RouteRequests::signupTeam(data));
        settle();
        nav()->open(RouteRequests::signupDone(data));
        settle();
    }
    // This time the password is part of the location itself, so it would show up if a log line
    // used more than the path.
    nav()->go(RouteRequest::to(QStringLiteral("/signupDone?password=") + password));
    settle();
    while (nav()->canPop()) {
        nav()->pop();
        settle();
    }
    nav()->go(RouteRequests::login());

    const QString all = debugLog.all();
    // This check gives the next two their worth: an empty log would also contain no password and
    // no PIN.
    EXPECT_TRUE(all.contains(QStringLiteral("/signupTeam")));
    EXPECT_FALSE(all.contains(password));
    EXPECT_FALSE(all.contains(pin));
    // An object released with deleteLater() exists until its deferred-delete event is delivered.
    // Delivering those events now keeps a page that is merely waiting to be destroyed from
    // counting as an owner below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(pins.use_count(), 1) << "no route or page keeps the record";
}

// While the page that was left still slides away, the page beneath is already there: a
// tap on it counts, as the platform delivers it (through the window, not to the widget).
TEST_F(NavigationTest, TheFirstTapAfterGoingBackCounts) {
    PhoneTimings::set(PhoneTimings{}); // the real 300 ms
    openApp();
    authState().setLoggedIn(true, true);
    settle();
    ASSERT_EQ(path(), QStringLiteral("/home"));
    nav()->open(RouteRequests::settingsAbout());
    settle();
    auto *bar = nav()->currentPage()->findChild<SubAppBar *>();
    ASSERT_NE(bar, nullptr);
    click(reinterpret_cast<QWidget *>(bar->backButton()));
    // There is no settle() after the click on purpose. If the slide had already ended, the tap
    // below would prove nothing, so the test stops here.
    ASSERT_TRUE(nav()->transition()->running());
    auto *tabs = nav()->currentPage()->findChild<BottomNavBar *>();
    ASSERT_NE(tabs, nullptr);
    QWidget *customers = tabs->button(2);
    // The click is sent to the window, so the middle of the tab button has to be expressed in the
    // window's coordinates.
    const QPoint at = customers->mapTo(window.get(), customers->rect().center());
    // Going through the window lets Qt choose the widget under the point. Sending the click
    // straight to the button would succeed even with the moving picture in the way.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    settle();
    EXPECT_EQ(NavigationCubit::of(customers)->index(), 2);
}

// The clock is stopped and set by hand, so each frame can be checked at an exact time. The same
// overlay serves both directions, with offset and opacity running in reverse on a pop.
TEST_F(NavigationTest, PagesSlideAndFadeInLinearlyAndBackOnPop) {
    PhoneTimings timings;
    PhoneTimings::set(timings); // the real 300 ms, driven by hand below
    openApp();
    authState().setLoggedIn(true, true);
    // Signing in has started a transition of its own. Ending it first means that the one measured
    // below starts from pages at rest.
    nav()->transition()->finishNow();
    const int width = nav()->width();

    nav()->open(RouteRequests::settings());
    AppTransitions *t = nav()->transition();
    ASSERT_TRUE(t->running());
    EXPECT_EQ(t->animation().duration(), 300);
    // While paused, the animation moves only when setCurrentTime() is called, so a slow machine
    // cannot shift a frame.
    t->animation().pause();
    struct Frame {
        int ms;
        int offset;
        double opacity;
    };
    // The motion is linear: halfway through the 300 ms the offset is half the width and the
    // opacity 0.5. For a width of 360 the offsets are 360, 180 and 0.
    const Frame forwards[] = {{0, width, 0.0}, {150, width / 2, 0.5}, {300, 0, 1.0}};
    for (const Frame &f : forwards) {
        t->animation().setCurrentTime(f.ms);
        // The tolerance of one pixel covers the integer division: a width of 375 gives 187 here,
        // while the exact half is 187.5.
        EXPECT_NEAR(t->offset(), f.offset, 1) << f.ms;
        EXPECT_NEAR(t->opacity(), f.opacity, 0.01) << f.ms;
        if (f.ms == 150) {
            EXPECT_TRUE(nav()->pageAt(0)->isVisible()) << "the covered page stays where it is";
            EXPECT_FALSE(nav()->pageAt(1)->isVisible()) << "a picture moves, not the page";
        }
    }
    EXPECT_FALSE(t->running()) << "the last frame ends it";
    EXPECT_TRUE(nav()->pageAt(1)->isVisible());
    EXPECT_FALSE(nav()->pageAt(0)->isVisible());

    nav()->pop();
    ASSERT_TRUE(t->running());
    t->animation().pause();
    // On the way back the leaving page starts in place and fully opaque, and ends one width to the
    // side and transparent.
    const Frame backwards[] = {{0, 0, 1.0}, {150, width / 2, 0.5}, {300, width, 0.0}};
    for (const Frame &f : backwards) {
        t->animation().setCurrentTime(f.ms);
        EXPECT_NEAR(t->offset(), f.offset, 1) << f.ms;
        EXPECT_NEAR(t->opacity(), f.opacity, 0.01) << f.ms;
        if (f.ms == 150) {
            EXPECT_TRUE(nav()->pageAt(0)->isVisible()) << "the uncovered page is already there";
        }
    }
    EXPECT_FALSE(t->isVisible());

    // At the tests' small scale the same motion ends by itself.
    PhoneTimings::set(PhoneTimings{}.scaled(0.02));
    nav()->open(RouteRequests::settings());
    // Nothing pauses the animation this time, so it has to reach its end on its own clock.
    EXPECT_TRUE(waitUntil([&] { return !t->running(); }));
    EXPECT_TRUE(nav()->currentPage()->isVisible());
}

} // namespace
