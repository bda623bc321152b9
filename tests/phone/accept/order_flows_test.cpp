// Acceptance, orders: a new order for a new customer by taps and keys, paid in two parts,
// taken to Delivered and its receipt shared (at both phone widths); work done with the
// server stopped that arrives once when it starts; and a pushed notice opening its order.

#include "accept_fixture.h"

#include "core/clock.h"
#include "features/customers/views/quick_create_customer_sheet.h"
#include "features/home/views/full_width_button.h"
#include "features/home/views/main_home_buttons.h"
#include "features/notifications/views/notice_card.h"
#include "features/notifications/views/notifications_inbox_view.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/orders/views/new_order_item_selection.h"
#include "features/orders/views/new_order_review_save.h"
#include "features/orders/views/order_details.h"
#include "features/orders/views/payment_sheet.h"
#include "features/orders/views/status_picker_sheet.h"
#include "features/staff/data/attendance_settings_repository.h"
#include "features/staff/data/drift_staff_repository.h"
#include "features/staff/views/attendance_view.h"
#include "features/staff/views/clock_button.h"
#include "phone_widgets/dashboard_sync_button.h"
#include "phone_widgets/notification_bell.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_text_field.h"

#include <QFileInfo>

using namespace corvela;
using namespace corvela::test;

namespace {

// Status text as it stands in the server's JSON record, where it is a string and not the enum the
// app's own orders carry.
const QString kDelivered = QStringLiteral("Delivered");

// Steps shared by the order tests. They act through the widgets on screen and wait with polling
// for each result, so a caller reads the app's state only after the screen has caught up. Each
// helper assumes the app is started and the owner logged in.
class OrderFlowTest : public AcceptTest {
protected:
    // From home's button: a customer made in the quick sheet, two lines typed with the
    // keyboard's next and done keys, saved on the review. Returns the saved order.
    Order newOrderForNewCustomer(const QString &name, const QString &phone) {
        // GoogleTest's ASSERT macros need a void function, and this one returns an order. Each
        // missing page or sheet is therefore reported with EXPECT and followed by an early return
        // of an empty order, which the callers catch by checking the id.
        HomeView *home = homeView();
        EXPECT_NE(home, nullptr);
        if (!home) return {};
        tap(home->buttons()->createButton());
        EXPECT_TRUE(landsOn(QStringLiteral("/newOrderCustomer")));
        auto *search = page<NewOrderCustomerSearch>();
        if (!search) return {};
        tap(search->searchField());
        typeText(search->searchField(), name);
        tap(search->createButton());
        QuickCreateCustomerSheet *sheet = nullptr;
        // The lambda looks the sheet up afresh on each poll and keeps the pointer it finds, so the
        // code after the wait can use it. It may still be null when the wait runs out, hence the
        // check below.
        EXPECT_TRUE(eventually([&] { return (sheet = window->findChild<QuickCreateCustomerSheet *>()) && sheet->isVisible(); }));
        if (!sheet) return {};
        retype(sheet->nameField()->edit(), name);
        retype(sheet->phoneField()->edit(), phone);
        grab(QStringLiteral("2-customer-sheet"));
        // No button is tapped here: Return in the phone field has to submit the sheet by itself,
        // and reaching the items page is the proof.
        pressKey(sheet->phoneField()->edit(), Qt::Key_Return);
        EXPECT_TRUE(landsOn(QStringLiteral("/newOrderItems")));
        auto *items = page<NewOrderItemSelection>();
        if (!items) return {};
        addLine(items, QStringLiteral("Duvet Cover"), QStringLiteral("45"));
        addLine(items, QStringLiteral("Shirt"), QStringLiteral("20"));
        EXPECT_EQ(items->items().size(), 2);
        grab(QStringLiteral("2-items"));
        tap(items->confirmButton());
        EXPECT_TRUE(landsOn(QStringLiteral("/newOrderReview")));
        auto *review = page<NewOrderReviewSave>();
        if (!review) return {};
        tap(review->saveButton());
        EXPECT_TRUE(landsOn(QStringLiteral("/home")));
        flush();
        // Takes the head of the list as the order just saved, which holds while the list has no
        // other order or puts the newest first. An empty list gives an empty order.
        return AppData::orders().orders().isEmpty() ? Order{} : AppData::orders().orders().first();
    }
    // Enters one line with the keyboard alone. Return in the price field is the last act, so that
    // key must commit the line; the caller's count of two items would fail otherwise.
    void addLine(NewOrderItemSelection *items, const QString &name, const QString &price) {
        tap(items->nameField());
        typeText(items->nameField(), name);
        pressKey(items->nameField(), Qt::Key_Return);
        typeText(items->priceField(), price);
        pressKey(items->priceField(), Qt::Key_Return);
    }
    // Records a payment through the sheet: the amount typed, or the one it offers.
    void pay(OrderDetails *details, const QString &amount) {
        // A failed ASSERT leaves only this helper, not the test that called it, so callers look at
        // HasFatalFailure() after each payment.
        auto *record = findByName<QPushButton>(details, QStringLiteral("recordPayment"));
        ASSERT_NE(record, nullptr);
        tap(record);
        PaymentSheet *sheet = nullptr;
        ASSERT_TRUE(eventually([&] { return (sheet = window->findChild<PaymentSheet *>()) && sheet->isVisible(); }));
        // An empty amount leaves the field untouched, so the figure the sheet worked out is what
        // gets saved.
        if (!amount.isEmpty()) retype(sheet->amountEdit(), amount);
        click(sheet->saveButton());
        // Waiting for the sheet to go keeps a second payment from picking up this one while it is
        // still on screen.
        ASSERT_TRUE(eventually([&] { return !sheet->isVisible(); }));
    }
    static std::vector<OpLogEntry> opsOf(const QString &domain) {
        std::vector<OpLogEntry> out;
        for (const OpLogEntry &op : ops())
            if (op.domain == domain) out.push_back(op);
        return out;
    }
};

// Adds a screen size as the parameter, so the same road is run once for each size given to the
// suite below.
class OrderRoadTest : public OrderFlowTest, public ::testing::WithParamInterface<QSize> {};

// Flow 2.
TEST_P(OrderRoadTest, ANewCustomersOrderIsPaidInTwoPartsDeliveredAndItsReceiptShared) {
    start(GetParam());
    logInOwner();
    if (HasFatalFailure()) return;
    const Order saved = newOrderForNewCustomer(QStringLiteral("Akua Sarpong"), QStringLiteral("0245556666"));
    ASSERT_FALSE(saved.id.isEmpty());
    EXPECT_EQ(saved.customer->name, QStringLiteral("Akua Sarpong"));
    EXPECT_EQ(saved.items.size(), 2);
    // The two typed lines add up: 45 + 20 = 65.
    EXPECT_DOUBLE_EQ(saved.amount, 65);
    EXPECT_EQ(saved.status, OrderStatus::Pending);

    // Opened from home's recent orders.
    HomeView *home = homeView();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(eventually([&] { return !home->recentCards().isEmpty(); }));
    tap(home->recentCards().first());
    ASSERT_TRUE(landsOn(QStringLiteral("/orderDetails")));
    auto *details = page<OrderDetails>();
    ASSERT_NE(details, nullptr);
    // The card was chosen by position, so the id confirms that the page shows the order just made.
    ASSERT_EQ(details->order()->id, saved.id);

    pay(details, QStringLiteral("40"));
    if (HasFatalFailure()) return;
    EXPECT_TRUE(snackShows(QStringLiteral("Payment of GH\u20B5 40.00 recorded")));
    // The first part must be on the order before the sheet opens again, since the next amount
    // offered depends on it: 65 - 40 leaves 25.
    ASSERT_TRUE(eventually([&] { return AppData::orders().byId(saved.id)->amountPaid == 40; }));
    // Nothing is typed this time. The snack bar's 25.00 shows that the sheet offered the balance,
    // and 40 + 25 settles the full 65.
    pay(details, QString());
    if (HasFatalFailure()) return;
    EXPECT_TRUE(snackShows(QStringLiteral("Payment of GH\u20B5 25.00 recorded")));
    ASSERT_TRUE(eventually([&] { return AppData::orders().byId(saved.id)->amountPaid == 65; }));

    tap(findByName<QWidget>(details, QStringLiteral("statusPill")));
    StatusPickerSheet *picker = nullptr;
    ASSERT_TRUE(eventually([&] { return (picker = window->findChild<StatusPickerSheet *>()) && picker->isVisible(); }));
    grab(QStringLiteral("2-status-picker"));
    click(picker->row(OrderStatus::Delivered));
    ASSERT_TRUE(eventually([&] { return AppData::orders().byId(saved.id)->status == OrderStatus::Delivered; }));
    grab(QStringLiteral("2-delivered"));

    click(details->shareButton());
    // A payment's snack bar may still be the current one, so the wait is for the message's opening
    // words and not just for a bar.
    ASSERT_TRUE(eventually([&] {
        SnackBar *bar = SnackBar::current(nav());
        return bar && bar->message().startsWith(QStringLiteral("Saved to "));
    }));
    // Cutting off the prefix leaves the path of the saved file, which is then checked for its name
    // and for being on disk.
    const QString file = SnackBar::current(nav())->message().mid(QStringLiteral("Saved to ").size());
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("receipt-") + saved.id)) << file.toStdString();
    EXPECT_TRUE(QFileInfo::exists(file));

    // Everything reaches the server, the order and its customer once.
    drain();
    ASSERT_TRUE(eventually([] { return ops().empty(); }));
    // A count of exactly one rules out both a lost record and a duplicate.
    EXPECT_EQ(countOnServer(shop().orders, saved.id), 1);
    EXPECT_EQ(countOnServer(shop().customers, saved.customer->id), 1);
    const Json served = serverRecord(shop().orders, saved.id);
    // The defaults stand in for a missing field, so an absent status or amount shows up as a
    // mismatch with "" or 0.
    EXPECT_EQ(served.value("status", std::string()), kDelivered.toStdString());
    EXPECT_DOUBLE_EQ(served.value("amountPaid", 0.0), 65);
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, OrderRoadTest, ::testing::Values(kPhoneSmall, kPhoneWide), widthName);

// Flow 3: an order, a customer and a clock-in made with the server stopped arrive once
// when it starts again.
TEST_F(OrderFlowTest, WorkDoneWithTheServerStoppedArrivesOnceWhenItStarts) {
    const QDateTime now(QDate(2026, 3, 2), QTime(10, 0), QTimeZone::utc());
    // Set before the app starts, so whatever reads this clock from launch onwards sees the same
    // fixed moment.
    Clock::setForTesting([now] { return now; });
    start(kPhoneSmall);
    logInOwner();
    if (HasFatalFailure()) return;
    const StaffMember ama = attendanceReady(false);

    // Login and the attendance setup come first, while the server still answers; everything from
    // here to the restart has to be done locally.
    server.stop();
    const Order saved = newOrderForNewCustomer(QStringLiteral("Kojo Badu"), QStringLiteral("0207778888"));
    ASSERT_FALSE(saved.id.isEmpty());
    openFromDrawer(QStringLiteral("Attendance"), QStringLiteral("/staffAttendance"));
    auto *attendance = page<AttendanceView>();
    ASSERT_NE(attendance, nullptr);
    ASSERT_TRUE(eventually([&] { return attendance->selectedId() == ama.id && attendance->clockButton()->isEnabled(); }));
    tap(attendance->clockButton());
    // An open shift alone is not enough: the view must also have finished its work before the
    // queue is inspected.
    ASSERT_TRUE(eventually([&] { return attendance->openShift().has_value() && !attendance->busy(); }));
    grab(QStringLiteral("3-clocked-in-offline"));
    flush();
    QStringList keys;
    for (const auto &[domain, verb] : {std::pair{"customers", "create"}, {"orders", "create"}, {"attendance", "clockIn"}})
        EXPECT_EQ(queued(QString::fromLatin1(domain), QString::fromLatin1(verb)), 1) << domain;
    // The ids are copied now because the log empties once the work is sent, and they are needed
    // afterwards to count requests.
    for (const OpLogEntry &op : ops()) keys << op.opId;
    // The shop's records are read directly in the test, so they can be checked while the server is
    // down.
    EXPECT_TRUE(shop().orders.empty() && shop().customers.empty() && shop().attendance.empty());

    // The server starts; the owner syncs from home's button.
    ASSERT_TRUE(server.restart());
    backHome();
    click(homeView()->appBar()->syncButton());
    // Both conditions matter: the log can be empty while a sync is still finishing.
    ASSERT_TRUE(eventually([] { return ops().empty() && !OpLogSync::isSyncing(); }));
    drain();
    EXPECT_EQ(countOnServer(shop().orders, saved.id), 1);
    EXPECT_EQ(countOnServer(shop().customers, saved.customer->id), 1);
    // Fatal on a mismatch, because the next line indexes the first record.
    ASSERT_EQ(shop().attendance.size(), 1u);
    EXPECT_EQ(shop().attendance[0].value("staffId", std::string()), ama.id.toStdString());
    // The record counts show arrival; this looks at the requests themselves, so a repeat that the
    // server folded into one record would still be noticed.
    for (const QString &key : keys) EXPECT_LE(requestsWithKey(key), 1) << "never sent twice " << key.toStdString();
    Clock::setForTesting(nullptr);
}

// Flow 6: a notice pushed by the server raises the bell's badge, lists in the inbox and
// opens its order.
TEST_F(OrderFlowTest, APushedNoticeRaisesTheBadgeListsInTheInboxAndOpensItsOrder) {
    launchCenter();
    start(kPhoneSmall);
    logInOwner();
    if (HasFatalFailure()) return;
    // The notice must not be pushed before the app is subscribed, and the center must have
    // finished loading so that the empty badge checked below is a settled starting point.
    ASSERT_TRUE(eventually([&] { return server.broker().subscribers(tenant) == 1 && !center->loading(); }));
    Order o = order(QStringLiteral("TR-NOTICE01"), 80);
    o.customer.edit().name = QStringLiteral("Esi Nyarko");
    shop().orders.push_back(o.toJson());
    ASSERT_TRUE(quiet());
    holdOrder(o);
    flush();
    HomeView *home = homeView();
    ASSERT_NE(home, nullptr);
    NotificationBell *bell = home->appBar()->bell();
    ASSERT_NE(bell, nullptr);
    EXPECT_EQ(bell->shownBadge(), QString());

    Json notice = Json::object();
    notice["id"] = "NTF-ACCEPT1";
    notice["category"] = "order";
    notice["type"] = "order.created";
    notice["title"] = "New order";
    notice["message"] = "Order TR-NOTICE01 was created.";
    // Ties the notice to its order; the details page reached from the card is checked against this
    // same id.
    notice["entityId"] = o.id.toStdString();
    notice["createdAt"] = "2026-12-14T09:30:00.000Z";
    // Null marks the notice as unread, which the badge and the card's dot both rely on.
    notice["readAt"] = nullptr;
    notice["revision"] = 1;
    ASSERT_EQ(server.broker().pushNotice(tenant, notice), 1);
    ASSERT_TRUE(eventually([&] { return bell->shownBadge() == QStringLiteral("1"); }));
    grab(QStringLiteral("6-badge"));

    click(bell);
    ASSERT_TRUE(landsOn(QStringLiteral("/notifications")));
    auto *inbox = page<NotificationsInboxView>();
    ASSERT_NE(inbox, nullptr);
    NoticeCard *card = nullptr;
    ASSERT_TRUE(eventually([&] {
        for (auto *c : inbox->findChildren<NoticeCard *>())
            if (c->isVisibleTo(inbox) && c->noticeId() == QStringLiteral("NTF-ACCEPT1")) card = c;
        return card != nullptr;
    }));
    EXPECT_TRUE(card->unreadDotShown());
    grab(QStringLiteral("6-inbox"));
    tap(card);
    ASSERT_TRUE(landsOn(QStringLiteral("/orderDetails")));
    auto *details = page<OrderDetails>();
    ASSERT_NE(details, nullptr);
    ASSERT_TRUE(details->order().has_value());
    EXPECT_EQ(details->order()->id, o.id);
    // Opening the order from the card must also mark the notice read, and that in turn clears the
    // badge back on home.
    EXPECT_TRUE(eventually([&] { return center->isRead(QStringLiteral("NTF-ACCEPT1")); }));
    backHome();
    EXPECT_TRUE(eventually([&] { return bell->shownBadge().isEmpty(); }));
}

} // namespace
