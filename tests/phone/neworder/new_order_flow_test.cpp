// The phone's new-order road end to end against the fake shop server, by taps and keys,
// at 390 and 599 pixels wide; and the quick customer sheet in owner and sales sessions.

#include "neworder_fixture.h"

#include "features/customers/views/customer_profile_view.h"
#include "features/home/views/full_width_button.h"
#include "features/home/views/home_view.h"
#include "features/home/views/main_home_buttons.h"
#include "features/home/views/main_view.h"
#include "features/home/views/main_view_body.h"
#include "features/customers/views/quick_create_customer_sheet.h"
#include "features/orders/views/new_order_item_selection.h"
#include "features/orders/views/new_order_review_save.h"
#include "features/orders/views/new_order_service_tile.h"
#include "phone_widgets/elided_label.h"
#include "features/receipts/receipts.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_text_field.h"
#include "phone_widgets/icon_button.h"

#include <QLabel>
#include <QScrollArea>

using namespace corvela;
using namespace corvela::test;

namespace {

// Drives the screens with taps and keys and reads the outcome from the pages, the local lists and
// the operation log. The parameter is the window size, which each test hands to start(), so layout
// and flow are checked together. The helpers cover the two steps the tests share: adding a line on
// the item step, and saving on the review step.
class NewOrderFlowTest : public NewOrderTest, public ::testing::WithParamInterface<QSize> {
protected:
    // Adds one line through the entry form with the keyboard's next and done keys.
    void addLine(NewOrderItemSelection *items, const QString &name, const QString &price, int quantity) {
        // Only the name field is tapped. The focus check below then proves that the return key
        // alone carries the user to the price.
        click(items->nameField());
        typeText(items->nameField(), name);
        pressKey(items->nameField(), Qt::Key_Return);
        EXPECT_TRUE(items->priceField()->hasFocus()) << "next moves to the price";
        typeText(items->priceField(), price);
        // The form starts a line at quantity 1, so the loop makes quantity minus one taps: 3 needs
        // two taps on plus, and 1 needs none.
        for (int i = 1; i < quantity; ++i) click(items->plusButton());
        pressKey(items->priceField(), Qt::Key_Return);
    }

    // Saves on the review step and returns the order that now heads the list.
    Order saveAndLand() {
        // Must be called with the review step on top. Without it the expectation fails and an
        // empty Order comes back. Otherwise it waits for the route to reach home and lets the
        // screens settle before looking at the stack, since the save does not have to finish
        // within the tap.
        auto *review = page<NewOrderReviewSave>();
        EXPECT_NE(review, nullptr);
        if (!review) return {};
        click(review->saveButton());
        EXPECT_TRUE(waitUntil([this] { return path() == QStringLiteral("/home"); }));
        settle();
        EXPECT_EQ(nav()->stackPaths(), QStringList{QStringLiteral("/home")}) << "the flow's screens are gone";
        return AppData::orders().orders().first();
    }
};

// Follows one order from Home through customer, items and review to the server. The data is set up
// before the first tap, and each step asserts its route before the next page is looked up.
TEST_P(NewOrderFlowTest, FromSearchToSavedOrderUploadedOnceAndPrinted) {
    start(GetParam());
    setTax(0.15);
    // Run to completion before the order is made, because the print job expected after the save
    // depends on this setting.
    runTask(Receipts::setAutoPrint(true));
    Customer both = person(QStringLiteral("CUS-BOTH"), QStringLiteral("Sam Amankwah"), QStringLiteral("0241110002"));
    holdOnServer(person(QStringLiteral("CUS-S1"), QStringLiteral("Amanda Owusu"), QStringLiteral("0241110001")));
    holdOnServer(both);
    // The same identifier under two names: the newer one on the server, the older one on the
    // phone. The search has to merge them into one row and show the server's name.
    Customer stale = both;
    stale.name = QStringLiteral("Sam A. (old copy)");
    holdLocally(stale);
    holdLocally(person(QStringLiteral("CUS-L1"), QStringLiteral("Kwame Ampong"), QStringLiteral("0200000003")));
    holdLocally(person(QStringLiteral("CUS-L2"), QStringLiteral("Yaw Boadu"), QStringLiteral("0200000004")));

    // From Home's own button, tapped.
    ASSERT_EQ(path(), QStringLiteral("/home"));
    auto *main = page<MainView>();
    ASSERT_NE(main, nullptr);
    auto *home = qobject_cast<HomeView *>(main->body()->tabScreen());
    ASSERT_NE(home, nullptr);
    FullWidthButton *create = home->buttons()->createButton();
    ASSERT_TRUE(create->isVisible());
    EXPECT_EQ(create->text(), QStringLiteral("Create new order"));
    // A widget scrolled out of its viewport still counts as visible to Qt, so the check above is
    // not enough for a tap. The column is scrolled until the button is really on screen.
    home->column()->ensureWidgetVisible(create);
    click(create);
    settle();
    ASSERT_EQ(path(), QStringLiteral("/newOrderCustomer"));
    auto *search = page<NewOrderCustomerSearch>();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->displayState(), QStringLiteral("placeholder"));
    grab(QStringLiteral("1-customer-empty"));
    click(search->searchField());
    typeText(search->searchField(), QStringLiteral("am"));
    // Waits for both server matches, as the local ones alone would give a different list. The
    // query "am" then yields Amanda and Sam from the server, followed by Kwame from the phone. The
    // old copy of Sam is dropped as a duplicate, and Yaw Boadu has no "am" in his name.
    ASSERT_TRUE(waitUntil([&] { return search->remoteMatches().size() == 2; }));
    EXPECT_EQ(names(search->results()), (QStringList{QStringLiteral("Amanda Owusu"), QStringLiteral("Sam Amankwah"),
                                                     QStringLiteral("Kwame Ampong")}));
    grab(QStringLiteral("1-customer-results"));
    // Rows count from zero, so row 1 is Sam Amankwah, the customer held on both sides.
    tapRow(search->results(), 1);
    settle();
    ASSERT_EQ(path(), QStringLiteral("/newOrderItems"));

    auto *items = page<NewOrderItemSelection>();
    ASSERT_NE(items, nullptr);
    // Wash & Fold is already chosen when the step opens. Tapping Ironing adds to it instead of
    // replacing it, as the header shows.
    click(items->tile(ServiceType::ironing));
    EXPECT_EQ(items->formHeader()->text(), QStringLiteral("Add Wash & Fold + Ironing Item"));
    addLine(items, QStringLiteral("Duvet Cover"), QStringLiteral("45"), 3);
    ASSERT_EQ(items->items().size(), 1);
    EXPECT_EQ(items->items()[0].quantityLabel, QStringLiteral("3 kg"));
    EXPECT_EQ(items->items()[0].servicesLabel(), QStringLiteral("Wash & Fold + Ironing"));
    EXPECT_TRUE(items->nameField()->hasFocus()) << "ready for the next line";
    // The counter has to fall back from 3 to 1 once the line is added, because the next addLine()
    // counts its plus taps from 1.
    EXPECT_EQ(items->quantityLabel()->text(), QStringLiteral("1 kg"));
    addLine(items, QStringLiteral("Shirt"), QStringLiteral("20"), 1);
    ASSERT_EQ(items->items().size(), 2);
    settle();
    grab(QStringLiteral("2-items"));
    // A negative distance drags to the left, here 20 pixels short of the row's full width. One
    // such swipe removes the line without a further question.
    swipe(items->lineRow(0), -items->lineRow(0)->width() + 20);
    ASSERT_EQ(items->items().size(), 1);
    EXPECT_EQ(waitForSnackBar(items)->message(), QStringLiteral("Duvet Cover removed"));
    grab(QStringLiteral("2-items-removed"));
    ASSERT_TRUE(pressSnackBarAction(items));
    ASSERT_EQ(items->items().size(), 2);
    EXPECT_EQ(items->items()[0].name, QStringLiteral("Duvet Cover")) << "back at its index";
    EXPECT_EQ(items->confirmButton()->text(), QStringLiteral("Confirm 2 Items"));
    click(items->confirmButton());
    settle();
    ASSERT_EQ(path(), QStringLiteral("/newOrderReview"));

    auto *review = page<NewOrderReviewSave>();
    ASSERT_NE(review, nullptr);
    EXPECT_TRUE(review->summaryText().contains(QStringLiteral("Tax (15%)")));
    // The price typed is for the whole line and is not multiplied by the quantity: 45 + 20 = 65,
    // and 15% tax brings it to 74.75. Multiplying by the 3 kg would give 155 before tax.
    EXPECT_TRUE(review->summaryText().contains(QStringLiteral("GH\u20B5 74.75")));
    grab(QStringLiteral("3-review"));
    // The save asks the engine to send at once: the upload waits on the server until the
    // order as saved has been looked at.
    server.holdNext(QStringLiteral("POST"), QStringLiteral("/api/v1/shop/orders/mobile"));
    const Order saved = saveAndLand();
    EXPECT_EQ(saved.customer->id, QStringLiteral("CUS-BOTH"));
    EXPECT_EQ(saved.customer->name, QStringLiteral("Sam Amankwah")) << "the server's copy was picked";
    EXPECT_DOUBLE_EQ(saved.amount, 65 * 1.15);
    EXPECT_EQ(storedOrders(saved.id), 1);
    // The upload is still held at this point, so the receipt has to print from the local order
    // without waiting for the server.
    EXPECT_TRUE(waitUntil([&] { return printing.jobs.size() == 1; }));
    EXPECT_EQ(printing.jobs, QStringList{QStringLiteral("Receipt ") + saved.id});

    QString opId;
    for (const OpLogEntry &op : ops())
        if (op.domain == QStringLiteral("orders") && op.verb == QStringLiteral("create")) opId = op.opId;
    ASSERT_FALSE(opId.isEmpty());
    // The identifier has been read from the log by now, so the upload may go ahead. It is also the
    // key by which the requests are counted after drain().
    server.clearFaults();
    server.releaseHeld();
    drain();
    EXPECT_EQ(requestsWithKey(opId), 1) << "sent once, keyed by its create operation";
    int onServer = 0;
    for (const Json &o : shop().orders)
        if (o.value("id", std::string()) == saved.id.toStdString()) ++onServer;
    // Counts by order identifier where the check above counts by request key. A second copy sent
    // under another key would slip past that one but show up here.
    EXPECT_EQ(onServer, 1);
}

// Covers the two ways into the item step that bypass the search: from a customer's profile, and
// with no customer at all.
TEST_P(NewOrderFlowTest, FromAProfileAndAsAWalkIn) {
    start(GetParam());
    const Customer ama = person(QStringLiteral("CUS-AMA"), QStringLiteral("Ama Serwaa"), QStringLiteral("0244000999"));
    // Known to the server too: the drain under way keeps her identifier.
    holdLocally(ama);
    holdOnServer(ama);
    open(RouteRequests::customerProfile(ama));
    auto *profile = page<CustomerProfileView>();
    ASSERT_NE(profile, nullptr);
    click(profile->startOrderButton());
    settle();
    ASSERT_EQ(path(), QStringLiteral("/newOrderItems")) << "the customer step is skipped";
    auto *items = page<NewOrderItemSelection>();
    addLine(items, QStringLiteral("Kaba"), QStringLiteral("30"), 1);
    click(items->confirmButton());
    settle();
    EXPECT_EQ(saveAndLand().customer->id, QStringLiteral("CUS-AMA"));
    // The save must also show on the customer's own record in the local list, not just in the
    // order.
    EXPECT_EQ(AppData::customers().byId(QStringLiteral("CUS-AMA"))->totalOrders, 1);

    open(RouteRequests::newOrderItems());
    // Looked up again because the first order's pages left the stack when it was saved. The
    // earlier pointer must not be used for the second order.
    items = page<NewOrderItemSelection>();
    EXPECT_EQ(items->findChild<ElidedLabel *>(QStringLiteral("briefName"))->text(), QStringLiteral("Guest Customer"));
    EXPECT_TRUE(items->findChild<QLabel *>(QStringLiteral("briefLine"))->text().isEmpty());
    addLine(items, QStringLiteral("Towel"), QStringLiteral("10"), 1);
    click(items->confirmButton());
    settle();
    EXPECT_TRUE(page<NewOrderReviewSave>()->summaryText().contains(QStringLiteral("Guest Customer")));
    const Order walkIn = saveAndLand();
    EXPECT_EQ(walkIn.customer->name, QStringLiteral("Guest"));
    // Saved without an identifier; the sync under way may already have the server's name for it.
    EXPECT_NE(walkIn.customer->id, QStringLiteral("CUS-AMA"));
    EXPECT_TRUE(walkIn.customer->phone.isEmpty());
}

// A name stored before names had a limit keeps to one line with an ellipsis: the item
// form stays as wide as the screen and in reach of a tap.
TEST_P(NewOrderFlowTest, AVeryLongCustomerNameLeavesTheItemStepInsideTheScreen) {
    start(GetParam());
    // The basket sign lies outside the basic plane and takes two UTF-16 units, so the start counts
    // 7. Each round adds 14, and the loop stops after twelve rounds at 175, the first length not
    // below 165.
    QString name = QStringLiteral("Nana \U0001F9FA");
    while (name.size() < 165) name += QStringLiteral(" Akosua Serwaa");
    const Customer nana = person(QStringLiteral("CUS-NANA"), name, QStringLiteral("0244000777"));
    holdLocally(nana);
    open(RouteRequests::newOrderItems(nana));
    auto *items = page<NewOrderItemSelection>();
    ASSERT_NE(items, nullptr);
    auto *brief = items->findChild<ElidedLabel *>(QStringLiteral("briefName"));
    ASSERT_NE(brief, nullptr);
    EXPECT_TRUE(brief->isElided());
    grab(QStringLiteral("new-order-items-long-name"));
    for (QWidget *w : {static_cast<QWidget *>(items->nameField()), static_cast<QWidget *>(items->priceField()),
                       static_cast<QWidget *>(items->addButton())}) {
        // Positions are taken relative to the window, so offsets of the parents in between are
        // included. QRect::right() is the last pixel inside the rectangle, hence the strict
        // comparison: in a window 390 wide it may be 389 at most.
        const QRect shown(w->mapTo(window.get(), QPoint(0, 0)), w->size());
        // Across, that is: the form scrolls down, never sideways.
        EXPECT_TRUE(shown.left() >= 0 && shown.right() < window->width())
            << w->objectName().toStdString() << " at " << shown.x() << "+" << shown.width();
    }
    addLine(items, QStringLiteral("Kaba"), QStringLiteral("30"), 1);
    EXPECT_EQ(items->items().size(), 1);
}

// Runs each TEST_P above once per size; the value arrives through GetParam().
INSTANTIATE_TEST_SUITE_P(PhoneSizes, NewOrderFlowTest, ::testing::Values(kPhoneSmall, kPhoneWide));

// Tests the sheet that makes a customer in the middle of an order. The helpers follow its use:
// openSheet() reaches it through the search step, fill() replaces both fields, and submit() sends
// it with the keyboard. The session set up before openSheet() decides whether the new customer is
// queued for the server.
class QuickCustomerTest : public NewOrderTest {
protected:
    // The query is typed into the search first, because the sheet takes it over as its starting
    // text. The result stays null if no sheet turns up before the wait ends.
    QuickCreateCustomerSheet *openSheet(const QString &query) {
        open(RouteRequests::newOrderCustomer());
        auto *search = page<NewOrderCustomerSearch>();
        click(search->searchField());
        typeText(search->searchField(), query);
        click(search->createButton());
        QuickCreateCustomerSheet *sheet = nullptr;
        waitUntil([&] { return (sheet = window->findChild<QuickCreateCustomerSheet *>()) && sheet->isVisible(); });
        return sheet;
    }
    void fill(QuickCreateCustomerSheet *sheet, const QString &name, const QString &phone) {
        // Cleared first, since typing adds to whatever the sheet took over from the search.
        sheet->nameField()->edit()->clear();
        sheet->phoneField()->edit()->clear();
        typeText(sheet->nameField()->edit(), name);
        typeText(sheet->phoneField()->edit(), phone);
    }
    // Submits with the done key; true once the flow moved on to the items.
    bool submit(QuickCreateCustomerSheet *sheet) {
        pressKey(sheet->phoneField()->edit(), Qt::Key_Return);
        return waitUntil([this] { return path() == QStringLiteral("/newOrderItems"); });
    }
};

TEST_F(QuickCustomerTest, AnOwnerSessionQueuesTheCustomerAndTheServerGetsIt) {
    start();
    QuickCreateCustomerSheet *sheet = openSheet(QStringLiteral("0244 555 111"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->nameField()->edit()->hasFocus());
    EXPECT_EQ(sheet->phoneField()->text(), QStringLiteral("0244 555 111"));
    typeText(sheet->nameField()->edit(), QStringLiteral("  Efua Owusu "));
    ASSERT_TRUE(submit(sheet));
    const Customer made = AppData::customers().customers().first();
    // The identifier is made on the phone: the four characters of "CUS-" and eight more.
    EXPECT_TRUE(made.id.startsWith(QStringLiteral("CUS-")) && made.id.size() == 12);
    EXPECT_EQ(made.name, QStringLiteral("Efua Owusu"));
    EXPECT_EQ(made.phone, QStringLiteral("0244 555 111"));
    EXPECT_EQ(queued(QStringLiteral("customers"), QStringLiteral("create")), 1);
    drain();
    // Found under the identifier made on the phone, so the server must keep it and not assign its
    // own.
    EXPECT_FALSE(serverRecord(shop().customers, made.id).is_null());
}

TEST_F(QuickCustomerTest, KnownPhonesAreReusedAndEmptyPhonesAlwaysCreate) {
    start();
    const Customer known = person(QStringLiteral("CUS-K"), QStringLiteral("Kojo"), QStringLiteral("0244000111"));
    holdLocally(known);
    // Counted after the known customer is in place, so that only operations caused by the sheet
    // can change it.
    const qsizetype before = ops().size();
    QuickCreateCustomerSheet *sheet = openSheet(QString());
    // The name differs and the number has spaces around it: the match goes by the trimmed phone
    // alone, and the stored name wins over the typed one.
    fill(sheet, QStringLiteral("Another Name"), QStringLiteral("  0244000111 "));
    ASSERT_TRUE(submit(sheet));
    EXPECT_EQ(page<NewOrderItemSelection>()->findChild<ElidedLabel *>(QStringLiteral("briefName"))->text(), QStringLiteral("Kojo"));
    EXPECT_EQ(qsizetype(ops().size()), before) << "nothing written";
    EXPECT_EQ(AppData::customers().customers().size(), 1);

    // Two rounds with the same name and no phone. Each must add a customer, even the second, which
    // follows an identical one: 1 known + 2 made = 3.
    for (int i = 0; i < 2; ++i) {
        nav()->go(RouteRequests::home());
        settle();
        sheet = openSheet(QString());
        fill(sheet, QStringLiteral("Kojo"), QString());
        ASSERT_TRUE(submit(sheet));
    }
    EXPECT_EQ(AppData::customers().customers().size(), 3) << "an empty phone never looks anything up";
}

TEST_F(QuickCustomerTest, AKnownCustomerIsFoundByTheirNumberInAnyFormAndNotMadeTwice) {
    start();
    holdLocally(person(QStringLiteral("CUS-AKUA"), QStringLiteral("Akua Owusu"), QStringLiteral("020 111 2233")));
    // Differs from Akua's number in the last digit only, so a match that is too loose would bring
    // up both names.
    holdLocally(person(QStringLiteral("CUS-KOFI"), QStringLiteral("Kofi Mensah"), QStringLiteral("020 111 2234")));
    // Only on the server so far: its search goes by the same rule.
    holdOnServer(person(QStringLiteral("CUS-ABENA"), QStringLiteral("Abena Sarpong"), QStringLiteral("+233 24 400 0111")));
    struct Case {
        const char *typed;
        QStringList names;
    };
    // A leading 0, the country code +233 and neither of them all lead to the same number, and a
    // part of it is enough: 1112233 lies within 0201112233 but not within 0201112234. The last
    // case crosses forms the other way, from a local number to one stored with +233.
    const Case cases[] = {
        {"0201112233", {"Akua Owusu"}},
        {"+233 20 111 2233", {"Akua Owusu"}},
        {"201112233", {"Akua Owusu"}},
        {"111 2233", {"Akua Owusu"}},
        {"0244000111", {"Abena Sarpong"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        open(RouteRequests::newOrderCustomer());
        auto *search = page<NewOrderCustomerSearch>();
        click(search->searchField());
        typeText(search->searchField(), QString::fromUtf8(c.typed));
        // Waits for the exact list, because the server's matches arrive later than the local ones.
        ASSERT_TRUE(waitUntil([&] { return names(search->results()) == c.names; }));
        EXPECT_EQ(search->displayState(), QStringLiteral("results"));
        if (QByteArray(c.typed).startsWith('+')) grab(QStringLiteral("new-order-customer-by-number"));
        nav()->go(RouteRequests::home());
        settle();
    }

    // Made as new with the number in another form: the known customer, and nothing written.
    const qsizetype before = ops().size();
    QuickCreateCustomerSheet *sheet = openSheet(QStringLiteral("0201112233"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->phoneField()->text(), QStringLiteral("0201112233"));
    typeText(sheet->nameField()->edit(), QStringLiteral("Akua Owusu"));
    ASSERT_TRUE(submit(sheet));
    // The stored spelling with spaces appears, not the one typed without them, which shows that
    // the known record was taken.
    EXPECT_EQ(page<NewOrderItemSelection>()->findChild<QLabel *>(QStringLiteral("briefLine"))->text(),
              QStringLiteral("020 111 2233"));
    EXPECT_EQ(qsizetype(ops().size()), before);
    // Still Akua and Kofi: finding Abena through the server's search did not add her to the local
    // list.
    EXPECT_EQ(AppData::customers().customers().size(), 2);
}

TEST_F(QuickCustomerTest, TheFieldRulesShowUnderTheFields) {
    start();
    // The app is reopened for each size while the data from start() stays, so the check for an
    // empty customer list in the second round covers the first as well.
    for (QSize size : {kPhoneSmall, kPhoneWide}) {
        openApp(size);
        settle();
        // Close enough to a number to land in the phone field, yet refused on submit. With the
        // name left empty, both messages must show after a single tap.
        QuickCreateCustomerSheet *sheet = openSheet(QStringLiteral("+123456"));
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->phoneField()->text(), QStringLiteral("+123456"));
        click(sheet->submitButton());
        EXPECT_EQ(sheet->nameField()->message(), QStringLiteral("Name is required"));
        EXPECT_EQ(sheet->phoneField()->message(), QStringLiteral("Enter a valid phone number or leave it empty"));
        grab(QStringLiteral("quick-sheet-messages"));
        EXPECT_EQ(path(), QStringLiteral("/newOrderCustomer"));
        EXPECT_TRUE(AppData::customers().customers().isEmpty());
        click(window->findChild<QPushButton *>(QStringLiteral("quickCreateSkip")));
        settle();
        auto *search = page<NewOrderCustomerSearch>();
        EXPECT_EQ(search->searchField()->text(), QStringLiteral("+123456")) << "Skip leaves the step as it was";
    }
}

// Unlike an owner's, a sales session must not queue the customer separately. The log is checked
// for that both after the sheet and after the save.
TEST_F(QuickCustomerTest, ASalesSessionKeepsTheCustomerLocalUntilItsOrder) {
    start();
    AppData::setStaffSessionFacts(QStringLiteral("ADMIN-7"), QStringLiteral("sales"));
    // The branch is given only here, not in the facts above, so the order's BR-2 further down has
    // to come from this session.
    Json session = Json::object();
    session["id"] = "ADMIN-7";
    session["branchId"] = "BR-2";
    session["role"] = "sales";
    runTask(AppData::setStaffSession(session));
    // Letters go into the name field, so the sheet can be submitted as it opens, with the phone
    // left empty.
    QuickCreateCustomerSheet *sheet = openSheet(QStringLiteral("Abena"));
    ASSERT_TRUE(submit(sheet));
    EXPECT_EQ(queued(QStringLiteral("customers"), QStringLiteral("create")), 0);
    auto *items = page<NewOrderItemSelection>();
    typeText(items->nameField(), QStringLiteral("Dress"));
    typeText(items->priceField(), QStringLiteral("25"));
    click(items->addButton());
    click(items->confirmButton());
    settle();
    click(page<NewOrderReviewSave>()->saveButton());
    ASSERT_TRUE(waitUntil([this] { return path() == QStringLiteral("/home"); }));
    const Order saved = AppData::orders().orders().first();
    EXPECT_EQ(saved.branchId, QStringLiteral("BR-2"));
    EXPECT_EQ(saved.createdBy, QStringLiteral("ADMIN-7"));
    EXPECT_EQ(queued(QStringLiteral("customers"), QStringLiteral("create")), 0);
    const OpLogEntry create = lastOp();
    ASSERT_EQ(create.domain, QStringLiteral("orders"));
    EXPECT_TRUE(create.payloadJson.contains(QStringLiteral("Abena"))) << "the customer travels inside its order";
}

} // namespace
