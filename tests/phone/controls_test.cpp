// The frame's controls and order cards, as tables, driven with real mouse and key events.

#include "phone_fixture.h"

#include "core/data/app_data.h"
#include "core/formatters/initials.h"
#include "core/network/api_error.h"
#include "phone_widgets/app_drawer.h"
#include "phone_widgets/bottom_sheet.h"
#include "phone_widgets/dashboard_app_bar.h"
#include "phone_widgets/dashboard_sync_button.h"
#include "phone_widgets/detailed_order_card.h"
#include "phone_widgets/elided_label.h"
#include "phone_widgets/empty_state_placeholder.h"
#include "phone_widgets/initials_avatar.h"
#include "phone_widgets/notification_bell.h"
#include "phone_widgets/order_status_wheel.h"
#include "phone_widgets/phone_drop_down.h"
#include "phone_widgets/phone_alert_dialog.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_chip.h"
#include "phone_widgets/phone_pickers.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/phone_text_field.h"
#include "phone_widgets/pull_to_refresh.h"
#include "phone_widgets/radio_row.h"
#include "phone_widgets/section_header.h"
#include "phone_widgets/segmented_toggle.h"
#include "phone_widgets/snack_bar.h"
#include "phone_widgets/sub_app_bar.h"
#include "phone_widgets/switch_row.h"
#include "phone_widgets/toggle_switch.h"
#include "ui/laundry_theme.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

using namespace corvela;
using namespace corvela::test;

namespace {

// Builds an order with one item for each pair of main service and extras. The amount of 1234.5 is
// set apart from the item prices of 10 each, so the two can be told from one another.
Order orderWith(QList<std::pair<ServiceType, QList<ServiceType>>> lines) {
    Order o;
    o.id = QStringLiteral("TR-0001");
    o.customer.edit().name = QStringLiteral("Ama Mensah");
    o.amount = 1234.5;
    for (const auto &[service, extras] : lines) {
        OrderItem item;
        item.name = QStringLiteral("Shirt");
        item.service = service;
        item.extraServices = extras;
        item.price = 10;
        o.items << item;
    }
    return o;
}

// Unlike the branch and inbox tests, these are not run over a list of sizes: openHome() uses the
// small phone unless told otherwise. Most tests put a control straight onto the home page.
class ControlsTest : public PhoneTest {
protected:
    // The role is set through a static function and would outlast the test. Both facts are cleared
    // so that the next test starts without a staff session.
    void TearDown() override {
        AppData::setStaffSessionFacts(std::nullopt, std::nullopt);
        PhoneTest::TearDown();
    }
    // A signed-in phone root with the home page shown.
    void openHome(QSize size = kPhoneSmall) {
        // The app has to be open before the login is set; settle() then lets the change of page
        // finish.
        openApp(size);
        authState().setLoggedIn(true, true);
        settle();
    }
    // Asks for the current page at each call, so after a navigation it returns the new page and
    // not the one a control was added to.
    QWidget *page() { return nav()->currentPage(); }
};

TEST_F(ControlsTest, TheDrawerListsTheEntriesOfEachRole) {
    // No user and no role stands for the owner, as the failure text below says.
    struct Case {
        std::optional<QString> user;
        std::optional<QString> role;
        QStringList entries;
    };
    const QString attendance = QStringLiteral("Attendance"), analytics = QStringLiteral("Analytics"),
                  settings = QStringLiteral("Settings"), staff = QStringLiteral("Staff Management"),
                  branches = QStringLiteral("Branch Management");
    // The rights shrink down the table: the owner sees all five entries, a manager and an auditor
    // lose the branches, and sales loses the staff entry too.
    const Case cases[] = {
        {std::nullopt, std::nullopt, {branches, staff, attendance, analytics, settings}},
        {QStringLiteral("U-1"), QStringLiteral("manager"), {staff, attendance, analytics, settings}},
        {QStringLiteral("U-2"), QStringLiteral("auditing"), {staff, attendance, analytics, settings}},
        {QStringLiteral("U-3"), QStringLiteral("sales"), {attendance, analytics, settings}},
    };
    openHome();
    // One bar serves all cases while the role changes, so the drawer must work out its entries
    // when it opens and not when the bar is made.
    auto *bar = new DashboardAppBar({}, page());
    page()->layout()->addWidget(bar);
    bar->show();
    for (const Case &c : cases) {
        AppData::setStaffSessionFacts(c.user, c.role);
        click(reinterpret_cast<QWidget *>(bar->menuButton()));
        AppDrawer *drawer = AppDrawer::openDrawer(page());
        ASSERT_NE(drawer, nullptr);
        EXPECT_EQ(drawer->entryLabels(), c.entries) << c.role.value_or(QStringLiteral("owner")).toStdString();
        // A tap on the dimmed window closes it.
        QTest::mouseClick(drawer, Qt::LeftButton, {}, QPoint(drawer->width() - 10, drawer->height() / 2));
        // Qt destroys objects marked with deleteLater() from the event loop. Sending those events
        // now makes the drawer really gone before the lookup.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(AppDrawer::openDrawer(page()), nullptr);
    }

    // An entry closes the drawer first, then pushes its route.
    AppData::setStaffSessionFacts(std::nullopt, std::nullopt);
    click(reinterpret_cast<QWidget *>(bar->menuButton()));
    AppDrawer *drawer = AppDrawer::openDrawer(page());
    QPushButton *entry = nullptr;
    // The entries share one object name, so the wanted one is picked by its label property.
    for (auto *b : drawer->findChildren<QPushButton *>(QStringLiteral("drawerEntry")))
        if (b->property("entryLabel") == settings) entry = b;
    ASSERT_NE(entry, nullptr);
    click(entry);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The lookup goes through the window because page() is by now the settings page that was just
    // pushed.
    EXPECT_EQ(AppDrawer::openDrawer(window.get()), nullptr);
    EXPECT_EQ(nav()->stackPaths(), (QStringList{QStringLiteral("/home"), QStringLiteral("/settings")}));
}

TEST_F(ControlsTest, TheBellShowsTheCountAndOpensTheInbox) {
    struct Case {
        int count;
        QString badge;
        QString tooltip;
    };
    // The badge is cut off above 99, so 99 is shown as it is and 100 becomes "99+". The tooltip
    // keeps the exact number, and at zero the badge is empty and the tooltip has no count.
    const Case cases[] = {
        {0, QString(), QStringLiteral("Notifications")},
        {7, QStringLiteral("7"), QStringLiteral("Notifications, 7 unread")},
        {99, QStringLiteral("99"), QStringLiteral("Notifications, 99 unread")},
        {100, QStringLiteral("99+"), QStringLiteral("Notifications, 100 unread")},
        {2345, QStringLiteral("99+"), QStringLiteral("Notifications, 2345 unread")},
    };
    openHome();
    // The bell gets a function and not a number. The lambda reads this variable by reference, so a
    // new value shows after rebuild() without making a new bell.
    int count = 0;
    auto *bell = new NotificationBell(page(), [&count] { return count; });
    page()->layout()->addWidget(bell);
    bell->show();
    for (const Case &c : cases) {
        count = c.count;
        bell->rebuild();
        EXPECT_EQ(bell->shownBadge(), c.badge) << c.count;
        EXPECT_EQ(bell->toolTip(), c.tooltip) << c.count;
    }
    click(bell);
    EXPECT_EQ(path(), QStringLiteral("/notifications"));
}

// Goes through the four states of syncing and problem with motion allowed and then reduced, eight
// buttons in all. A second part changes the state of one button while it is turning.
TEST_F(ControlsTest, TheSyncButtonFollowsItsFlagsAndNeverTurnsWithReducedMotion) {
    struct Case {
        bool syncing, problem;
        QString label;
        char16_t glyph;
        bool enabled;
    };
    // A running sync hides an earlier problem: with both flags set, label, symbol and enabled
    // state are those of plain syncing.
    const Case cases[] = {
        {false, false, QStringLiteral("Sync now"), phoneGlyphs::kSync, true},
        {false, true, QStringLiteral("Retry sync"), phoneGlyphs::kSyncProblem, true},
        {true, false, QStringLiteral("Syncing changes"), phoneGlyphs::kSync, false},
        {true, true, QStringLiteral("Syncing changes"), phoneGlyphs::kSync, false},
    };
    openHome();
    int taps = 0;
    for (bool reduce : {false, true}) {
        PhonePlatform::instance().setReduceMotion(reduce);
        for (const Case &c : cases) {
            auto *button = new DashboardSyncButton(c.syncing, c.problem, [&taps] { ++taps; }, page());
            button->show();
            // The tap counter is shared by all the buttons, so each case looks at the difference.
            // It is 0 for a running sync, whose button is disabled.
            const int before = taps;
            click(button);
            EXPECT_EQ(button->label(), c.label);
            EXPECT_EQ(button->toolTip(), c.label);
            EXPECT_EQ(button->accessibleName(), c.label);
            EXPECT_EQ(button->glyphCode(), c.glyph);
            EXPECT_EQ(button->isEnabled(), c.enabled);
            EXPECT_EQ(taps - before, c.enabled ? 1 : 0) << "a running sync cannot be tapped";
            EXPECT_EQ(button->turning(), c.syncing && !reduce) << c.label.toStdString() << reduce;
            EXPECT_DOUBLE_EQ(button->backgroundAlpha(), c.syncing ? 0.16 : 0.08);
            // Removed at once so that the buttons do not pile up on the page, where the next one
            // has to receive its own click.
            delete button;
        }
    }
    // Turning stops upright when the sync ends or motion is switched off meanwhile.
    PhonePlatform::instance().setReduceMotion(false);
    // A child widget on the stack is fine here: it is destroyed at the end of the test body,
    // before the page, and takes itself off its parent.
    DashboardSyncButton button(true, false, [] {}, page());
    EXPECT_TRUE(button.turning());
    PhonePlatform::instance().setReduceMotion(true);
    EXPECT_FALSE(button.turning());
    // Stopping is not enough. The symbol has to go back to angle 0, or it would stay tilted
    // wherever the turn was broken off.
    EXPECT_EQ(button.rotation(), 0);
    PhonePlatform::instance().setReduceMotion(false);
    EXPECT_TRUE(button.turning());
    button.setState(false, false);
    EXPECT_FALSE(button.turning());
    EXPECT_EQ(button.rotation(), 0);
    // The change of state reaches the background gradually, so the final 0.08 is waited for. The
    // buttons in the loop were made in their state and had their value from the start.
    EXPECT_TRUE(waitUntil([&] { return button.backgroundAlpha() == 0.08; }));
}

TEST_F(ControlsTest, TheDashboardBarGreetsTheOwnerAndShowsOnlyWhatItIsGiven) {
    struct Case {
        std::optional<QString> owner;
        QString greeting;
    };
    // The greeting takes the first word of the name and ignores extra spaces. A name that is empty
    // or blank counts as no name and gives the neutral headline.
    const Case cases[] = {
        {QStringLiteral("  Kwame   Asante  "), QStringLiteral("Good morning, Kwame")},
        {QStringLiteral("Efua"), QStringLiteral("Good morning, Efua")},
        {QStringLiteral(""), QStringLiteral("A fresh day.")},
        {QStringLiteral("   "), QStringLiteral("A fresh day.")},
        {std::nullopt, QStringLiteral("A fresh day.")},
    };
    for (const Case &c : cases) {
        // Stays empty when the case has no owner. A missing profile and a profile with an empty
        // name are two different inputs that must give the same text.
        std::optional<ShopProfile> profile;
        if (c.owner) {
            profile.emplace();
            profile->ownerName = *c.owner;
        }
        EXPECT_EQ(DashboardAppBar::greeting(profile), c.greeting) << c.owner.value_or(QStringLiteral("<none>")).toStdString();
    }
    EXPECT_EQ(DashboardAppBar::branchLabel(std::nullopt), QStringLiteral("Main Branch"));
    EXPECT_EQ(DashboardAppBar::branchLabel(QStringLiteral("BR-EAST")), QStringLiteral("BR-EAST"));

    openHome();
    // The bar with default inputs shows what is optional: no sync button without an action, and
    // the neutral greeting when no headline is given. The bell is there in any case.
    DashboardAppBar plain({}, page());
    EXPECT_EQ(plain.syncButton(), nullptr) << "no action, no sync button";
    EXPECT_NE(plain.bell(), nullptr);
    EXPECT_EQ(plain.headlineText(), QStringLiteral("A fresh day."));
    DashboardAppBar::Inputs inputs;
    inputs.headline = QStringLiteral("Orders");
    inputs.syncAction = [] {};
    DashboardAppBar titled(inputs, page());
    EXPECT_NE(titled.syncButton(), nullptr);
    EXPECT_EQ(titled.headlineText(), QStringLiteral("Orders"));

    // 124 px, plus twice what the scale adds to a 30-point text.
    EXPECT_EQ(titled.height(), 124);
    SubAppBar sub(QStringLiteral("Settings"), page());
    PhonePlatform::instance().setTextScale(1.5);
    // A 30-point text at scale 1.5 grows by 15, and twice that is 30, so 124 becomes 154. Both
    // bars were made before the scale changed and have to follow it while shown.
    EXPECT_EQ(titled.height(), 154);
    EXPECT_EQ(sub.height(), 154);
    EXPECT_EQ(sub.caption(), QStringLiteral("CORVELA"));
}

TEST_F(ControlsTest, OrderCardsSummariseTheirItemsAndOpenTheirDetails) {
    struct Case {
        const char *name;
        Order order;
        QString summary;
    };
    using S = ServiceType;
    // The summary compares main services alone: two dry clean items with different extras are
    // still "Dry Clean". Different services give "Mixed services", and so does an order without
    // items. The word "lines" stays plural for one item too.
    const Case cases[] = {
        {"no items", orderWith({}), QStringLiteral("0 lines \u00B7 Mixed services")},
        {"one item", orderWith({{S::ironing, {}}}), QStringLiteral("1 lines \u00B7 Ironing")},
        {"dry clean, different extras", orderWith({{S::dryClean, {S::ironing}}, {S::dryClean, {S::specialCare}}}),
         QStringLiteral("2 lines \u00B7 Dry Clean")},
        {"two services", orderWith({{S::washAndFold, {}}, {S::specialCare, {}}}),
         QStringLiteral("2 lines \u00B7 Mixed services")},
    };
    for (const Case &c : cases) EXPECT_EQ(DetailedOrderCard::summaryLine(c.order), c.summary) << c.name;

    openHome();
    // One item of price 10 but an amount of 0: if the card added up its items, it would show 10.00
    // and fail.
    Order order = orderWith({{S::washAndFold, {}}});
    // Long enough to need more than two lines at phone width, which makes the label wrap once and
    // then shorten the rest.
    order.customer.edit().name = QStringLiteral("Nana Akosua Owusu-Ansah Boateng of the Greater Accra Laundry Cooperative");
    order.amount = 0;
    auto *card = new DetailedOrderCard(order, page());
    page()->layout()->addWidget(card);
    card->show();
    settle();
    EXPECT_EQ(card->amountText(), QStringLiteral("GH\u20B5 0.00")) << "the stored amount, never the subtotal";
    EXPECT_EQ(card->customerLabel()->shownLines().size(), 2);
    EXPECT_TRUE(card->customerLabel()->isElided());
    // Half the width of the text, measured in the card's own font, is a lower bound. It catches an
    // amount squeezed out by the long name without fixing an exact size.
    EXPECT_GE(card->findChild<QWidget *>(QStringLiteral("orderAmount"))->width(),
              card->fontMetrics().horizontalAdvance(QStringLiteral("GH\u20B5 0.00")) / 2)
        << "the amount stays visible";
    click(card);
    EXPECT_EQ(path(), QStringLiteral("/orderDetails"));
}

// The rule takes the first letters of the first and last words, in upper case: "north wing
// counter" gives NC and skips "wing". A single word gives one letter, and a blank name gives a
// question mark.
TEST(Initials, OneRuleForBothInterfaces) {
    const std::pair<const char *, const char *> rows[] = {
        {"", "?"}, {"   ", "?"}, {"counter", "C"}, {"é", "\u00C9"}, {"north wing counter", "NC"},
        {"  ama   mensah ", "AM"}, {"x", "X"},
    };
    // Both columns are read as UTF-8, because the row with the accented letter would be wrong if
    // its bytes were taken one by one.
    for (const auto &[name, initials] : rows)
        EXPECT_EQ(personInitials(QString::fromUtf8(name)), QString::fromUtf8(initials)) << name;
    InitialsAvatar avatar(QStringLiteral("north wing counter"), 40);
    EXPECT_EQ(avatar.initials(), QStringLiteral("NC"));
    EXPECT_EQ(avatar.size(), QSize(40, 40));
}

TEST_F(ControlsTest, TheWheelReportsEveryTapAndKeepsTheUsersChoiceOnAnEqualRebuild) {
    openHome();
    // Collects each report in order. An empty optional stands for "All", so a tap on that pill can
    // be told from no report at all.
    QList<std::optional<OrderStatus>> reported;
    auto *wheel = new OrderStatusWheel(std::nullopt, [&](std::optional<OrderStatus> s) { reported << s; }, page());
    page()->layout()->addWidget(wheel);
    wheel->show();
    settle();
    const QList<QWidget *> pills = wheel->pills();
    ASSERT_EQ(pills.size(), 6);
    QStringList names;
    for (QWidget *pill : pills) names << pill->accessibleName();
    EXPECT_EQ(names, (QStringList{QStringLiteral("All"), QStringLiteral("Pending"), QStringLiteral("Washing"),
                                  QStringLiteral("Drying"), QStringLiteral("Ready"), QStringLiteral("Delivered")}));

    // Index 4 is "Ready" in the list of names checked above.
    click(pills[4]);
    click(pills[4]);
    EXPECT_EQ(reported, (QList<std::optional<OrderStatus>>{OrderStatus::Ready, OrderStatus::Ready}))
        << "the selected pill reports again";
    // The wheel was made with this same empty value. It compares the new input with the last input
    // and not with the pill shown, so a rebuild that brings nothing new does not undo the user's
    // tap.
    wheel->setSelected(std::nullopt);
    EXPECT_EQ(wheel->shown(), OrderStatus::Ready) << "the same input keeps the tapped pill";
    wheel->setSelected(OrderStatus::Washing);
    EXPECT_EQ(wheel->shown(), OrderStatus::Washing) << "a different input is adopted";
    click(pills[0]);
    EXPECT_EQ(reported.last(), std::nullopt);
}

TEST_F(ControlsTest, ApiErrorsShowTheirTexts) {
    struct Case {
        ApiError error;
        QString text;
    };
    // For 401, 403 and 404 a fixed text replaces the server's message. The 409 and 422 rows both
    // carry a field map, but only 422 shows the field's text; the 409 row keeps its message, as do
    // the offline and 500 rows.
    const Case cases[] = {
        {ApiError(401, QStringLiteral("token"), {}, true), QStringLiteral("Session expired. Please log in again.")},
        {ApiError(403, QStringLiteral("no"), {}, true), QStringLiteral("Ask a manager \u2014 admin only.")},
        {ApiError(404, QStringLiteral("gone"), {}, true), QStringLiteral("Not found. Pull to refresh.")},
        {ApiError(409, QStringLiteral("Order changed on the server."), {{QStringLiteral("id"), QStringLiteral("x")}}, true),
         QStringLiteral("Order changed on the server.")},
        {ApiError(ApiError::kOffline, QStringLiteral("No connection.")), QStringLiteral("No connection.")},
        {ApiError(422, QStringLiteral("Invalid"), {{QStringLiteral("phone"), QStringLiteral("Phone is taken")}}, true),
         QStringLiteral("Phone is taken")},
        {ApiError(500, QStringLiteral("Server error"), {}, true), QStringLiteral("Server error")},
    };
    openHome();
    // No case waits for the bar before it to time out, so each call has to replace the one still
    // shown.
    for (const Case &c : cases) {
        SnackBar *bar = showApiError(page(), c.error);
        EXPECT_EQ(bar->message(), c.text) << c.error.code();
        EXPECT_EQ(SnackBar::current(page()), bar) << "one snack bar at a time";
    }
}

TEST_F(ControlsTest, SnackBarsTimeOutOrWaitForTheirAction) {
    openHome();
    SnackBar *timed = SnackBar::show(page(), QStringLiteral("Saved"));
    EXPECT_TRUE(timed->timesOut());
    EXPECT_TRUE(waitUntil([&] { return SnackBar::current(page()) == nullptr; })) << "closes after its duration";

    int undone = 0;
    // The empty duration at the end is what makes this bar stay until its action is pressed.
    SnackBar *lasting = SnackBar::show(page(), QStringLiteral("Order deleted"),
                                       SnackBar::Action{QStringLiteral("Undo"), [&undone] { ++undone; }},
                                       std::optional<std::chrono::milliseconds>());
    EXPECT_FALSE(lasting->timesOut());
    // Waits three times as long as the normal duration. The first bar closed by itself in this
    // test, so this one outliving the wait is a real difference.
    QTest::qWait(int(PhoneTimings::current().snackBar.count()) * 3);
    ASSERT_EQ(waitForSnackBar(page()), lasting) << "never times out";
    // Pressing the action does two things, checked below: it runs the callback once and closes the
    // bar.
    EXPECT_TRUE(pressSnackBarAction(page()));
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(SnackBar::current(page()), nullptr);
}

// Each part starts the task with run(), then acts on the open sheet or dialog, and lastly waits
// for the answer. Waiting first would block, since nobody would be there to answer.
TEST_F(ControlsTest, SheetsAndDialogsAreAwaitedAndDismissingAnswersNo) {
    openHome();
    // A sheet answered by its content.
    auto *sheet = new BottomSheet(page(), 0.5);
    auto *choice = new QPushButton(QStringLiteral("Pick me"), sheet->sheet());
    sheet->contentLayout()->addWidget(choice);
    // The sheet is also the context object of the connection, so the connection ends together with
    // the sheet.
    QObject::connect(choice, &QPushButton::clicked, sheet, [sheet] { sheet->answer(QStringLiteral("picked")); });
    auto answered = sheet->run();
    EXPECT_LE(sheet->sheet()->height(), window->height() / 2);
    // QRect::bottom() is top + height - 1, hence the minus one for a sheet that touches the lower
    // edge.
    EXPECT_EQ(sheet->sheet()->geometry().bottom(), sheet->height() - 1) << "sits at the bottom";
    EXPECT_EQ(sheet->sheet()->findChild<QWidget *>(QStringLiteral("dragHandle"))->size(), QSize(32, 4));
    click(choice);
    EXPECT_EQ(runTask(std::move(answered)).toString(), QStringLiteral("picked"));

    // A tap outside dismisses it.
    auto *outside = new BottomSheet(page());
    auto dismissed = outside->run();
    // The point (20, 20) lies near the top left corner, above a sheet that sits at the bottom, so
    // the click reaches the dimmed part.
    QTest::mouseClick(outside, Qt::LeftButton, {}, QPoint(20, 20));
    // An invalid answer means dismissed, which keeps it apart from any value the content could
    // give.
    EXPECT_FALSE(runTask(std::move(dismissed)).isValid());

    struct Case {
        const char *name;
        std::function<void(PhoneAlertDialog *)> act;
        bool answer;
    };
    // Four ways to close the dialog, of which only the confirm button gives yes. Escape and a
    // click near the corner, outside the panel, must count as cancelling, since the dialog asks
    // about deleting.
    const Case cases[] = {
        {"confirm", [this](PhoneAlertDialog *) { answerPhoneDialog(window.get(), true); }, true},
        {"cancel", [this](PhoneAlertDialog *) { answerPhoneDialog(window.get(), false); }, false},
        {"escape", [](PhoneAlertDialog *d) { pressKey(d, Qt::Key_Escape); }, false},
        {"outside", [](PhoneAlertDialog *d) { QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(5, 5)); }, false},
    };
    for (const Case &c : cases) {
        // A dialog gives one answer, so each case makes its own.
        auto *dialog = new PhoneAlertDialog(page(), QStringLiteral("Delete order?"), QStringLiteral("This cannot be undone."),
                                            QStringLiteral("Delete"), true);
        auto asked = dialog->run();
        EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
        EXPECT_TRUE(dialog->confirmButton()->styleSheet().contains(PhoneAlertDialog::kDestructive.name()))
            << "red when destructive";
        c.act(dialog);
        EXPECT_EQ(runTask(std::move(asked)), c.answer) << c.name;
    }
}

TEST_F(ControlsTest, FieldsButtonsRowsAndPickersAnswerRealInput) {
    openHome();
    auto *column = page()->layout();
    auto *field = new PhoneTextField(QStringLiteral("Phone number"), page(), QStringLiteral("024 000 0000"));
    column->addWidget(field);
    field->show();
    typeText(field->edit(), QStringLiteral("0241234567"));
    EXPECT_EQ(field->text(), QStringLiteral("0241234567"));
    field->setHelper(QStringLiteral("We send receipts here"));
    EXPECT_EQ(field->message(), QStringLiteral("We send receipts here"));
    // An error takes the place of the helper text and puts the destructive colour on the box.
    // Clearing it brings the helper text back, so the field has to remember both.
    field->setError(QStringLiteral("Enter a valid phone number"));
    EXPECT_EQ(field->message(), QStringLiteral("Enter a valid phone number"));
    EXPECT_TRUE(field->edit()->styleSheet().contains(PhoneAlertDialog::kDestructive.name()));
    field->setError(std::nullopt);
    EXPECT_EQ(field->message(), QStringLiteral("We send receipts here"));
    EXPECT_EQ(field->text(), QStringLiteral("0241234567")) << "messages never touch what was typed";

    int presses = 0;
    auto *save = new PhoneButton(QStringLiteral("Save"), PhoneButton::Kind::Filled, page());
    column->addWidget(save);
    save->show();
    // The first press makes the button busy from inside its own click handler. The second click
    // must already find it blocked, so the count stays at 1.
    QObject::connect(save, &QPushButton::clicked, [&] {
        ++presses;
        save->setBusy(true, QStringLiteral("Saving\u2026"));
    });
    click(save);
    click(save);
    EXPECT_EQ(presses, 1) << "a second press while busy does nothing";
    EXPECT_EQ(save->text(), QStringLiteral("Saving\u2026"));
    // No text is given here: the button itself remembers "Save" from before it was busy.
    save->setBusy(false);
    EXPECT_EQ(save->text(), QStringLiteral("Save"));

    auto *row = new SwitchRow(QStringLiteral("Order updates"), QStringLiteral("New and changed orders"), page());
    column->addWidget(row);
    row->show();
    click(row);
    EXPECT_TRUE(row->isOn());
    // The switch lies inside the row that also reacts to clicks. If both handled this click, the
    // state would flip twice and stay on.
    click(row->toggle());
    EXPECT_FALSE(row->isOn());

    // The two rows get a parent of their own, so that choosing one clears the other without
    // touching anything else on the page.
    auto *group = new QWidget(page());
    auto *groupLayout = new QVBoxLayout(group);
    auto *roll = new RadioRow(QStringLiteral("80 mm till roll"), {}, group);
    auto *a4 = new RadioRow(QStringLiteral("A4 page"), {}, group);
    groupLayout->addWidget(roll);
    groupLayout->addWidget(a4);
    column->addWidget(group);
    group->show();
    click(roll);
    click(a4);
    EXPECT_FALSE(roll->isChecked());
    EXPECT_TRUE(a4->isChecked());

    auto *chip = new PhoneChip(QStringLiteral("Ironing"), page());
    column->addWidget(chip);
    chip->show();
    click(chip);
    EXPECT_TRUE(chip->isChecked());
    auto *toggle = new SegmentedToggle(QStringLiteral("This Month"), QStringLiteral("All Time"), page());
    column->addWidget(toggle);
    toggle->show();
    settle();
    // Three quarters of the width is the middle of the right half, which is the second choice,
    // index 1.
    click(toggle, QPoint(toggle->width() * 3 / 4, toggle->height() / 2));
    EXPECT_EQ(toggle->selected(), 1);

    // The task is kept and the sheet stays open while the calendar is examined. The bounds allow 1
    // December 2026 to 31 January 2027, both included, with 14 December chosen at first.
    auto date = PhonePickers::pickDate(page(), QDate(2026, 12, 14), QDate(2026, 12, 1), QDate(2027, 1, 31));
    auto *calendar = findByName<QCalendarWidget>(window.get(), QStringLiteral("pickerCalendar"));
    ASSERT_NE(calendar, nullptr);
    // Every day is a finger's size.
    settle();
    auto *days = calendar->findChild<QTableView *>();
    ASSERT_NE(days, nullptr);
    // Row 0 of Qt's calendar table holds the names of the weekdays, so the days start at row 1.
    // One column is enough, as the height belongs to the whole row.
    for (int r = 1; r < days->model()->rowCount(); ++r) {
        const QRect cell = days->visualRect(days->model()->index(r, 3));
        EXPECT_GE(cell.height(), 40) << r;
        EXPECT_GE(cell.width(), 40) << r;
        // and the sheet shows the whole of it
        EXPECT_TRUE(days->viewport()->rect().contains(cell)) << r;
    }
    // The days that cannot be picked look so: before the first day, after the last (two
    // pages on), and not the days between.
    const auto colourOf = [calendar](QDate day) { return calendar->dateTextFormat(day).foreground().color(); };
    const QColor grey(0xB8, 0xB3, 0xAA);
    // The last day before the range and the first day in it, so a limit that is off by one shows.
    // The pair after the page changes does the same at the end of January.
    EXPECT_EQ(colourOf(QDate(2026, 11, 30)), grey);
    EXPECT_NE(colourOf(QDate(2026, 12, 1)), grey);
    calendar->showNextMonth();
    calendar->showNextMonth();
    EXPECT_EQ(colourOf(QDate(2027, 2, 1)), grey);
    EXPECT_NE(colourOf(QDate(2027, 1, 31)), grey);
    // Back to the month of the chosen day, so that the arrow key moves from there.
    calendar->setCurrentPage(2026, 12);
    calendar->setFocus();
    // One step to the right goes from the 14th to the 15th, the date expected after OK. The key
    // goes to the table inside the calendar.
    pressKey(calendar->findChild<QAbstractItemView *>(), Qt::Key_Right);
    click(findByName<QPushButton>(window.get(), QStringLiteral("pickerOk")));
    EXPECT_EQ(runTask(std::move(date)), QDate(2026, 12, 15));

    auto time = PhonePickers::pickTime(page(), QTime(9, 30));
    // Cancelling gives an empty optional and not the starting time of 9:30, so a caller can tell
    // that nothing was chosen.
    click(findByName<QPushButton>(window.get(), QStringLiteral("pickerCancel")));
    EXPECT_EQ(runTask(std::move(time)), std::nullopt);
}

TEST_F(ControlsTest, ATextBoxMenuMarksNoLetterForAlt) {
    openHome();
    auto *edit = new QLineEdit(page());
    edit->setText(QStringLiteral("Ama"));
    edit->show();
    // Sent directly as an event from the keyboard, which opens the box's own context menu at its
    // centre without needing a mouse.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, edit->rect().center(), edit->mapToGlobal(edit->rect().center()));
    QApplication::sendEvent(edit, &event);
    QMenu *menu = nullptr;
    // The condition also stores the menu it finds, so the pointer is set once the wait has
    // succeeded.
    ASSERT_TRUE(waitUntil([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr; }));
    QStringList texts;
    // The texts are copied before the menu is closed, since it must not be used after that.
    for (QAction *a : menu->actions())
        if (!a->isSeparator()) texts << a->text();
    menu->close();
    ASSERT_FALSE(texts.isEmpty());
    // In a Qt menu "&&" stands for a plain ampersand, so those pairs are taken out first. Any "&"
    // still left would mark a letter for Alt.
    for (const QString &text : texts) EXPECT_FALSE(QString(text).remove(QStringLiteral("&&")).contains(QLatin1Char('&'))) << text.toStdString();
    // The tab divides the name from its shortcut. Checking one full entry shows that removing the
    // marks has left the rest of the text alone.
    EXPECT_TRUE(texts.contains(QStringLiteral("Undo\tCtrl+Z"))) << texts.join(QStringLiteral(" | ")).toStdString();
}

TEST_F(ControlsTest, TheDropDownListIsARoundedPanelWithNothingAboveOrBelowItsItems) {
    openHome();
    auto *box = new PhoneDropDown({QStringLiteral("Morning"), QStringLiteral("Afternoon"), QStringLiteral("Evening")}, page());
    // Placed by hand and not by a layout, with 16 px free at each side and enough room below for
    // the list to open.
    box->setGeometry(16, 120, page()->width() - 32, 52);
    box->show();
    box->showPopup();
    // The list lives in a window of its own, and that window, not the view inside it, carries the
    // mask and the outline.
    QWidget *popup = box->view()->window();
    ASSERT_TRUE(waitUntil([&] { return popup->isVisible(); }));
    QTest::qWait(30);
    ASSERT_TRUE(popup->testAttribute(Qt::WA_TranslucentBackground));
    const QRegion mask = popup->mask();
    // Two opposite corners fall outside the mask, which is what makes the panel round and not just
    // painted that way.
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(popup->width() - 1, popup->height() - 1)));
    // What the mask keeps is painted in full: a bare X server shows the rest black.
    EXPECT_EQ(translucentPixelsInMask(popup), 0);
    holdForLooking();
    const QRect list(box->view()->mapTo(popup, QPoint(0, 0)), box->view()->size());
    // The list may leave one pixel at the top and one at the bottom, room for the outline and for
    // nothing else. The last row of the popup is height - 1, hence the height - 2.
    EXPECT_LE(list.top(), 1);
    EXPECT_GE(list.bottom(), popup->height() - 2);
    // The outline runs all round the shape the mask leaves, its rounded corners included:
    // on each row, the first and last pixel the mask keeps carry it, and the last row is
    // the outline alone.
    {
        const QImage shown = popup->grab().toImage();
        // The three colour differences are added up and must stay under 24, so slight blending at
        // the rounded corners still passes as outline.
        const auto outlined = [&](int x, int y) {
            const QColor c = shown.pixelColor(x, y), want = PhoneDropDown::kListOutline;
            return std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) + std::abs(c.blue() - want.blue()) < 24;
        };
        // The rows near both ends cross the rounded corners and the middle one the straight sides.
        // On each, the search walks inwards from both sides to the first pixel that the mask
        // keeps.
        for (int y : {0, 2, 5, popup->height() / 2, popup->height() - 6, popup->height() - 3, popup->height() - 1}) {
            int first = 0, last = popup->width() - 1;
            while (first < last && !mask.contains(QPoint(first, y))) ++first;
            while (last > first && !mask.contains(QPoint(last, y))) --last;
            EXPECT_TRUE(outlined(first, y)) << "left of row " << y;
            EXPECT_TRUE(outlined(last, y)) << "right of row " << y;
            // The top and bottom rows are outline in their middle too. On the others the middle
            // must differ, or a panel filled with the outline's colour would pass.
            if (y == popup->height() - 1 || y == 0) EXPECT_TRUE(outlined((first + last) / 2, y)) << "row " << y;
            else EXPECT_FALSE(outlined((first + last) / 2, y)) << "inside row " << y;
        }
    }
    // The popup is a separate window, so it is drawn into the picture at its offset from the phone
    // window, both taken in screen coordinates.
    QImage picture = grabWithPopups(window.get());
    QPainter(&picture).drawImage(popup->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0)),
                                 popup->grab().toImage());
    QDir().mkpath(QStringLiteral(CORVELA_PICTURES_DIR));
    EXPECT_TRUE(picture.save(QStringLiteral(CORVELA_PICTURES_DIR "/phone_drop_down_open.png")));
    box->hidePopup();
}

// The open list writes its choices in the font of its box, whatever font the box's
// screen gives it.
TEST_F(ControlsTest, TheDropDownListUsesItsBoxsFont) {
    openHome();
    // The style sheet is set on the holder and not on the box, so the font comes from the
    // surroundings. The popup is its own window, and the font has to be carried over to it.
    const struct {
        const char *where;
        QString sheet; // of the box's holder
    } places[] = {
        {"the theme's box", QString()},
        {"a screen's larger, bold box", QStringLiteral("QComboBox { font-size: 19px; font-weight: 700; }")},
    };
    for (const auto &place : places) {
        SCOPED_TRACE(place.where);
        auto *holder = new QWidget(page());
        holder->setStyleSheet(place.sheet);
        holder->setGeometry(0, 100, page()->width(), 80);
        auto *box = new PhoneDropDown({QStringLiteral("Manager"), QStringLiteral("Sales"), QStringLiteral("Auditing")}, holder);
        box->setGeometry(16, 10, page()->width() - 32, 52);
        holder->show();
        click(box);
        QWidget *popup = box->view()->window();
        ASSERT_TRUE(waitUntil([&] { return popup->isVisible(); }));
        // QFontInfo tells which font is really used after matching. The comparison of the two font
        // strings further down also covers what was asked for, so both the request and the result
        // must agree.
        const QFontInfo boxFont(box->font()), listFont(box->view()->font());
        EXPECT_EQ(listFont.family().toStdString(), boxFont.family().toStdString());
        EXPECT_EQ(listFont.pixelSize(), boxFont.pixelSize());
        EXPECT_EQ(listFont.weight(), boxFont.weight());
        EXPECT_EQ(box->view()->font().toString().toStdString(), box->font().toString().toStdString());
        box->hidePopup();
        // The popup has to be hidden before its box is deleted along with the holder at the end of
        // the round.
        ASSERT_TRUE(waitUntil([&] { return !popup->isVisible(); }));
        delete holder;
    }
}

TEST_F(ControlsTest, ADropDownListOpensInsideThePhoneWindow) {
    openHome();
    // A window with screen room below it, where the list's own placement would go.
    window->move(0, 0);
    // A short window leaves screen below it, so a list placed by the screen's room alone would
    // hang out of the phone.
    window->resize(window->width(), 460);
    settle();
    // Guards the premise: without at least 150 px of screen under the window, staying inside it
    // would prove nothing.
    ASSERT_GT(window->screen()->availableGeometry().bottom(), window->geometry().bottom() + 150);
    // Taken in screen coordinates, because the geometry of the popup window is given in them too.
    const QRect room(window->mapToGlobal(QPoint(0, 0)), window->size());
    const struct {
        const char *where;
        int top, items;
        bool above;
    } places[] = {
        {"near the top", 100, 4, false},
        {"near the bottom", room.height() - 70, 4, true},
        {"a long list near the bottom", room.height() - 70, 24, true},
    };
    for (const auto &place : places) {
        SCOPED_TRACE(place.where);
        QStringList items;
        for (int i = 0; i < place.items; ++i) items << QStringLiteral("Choice %1").arg(i);
        auto *box = new PhoneDropDown(items, page());
        box->setGeometry(16, place.top, page()->width() - 32, 52);
        box->show();
        click(box);
        QWidget *popup = box->view()->window();
        ASSERT_TRUE(waitUntil([&] { return popup->isVisible(); }));
        const QRect list = popup->geometry();
        EXPECT_TRUE(room.contains(list)) << list.top() << ".." << list.bottom() << " in " << room.top() << ".." << room.bottom();
        const int boxTop = box->mapToGlobal(QPoint(0, 0)).y();
        // The list must clear the box only if it fits between the window's top and the box. A
        // longer one, such as 24 items may need, just has to stay inside the window.
        if (place.above && list.height() <= boxTop - room.top()) EXPECT_LE(list.bottom(), boxTop);
        // One pixel of overlap with the lower edge of the box is allowed.
        if (!place.above) EXPECT_GE(list.top(), boxTop + box->height() - 1);
        box->hidePopup();
        ASSERT_TRUE(waitUntil([&] { return !popup->isVisible(); }));
        delete box;
    }
}

TEST_F(ControlsTest, PullingAColumnDownRunsOneRefresh) {
    openHome();
    auto *scroll = new QScrollArea(page());
    auto *content = new QWidget;
    // Taller than the phone window, so that the column can really be scrolled away from its top
    // further down.
    content->setMinimumHeight(2000);
    scroll->setWidget(content);
    page()->layout()->addWidget(scroll);
    scroll->show();
    settle();
    int runs = 0;
    // A task that ends at once: the test counts how often the refresh is started and does not
    // depend on how long it takes.
    auto *pull = new PullToRefresh(scroll, [&runs]() -> QCoro::Task<void> {
        ++runs;
        co_return;
    });
    // Half the threshold must not start a refresh, while 40 px beyond it must. The distances come
    // from the class's constant, so the test follows a change of it.
    pullDown(scroll, PullToRefresh::kThreshold / 2);
    EXPECT_EQ(runs, 0) << "a short pull does nothing";
    pullDown(scroll, PullToRefresh::kThreshold + 40);
    // Waits for the end as well as the start. A refresh still running could otherwise be the
    // reason why the last pull does nothing.
    EXPECT_TRUE(waitUntil([&] { return runs == 1 && !pull->refreshing(); }));
    scroll->verticalScrollBar()->setValue(300);
    // The same distance that worked before, now with the column scrolled to 300, so the position
    // is the one thing that differs.
    pullDown(scroll, PullToRefresh::kThreshold + 40);
    EXPECT_EQ(runs, 1) << "only from the top of the column";
}

} // namespace
