// The Customers tab and a customer's profile: filters, roles, history, edit and delete.

#include "neworder_fixture.h"
#include "server_adoption.h"

#include "core/sync/op_log_sync.h"
#include "features/customers/views/customer_card_list.h"
#include "features/customers/views/customer_profile_view.h"
#include "features/customers/views/customers_view.h"
#include "features/orders/views/all_orders_view.h"
#include "features/orders/views/order_card_list.h"
#include "features/customers/views/quick_create_customer_sheet.h"
#include "phone_widgets/empty_state_placeholder.h"
#include "phone_widgets/icon_button.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_chip.h"
#include "phone_widgets/phone_drop_down.h"
#include "phone_widgets/phone_text_field.h"
#include "ui/main_app_colors.h"
#include "ui_test.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace corvela;
using namespace corvela::test;

namespace {

// The test parameter is the window size, so each case below runs once for every size listed at the
// end.
class CustomersScreensTest : public NewOrderTest, public ::testing::WithParamInterface<QSize> {
protected:
    // The tab as the home shell shows it: under the current page.
    CustomersView *showTab() {
        // The current page is the parent, so Qt destroys the tab together with that page. No
        // layout places it, hence the explicit geometry and the raise() above the page's own
        // content.
        auto *tab = new CustomersView(nav()->currentPage());
        tab->setGeometry(nav()->currentPage()->rect());
        tab->show();
        tab->raise();
        return tab;
    }
    // The staff identifier and the role are set or cleared together. No role means that the owner
    // is signed in, not a member of staff.
    static void setRole(const std::optional<QString> &role) {
        AppData::setStaffSessionFacts(role ? std::optional<QString>(QStringLiteral("ADMIN-5")) : std::nullopt, role);
    }
    // Each of the first two customers satisfies different filter pills, and Yaw satisfies none but
    // "all", so a pill that lets everyone through is noticed.
    void seed() {
        Customer owes = person(QStringLiteral("CUS-1"), QStringLiteral("AKOSUA Mensah"), QStringLiteral("0244 111 222"));
        owes.outstandingBalance = 0.01;
        Customer regular = person(QStringLiteral("CUS-2"), QStringLiteral("Kojo Antwi"), QStringLiteral("0555111333"));
        regular.tier = QStringLiteral("Regular");
        regular.outstandingBalance = 0;
        regular.lastOrderDate = QStringLiteral("Mar 2025");
        holdLocally(owes);
        holdLocally(regular);
        holdLocally(person(QStringLiteral("CUS-3"), QStringLiteral("Yaw"), QStringLiteral("0200")));
    }
};

TEST_P(CustomersScreensTest, FiltersSearchAndTheAddButton) {
    start(GetParam());
    CustomersView *tab = showTab();
    EXPECT_TRUE(tab->emptyState()->isVisible()) << "no customers at all";
    EXPECT_TRUE(tab->addButton()->isVisible());
    seed();
    EXPECT_EQ(tab->list()->count(), 3) << "the tab follows the repository";
    struct Case {
        CustomerFilter filter;
        const char *search;
        QStringList names;
    };
    // The expected names also fix the order: Kojo was added after Akosua and is listed before her.
    // "111" finds both, across the spaces in her phone number.
    const Case cases[] = {
        {CustomerFilter::all, "111", {"Kojo Antwi", "AKOSUA Mensah"}},
        {CustomerFilter::all, "  akosua ", {"AKOSUA Mensah"}},
        {CustomerFilter::outstanding, "", {"AKOSUA Mensah"}},
        {CustomerFilter::vip, "", {"Kojo Antwi"}},
        {CustomerFilter::recent, "", {"Kojo Antwi"}},
        {CustomerFilter::vip, "yaw", {}},
    };
    // The pill and the search text stay as the previous case left them, so each case sets both.
    for (const Case &c : cases) {
        click(tab->filterPill(c.filter));
        tab->searchField()->clear();
        typeText(tab->searchField(), QString::fromLatin1(c.search));
        const QStringList &expected = c.names;
        EXPECT_EQ(names(tab->list()), expected) << c.search;
        EXPECT_EQ(tab->emptyState()->isVisible(), expected.isEmpty());
    }
    click(tab->filterPill(CustomerFilter::all));
    tab->searchField()->clear();
    grab(QStringLiteral("customers-tab"));

    // The text is changed and cleared after each setRole(), which makes the tab update with the
    // new role before the button is checked.
    for (const char *role : {"manager", "sales", "auditing"}) {
        setRole(QString::fromLatin1(role));
        tab->searchField()->setText(QStringLiteral("x"));
        tab->searchField()->clear();
        EXPECT_EQ(tab->addButton()->isVisible(), QLatin1String(role) != QLatin1String("auditing")) << role;
    }
    // The loop ended with the auditing role, for which the add button is hidden. The click below
    // needs the owner back.
    setRole(std::nullopt);
    click(tab->addButton());
    QuickCreateCustomerSheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = window->findChild<QuickCreateCustomerSheet *>()) != nullptr; }));
    EXPECT_TRUE(sheet->nameField()->text().isEmpty() && sheet->phoneField()->text().isEmpty());
    typeText(sheet->nameField()->edit(), QStringLiteral("Esi"));
    // The main button reads as written, with its forward arrow, filled with the shop's
    // primary colour.
    EXPECT_EQ(shownText(sheet->submitButton()->text()), QStringLiteral("Create & Continue  ") + QChar(0xE5C8));
    // The pixel is taken 20 in from the left edge at half height, away from the centred label, so
    // it shows the fill and not a letter.
    const QImage face = sheet->submitButton()->grab().toImage();
    EXPECT_EQ(face.pixelColor(20, face.height() / 2).name(), MainAppColors::of(sheet).primary().name());
    grab(QStringLiteral("customers-quick-create"));
    click(sheet->submitButton());
    // The three seeded customers and the new one make four. The newest is listed first, which is
    // why row 0 below is Esi.
    ASSERT_TRUE(waitUntil([&] { return tab->list()->count() == 4; }));
    EXPECT_EQ(tab->list()->customers().first().name, QStringLiteral("Esi"));
    tapRow(tab->list(), 0);
    settle();
    EXPECT_EQ(path(), QStringLiteral("/customerProfile"));
}

// The profile makes its cards in batches as the list scrolls. A change to one order must replace
// that order's card only: the other cards keep their widgets and the list keeps its position.
TEST_P(CustomersScreensTest, ProfileKeepsItsPlaceAndCardsAcrossABurstOfChanges) {
    start(GetParam());
    Customer ama = person(QStringLiteral("CUS-AMA"), QStringLiteral("Ama Serwaa"), QStringLiteral("0244000999"));
    // Known to the server too: the orders' answers keep her identifier.
    holdLocally(ama);
    holdOnServer(ama);
    // Five batches leave plenty of orders without a card, even after the list has been scrolled to
    // its end once.
    const int total = CustomerProfileView::kCardBatch * 5;
    for (int i = 0; i < total; ++i) {
        // The number is padded to three digits, so 7 becomes TR-H007. The history starts with the
        // earliest order, so this number is also the position of the card.
        AppData::recordNewOrder(order(QStringLiteral("TR-H%1").arg(i, 3, 10, QChar('0')), 10 + i, QStringLiteral("CUS-AMA")));
        if (i < 50)
            AppData::recordNewOrder(order(QStringLiteral("TR-X%1").arg(i, 3, 10, QChar('0')), 10 + i, QStringLiteral("CUS-OTHER")));
    }
    flush();
    // Sent first: an answer's echo landing amid the changes below would remake its card.
    // Two hundred and fifty requests: a busy machine needs more than one hang deadline.
    runTask(OpLogSync::drainAll(), 3 * kHangDeadline);
    open(RouteRequests::customerProfile(ama));
    auto *profile = page<CustomerProfileView>();
    // The figure counts all of the customer's orders, including those that have no card yet.
    EXPECT_EQ(profile->totalOrdersText(), QString::number(total));
    // Cards are made for the first orders only, then as the list scrolls to its end.
    EXPECT_EQ(profile->historyCards().size(), CustomerProfileView::kCardBatch);
    auto *scroll = profile->findChild<QScrollArea *>(QStringLiteral("profileScroll"));
    ASSERT_NE(scroll, nullptr);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    EXPECT_TRUE(waitUntil([&] { return profile->historyCards().size() == 2 * CustomerProfileView::kCardBatch; }));
    for (int i = 0; i < 10; ++i) settle(); // laid out
    // One viewport height down is away from the top, so a list that was rebuilt and jumped back to
    // its start would be noticed.
    const int place = scroll->viewport()->height();
    scroll->verticalScrollBar()->setValue(place);
    for (int i = 0; i < 10; ++i) settle();
    // The widgets themselves are remembered, because equal text could not tell a card that was
    // kept from one that was made again.
    const QList<QWidget *> before = profile->historyCards();
    ASSERT_GE(before.size(), 2 * CustomerProfileView::kCardBatch);
    // Some orders must still be without a card, otherwise the second case would not cover a change
    // beyond the cards.
    ASSERT_LT(before.size(), total);

    struct Case {
        const char *what;
        QStringList ids;
        QList<int> remade; // positions of cards made again
    };
    const std::vector<Case> cases = {
        {"another customer's orders", {"TR-X003", "TR-X040", "TR-X041"}, {}},
        {"this customer's orders in view and beyond the cards", {"TR-H002", "TR-H035", "TR-H149"}, {2, 35}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The orders change one after another with no settle() between them, so the profile has to
        // cope with the whole burst at once.
        for (const QString &id : c.ids) {
            Order o = *AppData::orders().byId(id);
            o.status = OrderStatus::Ready;
            AppData::orders().update(o, false);
        }
        settle();
        EXPECT_EQ(scroll->verticalScrollBar()->value(), place);
        const QList<QWidget *> after = profile->historyCards();
        ASSERT_EQ(after.size(), before.size());
        // A card outside the remade list must be the same widget as before, and a card inside it
        // must be a different one. An update that did nothing therefore fails as well.
        for (int i = 0; i < after.size(); ++i) EXPECT_EQ(after[i] == before[i], !c.remade.contains(i)) << i;
    }
    // A new widget alone is not enough: card 35 must also show the status that was just set.
    QStringList texts;
    for (auto *l : profile->historyCards()[35]->findChildren<QLabel *>()) texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Ready"))) << texts.join('|').toStdString();
    EXPECT_TRUE(saveGrab(window.get(), CORVELA_PICTURES_DIR "/customer-profile-long-history.png"));
}

// One customer is followed through the figures, the history, an edit and each role. The edit is
// checked in the profile, in the repository and in the queue of changes for the server.
TEST_P(CustomersScreensTest, ProfileFiguresHistoryEditAndRoles) {
    start(GetParam());
    Customer ama = person(QStringLiteral("CUS-AMA"), QStringLiteral("Ama Serwaa Boateng"), QStringLiteral("0244000999"));
    ama.outstandingBalance = 12.5;
    holdLocally(ama);
    Order byId = order(QStringLiteral("TR-1"), 40, QStringLiteral("CUS-AMA"));
    // This order carries no customer identifier. It counts towards the two orders in the profile
    // only because its phone equals the customer's.
    Order byPhone = order(QStringLiteral("TR-2"), 25, QString());
    byPhone.customer.edit().phone = ama.phone;
    byPhone.status = OrderStatus::Delivered;
    AppData::recordNewOrder(byId);
    AppData::recordNewOrder(byPhone);
    flush();
    open(RouteRequests::customerProfile(ama));
    auto *profile = page<CustomerProfileView>();
    EXPECT_EQ(profile->outstandingText(), QStringLiteral("GH\u20B5 12.50"));
    EXPECT_TRUE(profile->pastDueShown());
    EXPECT_EQ(profile->totalOrdersText(), QStringLiteral("2"));
    ASSERT_EQ(profile->historyCards().size(), 2);
    QStringList firstCard;
    for (auto *l : profile->historyCards()[0]->findChildren<QLabel *>()) firstCard << l->text();
    EXPECT_TRUE(firstCard.contains(QStringLiteral("Order TR-1"))) << "the list reversed: the earlier order first";
    EXPECT_TRUE(firstCard.contains(QStringLiteral("Pending")));

    // Saving the customer and the orders may already have queued changes, so the edit is measured
    // as one more than before.
    const int updatesBefore = queued(QStringLiteral("customers"), QStringLiteral("update"));
    click(profile->editButton());
    BottomSheet *sheet = nullptr;
    // The wait stores the sheet while testing for it, so the pointer is set as soon as the wait
    // succeeds.
    ASSERT_TRUE(waitUntil([&] { return (sheet = openSheet(window.get())) != nullptr; }));
    auto *address = sheet->findChild<QLineEdit *>(QStringLiteral("editAddress"));
    auto *name = sheet->findChild<QLineEdit *>(QStringLiteral("editName"));
    // Selecting first makes the typed text replace the old name instead of adding to it. The typed
    // spaces at both ends are gone from the name after saving.
    name->selectAll();
    typeText(name, QStringLiteral(" Ama S. Boateng "));
    grab(QStringLiteral("profile-edit-sheet"));
    EXPECT_TRUE(address->text().isEmpty());
    click(sheet->findChild<QPushButton *>(QStringLiteral("saveCustomer")));
    // The save takes effect in its own time, so the new name in the profile is the signal that the
    // checks below can begin.
    ASSERT_TRUE(waitUntil([&] { return profile->customer().name == QStringLiteral("Ama S. Boateng"); }));
    // No tier was set on this customer. After the save the badge shows Regular, the same value
    // that startingTier() gives for a missing tier.
    EXPECT_EQ(profile->tierBadgeText(), QStringLiteral("REGULAR"));
    EXPECT_EQ(profile->addressText(), QString()) << "an empty address line";
    // An address saved empty differs from one never given: its line is still shown, with no text
    // in it.
    EXPECT_TRUE(profile->findChild<QWidget *>(QStringLiteral("profileAddress"))->isVisibleTo(profile));
    EXPECT_EQ(AppData::customers().byId(ama.id)->name, QStringLiteral("Ama S. Boateng"));
    EXPECT_EQ(queued(QStringLiteral("customers"), QStringLiteral("update")), updatesBefore + 1);
    grab(QStringLiteral("profile"));

    struct Role {
        std::optional<QString> role;
        bool start, edit, del;
    };
    // The rights shrink step by step: the owner may do everything, a manager may not delete, sales
    // may only start an order, and auditing may do none of the three.
    const Role roles[] = {{std::nullopt, true, true, true},
                          {QStringLiteral("manager"), true, true, false},
                          {QStringLiteral("sales"), true, false, false},
                          {QStringLiteral("auditing"), false, false, false}};
    for (const Role &r : roles) {
        setRole(r.role);
        // The profile is opened again for each role, from the repository's current record, so the
        // buttons are judged on a page built under that role.
        open(RouteRequests::customerProfile(*AppData::customers().byId(ama.id)));
        auto *shown = page<CustomerProfileView>();
        EXPECT_EQ(shown->startOrderButton()->isVisibleTo(shown), r.start) << r.role.value_or("owner").toStdString();
        EXPECT_EQ(shown->editButton()->isVisibleTo(shown), r.edit) << r.role.value_or("owner").toStdString();
        EXPECT_EQ(shown->deleteButton()->isVisibleTo(shown), r.del) << r.role.value_or("owner").toStdString();
    }
}

// The server gives a customer made on this device its own identifier while the profile
// is open: the profile follows the customer there, keeping Edit and Delete, and hears of
// its later changes.
TEST_P(CustomersScreensTest, AnOpenProfileFollowsItsCustomerToTheServersIdentifier) {
    start(GetParam());
    // Nothing adds this customer separately: recording the order is what puts CUS-LOCAL1 into the
    // repository, from which the profile is opened below.
    Order first = order(QStringLiteral("TR-ESI1"), 30, QStringLiteral("CUS-LOCAL1"));
    first.customer.edit().name = QStringLiteral("Esi Local");
    AppData::recordNewOrder(first);
    flush();
    open(RouteRequests::customerProfile(*AppData::customers().byId(QStringLiteral("CUS-LOCAL1"))));
    auto *profile = page<CustomerProfileView>();
    ASSERT_TRUE(profile->editButton()->isVisibleTo(profile));

    CustomersView *tab = showTab();
    profile->raise();
    reKeyCustomer(QStringLiteral("TR-ESI1"), QStringLiteral("CUS-LOCAL1"), QStringLiteral("77"), QStringLiteral("Esi Server"));
    settle();
    ASSERT_TRUE(AppData::customers().byId(QStringLiteral("77")));
    EXPECT_EQ(profile->customer().id, QStringLiteral("77"));
    EXPECT_EQ(profile->customer().name, QStringLiteral("Esi Server"));
    QStringList listed;
    for (const Customer &c : tab->list()->customers()) listed << c.id + QLatin1Char(':') + c.name;
    // The list must hold exactly one entry. An entry left under the old identifier would show the
    // same person twice.
    EXPECT_EQ(listed, QStringList{QStringLiteral("77:Esi Server")});
    EXPECT_TRUE(profile->editButton()->isVisibleTo(profile));
    EXPECT_TRUE(profile->deleteButton()->isVisibleTo(profile));
    // The order has to move to the new identifier together with the customer, or the history would
    // be empty here.
    EXPECT_EQ(profile->totalOrdersText(), QStringLiteral("1"));

    // The server's figures heard, with the order still queued here moving them.
    Customer later = *AppData::customers().byId(QStringLiteral("77"));
    later.outstandingBalance = 9;
    // The server's figures do not include TR-ESI1 yet, so its amount still has to be added on the
    // device.
    later.totalOrders = 0;
    AppData::customers().hear({later}, HeardAt::now());
    settle();
    EXPECT_EQ(profile->outstandingText(), QStringLiteral("GH\u20B5 39.00")) << "9 heard and the unpaid 30 of TR-ESI1";
}

// The edit sheet is open when the server gives the customer its identifier: saved then,
// the change lands on the customer under the new identifier, and the profile stays there.
TEST_P(CustomersScreensTest, AnEditSheetOpenWhileTheServerReKeysSavesOntoTheCustomer) {
    start(GetParam());
    Order first = order(QStringLiteral("TR-KW1"), 30, QStringLiteral("CUS-LOCAL2"));
    first.customer.edit().name = QStringLiteral("Kwesi Local");
    AppData::recordNewOrder(first);
    flush();
    open(RouteRequests::customerProfile(*AppData::customers().byId(QStringLiteral("CUS-LOCAL2"))));
    auto *profile = page<CustomerProfileView>();
    click(profile->editButton());
    BottomSheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = openSheet(window.get())) != nullptr; }));
    // The sheet was opened for CUS-LOCAL2, and that identifier stops existing while the sheet is
    // on screen.
    reKeyCustomer(QStringLiteral("TR-KW1"), QStringLiteral("CUS-LOCAL2"), QStringLiteral("78"));
    settle();

    auto *name = sheet->findChild<QLineEdit *>(QStringLiteral("editName"));
    name->selectAll();
    typeText(name, QStringLiteral("Kwesi Mensah"));
    click(sheet->findChild<QPushButton *>(QStringLiteral("saveCustomer")));
    ASSERT_TRUE(waitUntil([&] { return profile->customer().name == QStringLiteral("Kwesi Mensah"); }));
    EXPECT_EQ(profile->customer().id, QStringLiteral("78"));
    // Saving must not bring the old identifier back as a second customer.
    EXPECT_FALSE(AppData::customers().byId(QStringLiteral("CUS-LOCAL2")));
    EXPECT_EQ(AppData::customers().byId(QStringLiteral("78"))->name, QStringLiteral("Kwesi Mensah"));
    // The order count survives the edit, so saving the sheet did not replace the record with one
    // that has lost its orders.
    EXPECT_EQ(AppData::customers().byId(QStringLiteral("78"))->totalOrders, 1);
    flush();
    // The database is read directly, after the flush, to prove that the name was stored and not
    // merely held in memory.
    EXPECT_EQ(runTask(AppData::db().customerByPublicId(QStringLiteral("78")))->name, QStringLiteral("Kwesi Mensah"));
    ASSERT_FALSE(ops().empty());
    // The queued change must carry the new identifier, since that is the one the server gave the
    // customer.
    EXPECT_EQ(ops().back().publicId, QStringLiteral("78"));
    // The profile is checked once more after pending work has run, in case a late update moves it
    // back.
    settle();
    EXPECT_EQ(profile->customer().id, QStringLiteral("78"));
    grab(QStringLiteral("profile-after-new-identifier"));
}

// The customer is deleted while the edit sheet is open: saving then says the change went
// nowhere, instead of closing as if it had been saved.
TEST_P(CustomersScreensTest, AnEditOfACustomerDeletedMeanwhileSaysItWasNotSaved) {
    start(GetParam());
    const Customer kojo = person(QStringLiteral("CUS-KOJO"), QStringLiteral("Kojo Antwi"), QStringLiteral("0555111333"));
    holdLocally(kojo);
    open(RouteRequests::customerProfile(kojo));
    auto *profile = page<CustomerProfileView>();
    ASSERT_TRUE(profile->editButton()->isVisibleTo(profile));
    click(profile->editButton());
    BottomSheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = openSheet(window.get())) != nullptr; }));
    // The record disappears behind the open sheet, whose fields still show the customer and can
    // still be saved.
    AppData::customers().deleteCustomer(kojo.id);
    flush();
    // The delete queues work of its own. Counting after the flush leaves only what the failed edit
    // might add.
    const size_t queuedBefore = ops().size();

    auto *name = sheet->findChild<QLineEdit *>(QStringLiteral("editName"));
    name->selectAll();
    typeText(name, QStringLiteral("Kojo Mensah"));
    click(sheet->findChild<QPushButton *>(QStringLiteral("saveCustomer")));
    SnackBar *bar = waitForSnackBar(profile);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->message(), QStringLiteral("Kojo Mensah is no longer in your records, so the changes were not saved."));
    // The profile keeps the old name, so the screen does not suggest that the edit was accepted.
    EXPECT_EQ(profile->customer().name, QStringLiteral("Kojo Antwi"));
    // Saving must not create the customer anew, and the profile no longer offers an edit that
    // could not succeed.
    EXPECT_FALSE(AppData::customers().byId(kojo.id));
    EXPECT_FALSE(profile->editButton()->isVisibleTo(profile));
    grab(QStringLiteral("profile-edit-of-deleted"));
    flush();
    // Nothing may be queued for the server either, or the edit would arrive there for a customer
    // who has been deleted here.
    EXPECT_EQ(ops().size(), queuedBefore);
}

// The orders point to their customer's row: renamed in the profile, the customer's orders
// show the new name in the orders list at once, as they do after a reload.
TEST_P(CustomersScreensTest, ARenamedCustomersOrdersShowTheNewNameInTheOrdersList) {
    start(GetParam());
    const Customer kojo = person(QStringLiteral("CUS-KOJO"), QStringLiteral("Kojo Antwi"), QStringLiteral("0555111333"));
    holdLocally(kojo);
    // Two orders belong to the customer who is renamed. The third belongs to someone else and
    // shows that the new name does not spread further.
    for (const char *id : {"TR-KOJO0001", "TR-KOJO0002", "TR-OTHER001"}) {
        Order o = order(QString::fromLatin1(id), 30, QString());
        if (QString::fromLatin1(id).startsWith(QStringLiteral("TR-KOJO"))) o.customer = kojo;
        else o.customer = person(QStringLiteral("CUS-ESI"), QStringLiteral("Esi Manu"), QStringLiteral("0200"));
        AppData::recordNewOrder(o);
    }
    flush();
    open(RouteRequests::customerProfile(*AppData::customers().byId(kojo.id)));
    auto *profile = page<CustomerProfileView>();
    click(profile->editButton());
    BottomSheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = openSheet(window.get())) != nullptr; }));
    auto *name = sheet->findChild<QLineEdit *>(QStringLiteral("editName"));
    name->selectAll();
    typeText(name, QStringLiteral("Kojo Mensah"));
    click(sheet->findChild<QPushButton *>(QStringLiteral("saveCustomer")));
    ASSERT_TRUE(waitUntil([&] { return profile->customer().name == QStringLiteral("Kojo Mensah"); }));

    open(RouteRequests::allOrders());
    auto *all = page<AllOrdersView>();
    ASSERT_TRUE(all);
    // The names are read row by row from the list's own model and keyed by order number, so the
    // comparison does not depend on how the list is sorted.
    const auto shownNames = [all] {
        QMap<QString, QString> names;
        for (int r = 0; r < all->list()->orders()->rowCount(); ++r) {
            const Order *o = all->list()->orders()->orderAt(r);
            names.insert(o->id, o->customer->name);
        }
        return names;
    };
    const QMap<QString, QString> expected{{QStringLiteral("TR-KOJO0001"), QStringLiteral("Kojo Mensah")},
                                          {QStringLiteral("TR-KOJO0002"), QStringLiteral("Kojo Mensah")},
                                          {QStringLiteral("TR-OTHER001"), QStringLiteral("Esi Manu")}};
    EXPECT_EQ(shownNames(), expected);
    grab(QStringLiteral("orders-after-rename"));
    flush();
    // The caches are filled again from storage after the flush, so the name seen below cannot be a
    // leftover in memory.
    runTask(AppData::reloadCaches());
    settle();
    EXPECT_EQ(AppData::orders().byId(QStringLiteral("TR-KOJO0001"))->customer->name, QStringLiteral("Kojo Mensah"));
}

// Both conditions are needed for Edit and Delete: the customer has an identifier, and the
// repository holds a customer under it. Starting an order needs neither.
TEST_P(CustomersScreensTest, OnlyAHeldCustomerWithAnIdentifierCanBeEditedOrDeleted) {
    start(GetParam());
    // The walk-in is really in the repository here, so its missing buttons are due to the empty
    // identifier alone.
    AppData::customers().add(Customer::guest(), false);
    flush();
    struct Case {
        const char *name;
        Customer customer;
    };
    // The rows fail in different ways: held but without an identifier, a placeholder made from an
    // empty extra, and an identifier that the repository does not know.
    const Case cases[] = {
        {"the walk-in", Customer::guest()},
        {"the route's placeholder", *readProfileCustomer(std::any())},
        {"one the repository does not hold", person(QStringLiteral("CUS-GONE"), QStringLiteral("Gone"), QStringLiteral("1"))},
    };
    for (const Case &c : cases) {
        open(RouteRequests::customerProfile(c.customer));
        auto *profile = page<CustomerProfileView>();
        EXPECT_FALSE(profile->editButton()->isVisibleTo(profile)) << c.name;
        EXPECT_FALSE(profile->deleteButton()->isVisibleTo(profile)) << c.name;
        EXPECT_TRUE(profile->startOrderButton()->isVisibleTo(profile)) << c.name;
    }
    // The page from the last row is still open, which is why the text names Gone.
    EXPECT_EQ(page<CustomerProfileView>()->emptyHistoryText(), QStringLiteral("No orders yet for Gone."));
    // Opening a profile must not add its customer: the walk-in added at the start is still the
    // only one.
    EXPECT_EQ(AppData::customers().customers().size(), 1) << "the walk-in is untouched";
}

// A delete can be refused at two moments: at once on the device, where the customer stays, or
// later by the server, where the customer has already gone from the list and has to come back.
TEST_P(CustomersScreensTest, DeletesRefusedOnTheDeviceAndByTheServer) {
    start(GetParam());
    Customer counted = person(QStringLiteral("CUS-C"), QStringLiteral("Counted"), QStringLiteral("0201"));
    // The count is set without recording any order, so the refusal rests on this figure alone.
    counted.totalOrders = 1;
    holdLocally(counted);
    open(RouteRequests::customerProfile(counted));
    click(page<CustomerProfileView>()->deleteButton());
    // The wait keeps trying until the confirmation dialog is there to be accepted.
    ASSERT_TRUE(waitUntil([&] { return answerPhoneDialog(window.get(), true); }));
    SnackBar *bar = waitForSnackBar(nav()->currentPage());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->message(), QStringLiteral("Customer has order history and cannot be deleted."));
    EXPECT_TRUE(AppData::customers().byId(counted.id).has_value());

    // No orders here; the server still refuses.
    const Customer lone = person(QStringLiteral("CUS-LONE"), QStringLiteral("Lone Customer"), QStringLiteral("0202"));
    holdLocally(lone);
    holdOnServer(lone);
    // The refusal is prepared before the delete is made, so it meets the request whenever the
    // queue is sent.
    server.failNext(QStringLiteral("DELETE"), QStringLiteral("/api/v1/shop/customers/CUS-LONE"), 409,
                    Json{{"message", "This customer has orders and cannot be deleted."}});
    // Starting again from home gives the profile a known page to return to once the delete is
    // accepted.
    nav()->go(RouteRequests::home());
    settle();
    CustomersView *tab = showTab();
    open(RouteRequests::customerProfile(lone));
    click(page<CustomerProfileView>()->deleteButton());
    ASSERT_TRUE(waitUntil([&] { return answerPhoneDialog(window.get(), true); }));
    ASSERT_TRUE(waitUntil([this] { return path() == QStringLiteral("/home"); }));
    // The customer goes at once, without waiting for the server's answer.
    EXPECT_FALSE(AppData::customers().byId(lone.id).has_value());
    // Only now does the queued delete reach the server and meet the 409, which puts the customer
    // back into the repository and into the open tab.
    drain();
    ASSERT_TRUE(waitUntil([&] { return AppData::customers().byId(lone.id).has_value(); }));
    EXPECT_TRUE(names(tab->list()).contains(QStringLiteral("Lone Customer")));
    // The reported text is the device's own wording, the same as in the first refusal, and not the
    // message that the server sent.
    EXPECT_EQ(OpLogSync::lastError(), QStringLiteral("Customer has order history and cannot be deleted."));
}

// A change of one customer redraws that card alone, where the user scrolled to; a read of
// every customer redraws the list in place, still where the user scrolled to.
TEST_P(CustomersScreensTest, AChangedCustomerRedrawsOnlyItsCardAndKeepsTheScroll) {
    start(GetParam());
    // Sixty cards are far more than fit in the window, so the list can scroll.
    for (int i = 0; i < 60; ++i)
        AppData::customers().add(person(QStringLiteral("CUS-%1").arg(i, 3, 10, QChar('0')),
                                        QStringLiteral("Customer %1").arg(i), QStringLiteral("0244%1").arg(i)),
                                 false);
    runTask(AppData::flush());
    CustomersView *tab = showTab();
    for (int i = 0; i < 10; ++i) settle(); // laid out
    CustomerCardList *list = tab->list();
    // An angle of 120 is one notch of an ordinary mouse wheel, and a negative value scrolls down.
    // The events go to the viewport, the widget that receives the wheel in a scrolling view.
    for (int notch = 0; notch < 6; ++notch) {
        const QPoint at = list->viewport()->rect().center();
        QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->viewport(), &wheel);
    }
    settle();
    const int scrolled = list->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    // The card near the top of the viewport is chosen, so the changed customer is one that the
    // user can see. A row above 0 also confirms that the list has really moved.
    const int row = list->indexAt(QPoint(20, 20)).row();
    ASSERT_GT(row, 0);

    // The spies start after the scrolling, so they count only what the one changed customer
    // causes.
    QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);
    QSignalSpy redrawn(list->model(), &QAbstractItemModel::dataChanged);
    Customer changed = list->customers().at(row);
    changed.name = QStringLiteral("Renamed Customer");
    changed.outstandingBalance = 12;
    AppData::customers().update(changed, false);
    settle();
    EXPECT_EQ(resets.size(), 0) << "the list was made again";
    ASSERT_EQ(redrawn.size(), 1);
    // The signal carries the first and the last changed index. Both being this row means that a
    // single card was redrawn.
    EXPECT_EQ(redrawn.front().at(0).value<QModelIndex>().row(), row);
    EXPECT_EQ(redrawn.front().at(1).value<QModelIndex>().row(), row);
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(list->customers().at(row).name, QStringLiteral("Renamed Customer"));
    grab(QStringLiteral("customers-one-changed"));

    // Reading every customer again may well redraw the whole list, so only the scroll position and
    // the content are checked from here on, not the signals.
    runTask(AppData::customers().reload(false));
    for (int i = 0; i < 10; ++i) settle();
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled) << "a reload moved the list";
    EXPECT_TRUE(names(list).contains(QStringLiteral("Renamed Customer")));
}

// Every case above runs at both widths, since a layout that works on a wide phone can still hide a
// button on a small one.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, CustomersScreensTest, ::testing::Values(kPhoneSmall, kPhoneWide));

} // namespace
