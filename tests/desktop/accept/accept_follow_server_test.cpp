// The desktop follows the server: what another counter of the shop did reaches this
// computer's screens at F5, and the customer rows a session may not send wait for one
// that may, out of a cashier's sight.

#include "accept_fixture.h"

#include "core/clock.h"
#include "core/data/app_data.h"
#include "core/formatters/formatters.h"
#include "core/formatters/order_labels.h"
#include "core/network/auth_token_store.h"
#include "core/network/secure_storage.h"
#include "desktop/charts/stat_tile.h"
#include "desktop/controls/desktop_table_base.h"
#include "desktop/controls/detail_pane.h"
#include "desktop/controls/field_row.h"
#include "desktop/controls/info_bar.h"
#include "desktop/controls/pill_toggle_group.h"
#include "desktop/data/desktop_refresh.h"
#include "desktop/pages/customers/customers_page.h"
#include "desktop/pages/orders/order_detail_pane.h"
#include "desktop/pages/orders/orders_page.h"
#include "desktop/pages/settings/settings_expander.h"
#include "desktop/pages/settings/settings_page.h"
#include "features/analytics/models/order_months.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/orders/data/remote_orders_service.h"
#include "run_task.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegion>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace corvela::test {
namespace {

using desk::DesktopSection;

const QString kAma = QStringLiteral("CUS-AMA00001");
const QString kYaw = QStringLiteral("CUS-YAW00001");
const QString kAmasOrder = QStringLiteral("TR-AMA00001");
const QString kYawsOrder = QStringLiteral("TR-YAW00001");

const QString kNeverReached = QStringLiteral(
    "This customer never reached the server: the order that was to bring them there was discarded. "
    "Take a new order for them and retry, or discard the change.");

Json refusal(const char *text) {
    Json body = Json::object();
    body["message"] = text;
    return body;
}

class AcceptFollowServerTest : public AcceptTest {
protected:
    // A customer of the shop with one order of theirs on the server, taken this month so
    // that the dashboard's month counts every order the list holds.
    void seedCustomer(const QString &orderId, const QString &customerId, const QString &name, const QString &phone,
                      double amount, double paid) {
        Order o = anOrder(orderId, customerId, amount);
        o.customer.edit().name = name;
        o.customer.edit().phone = phone;
        if (paid >= amount) o.status = OrderStatus::Delivered;
        Json onServer = o.toJson();
        onServer["amountPaid"] = paid;
        // Newest first, as the server lists them.
        Json &orders = shop().orders;
        orders.insert(orders.begin(), onServer);
        Json customer = Json::object();
        customer["id"] = customerId.toStdString();
        customer["name"] = name.toStdString();
        customer["phone"] = phone.toStdString();
        shop().customers.push_back(customer);
    }
    // Ama owes for an order of 40; Yaw has paid for his of 30.
    void seedShop() {
        seedCustomer(kYawsOrder, kYaw, QStringLiteral("Yaw Darko"), QStringLiteral("055 111 2222"), 30, 30);
        seedCustomer(kAmasOrder, kAma, QStringLiteral("Ama Mensah"), QStringLiteral("024 400 0111"), 40, 0);
    }

    static Order anOrder(const QString &id, const QString &customerId, double amount) {
        Order o;
        o.id = id;
        o.customer.edit().id = customerId;
        if (const std::optional<Customer> known = AppData::hasDatabase() ? AppData::customers().byId(customerId) : std::nullopt) {
            o.customer.edit().name = known->name;
            o.customer.edit().phone = known->phone;
        }
        o.date = orderDateLabel(Clock::now());
        o.status = OrderStatus::Pending;
        o.amount = amount;
        OrderItem item;
        item.name = QStringLiteral("Shirt");
        item.price = amount;
        item.quantityLabel = QStringLiteral("1 pc");
        o.items << item;
        return o;
    }

    // Another counter of the shop: the owner signed in on a computer of its own, which
    // works on the server directly.
    RemoteOrdersService otherCounter() {
        if (!otherTokens) {
            otherTokens.emplace(SecureStorage(otherFolder.path()));
            runTask(otherTokens->writeTokens(server.tokenFor(tenant, shop().users.first())));
        }
        return RemoteOrdersService(ApiClient(options(), *otherTokens));
    }

    // F5, and the refresh it starts seen to its end.
    void pressF5() {
        ASSERT_TRUE(waitUntil([] { return !DesktopRefresh::instance().busy(); }));
        int passes = 0;
        const auto counted = QObject::connect(&DesktopRefresh::instance(), &DesktopRefresh::changed,
                                              [&] { passes += !DesktopRefresh::instance().busy(); });
        key(Qt::Key_F5);
        const bool ended = waitUntil([&] { return passes > 0; });
        QObject::disconnect(counted);
        ASSERT_TRUE(ended) << "no refresh after F5";
    }

    desk::OrdersPage *ordersPage() const { return pageAs<desk::OrdersPage>(); }
    desk::CustomersPage *customersPage() const { return pageAs<desk::CustomersPage>(); }
    desk::SettingsPage *settings() const { return pageAs<desk::SettingsPage>(); }

    static QStringList rowIds(desk::DesktopTableBase *table) {
        QStringList ids;
        for (int r = 0; r < table->rowCount(); ++r) ids << table->rowIdAt(r);
        return ids;
    }
    // The text of a row's cell, "(no row)" when the row is not shown.
    static QString cellOf(desk::DesktopTableBase *table, const QString &id, int column) {
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->rowIdAt(r) == id) return table->cellAt(r, column).text;
        return QStringLiteral("(no row)");
    }
    // The value of a detail pane's field, "(no field)" when the pane has none.
    static QString field(QWidget *pane, const QString &label) {
        if (!pane) return QStringLiteral("(no pane)");
        for (auto *row : pane->findChildren<desk::FieldRow *>()) {
            const QList<QLabel *> labels = row->findChildren<QLabel *>();
            if (!labels.isEmpty() && labels.first()->text() == label) return row->valueText();
        }
        return QStringLiteral("(no field)");
    }
    QWidget *customerPane() const { return find<desk::DetailPane>(QStringLiteral("customerPane")); }

    // What the screens show of one customer and the whole shop after a refresh.
    struct Owing {
        QString id;
        double owed;
        int orders;
        QString anOrder; // one of theirs on the Orders page
    };
    void expectScreensShow(const QList<Owing> &customers, const QStringList &orders) {
        double total = 0;
        int owing = 0;
        for (const Owing &c : customers) {
            total += c.owed;
            owing += c.owed > 0.004;
        }
        // The Orders page: the list, newest first, each order's balance, and the pane's
        // "Owes in total" of its customer.
        go(DesktopSection::orders);
        desk::DesktopTableBase *table = ordersPage()->table();
        EXPECT_TRUE(waitUntil([&] { return rowIds(table) == orders; }))
            << rowIds(table).join(QLatin1Char(' ')).toStdString() << " against " << orders.join(QLatin1Char(' ')).toStdString();
        for (const QString &id : orders) {
            const std::optional<Order> local = AppData::orders().byId(id);
            const Json onServer = record(shop().orders, id);
            ASSERT_TRUE(local && onServer.is_object()) << id.toStdString();
            const double due = onServer["amount"].get<double>() - onServer.value("amountPaid", 0.0);
            EXPECT_EQ(cellOf(table, id, 6), due > 0.004 ? formatAmount(due) : QStringLiteral("Paid")) << id.toStdString();
        }
        for (const Owing &c : customers) {
            SCOPED_TRACE(c.id.toStdString());
            clickRow(table, c.anOrder);
            const QString wanted = c.owed > 0.004 ? formatAmount(c.owed) : QStringLiteral("(no field)");
            EXPECT_TRUE(waitUntil([&] {
                desk::OrderDetailPane *pane = ordersPage()->detailPane();
                return pane && pane->order().id == c.anOrder && field(pane, QStringLiteral("Owes in total")) == wanted;
            })) << field(ordersPage()->detailPane(), QStringLiteral("Owes in total")).toStdString() << " against "
                << wanted.toStdString();
        }

        // The Customers page: its figures, the "Owes money" filter, each row and pane.
        go(DesktopSection::customers);
        const QString subtitle = QStringLiteral("%1 customers \u00b7 %2 owed").arg(customers.size()).arg(formatAmount(total));
        auto *subtitleLabel = findByName<QLabel>(page(), QStringLiteral("pageSubtitle"));
        EXPECT_TRUE(waitUntil([&] { return subtitleLabel->text() == subtitle; }))
            << subtitleLabel->text().toStdString() << " against " << subtitle.toStdString();
        auto *filter = find<desk::PillToggleGroup>(QStringLiteral("customerFilter"));
        EXPECT_EQ(filter->button(1)->text(), QStringLiteral("Owes money (%1)").arg(owing));
        click(filter->button(1));
        QStringList owingIds;
        for (const Owing &c : customers)
            if (c.owed > 0.004) owingIds << c.id;
        QStringList listed = rowIds(customersPage()->table());
        listed.sort();
        owingIds.sort();
        EXPECT_EQ(listed, owingIds);
        click(filter->button(0));
        const QString month = analytics::monthTokenOf(Clock::now().date());
        for (const Owing &c : customers) {
            SCOPED_TRACE(c.id.toStdString());
            desk::DesktopTableBase *people = customersPage()->table();
            EXPECT_EQ(cellOf(people, c.id, 2), QString::number(c.orders));
            EXPECT_EQ(cellOf(people, c.id, 4), c.owed > 0.004 ? formatAmount(c.owed) : QStringLiteral("\u2014"));
            clickRow(people, c.id);
            EXPECT_TRUE(waitUntil([&] {
                return field(customerPane(), QStringLiteral("Owes")) == formatAmount(c.owed) &&
                       field(customerPane(), QStringLiteral("Orders")) == QString::number(c.orders);
            })) << field(customerPane(), QStringLiteral("Owes")).toStdString() << ", "
                << field(customerPane(), QStringLiteral("Orders")).toStdString() << " orders";
            EXPECT_EQ(field(customerPane(), QStringLiteral("Last order")), month);
        }

        // The dashboard: what customers owe, and an order count that is the list's.
        go(DesktopSection::dashboard);
        auto *owed = findByName<desk::StatTile>(page(), QStringLiteral("tileOwed"));
        auto *count = findByName<desk::StatTile>(page(), QStringLiteral("tileOrders"));
        ASSERT_TRUE(owed && count);
        EXPECT_TRUE(waitUntil([&] { return owed->isVisible() && owed->value() == formatAmount(total); }))
            << owed->value().toStdString();
        EXPECT_TRUE(waitUntil([&] { return count->isVisible() && count->value() == QString::number(orders.size()); }))
            << count->value().toStdString() << " against " << orders.size();
    }

    // The sync area of the settings, open.
    void openSyncArea() {
        go(DesktopSection::settings);
        desk::SettingsExpander *area = settings()->expander(QStringLiteral("sync"));
        ASSERT_NE(area, nullptr);
        if (!area->isExpanded()) click(area->header());
        ASSERT_TRUE(area->isExpanded());
    }
    // The sync area's failed rows shown, by title.
    QStringList problemTitles() const {
        QStringList titles;
        for (QLabel *l : page()->findChildren<QLabel *>(QStringLiteral("rowTitle")))
            if (l->isVisible()) titles << l->text();
        return titles;
    }
    QWidget *problemRow(const QString &title) const {
        for (QLabel *l : page()->findChildren<QLabel *>(QStringLiteral("rowTitle")))
            if (l->isVisible() && l->text() == title) return l->parentWidget();
        return nullptr;
    }

    // A customer renamed from the Customers page's pane: `suffix` typed after the name.
    void renameCustomer(const QString &id, const QString &name, const QString &suffix) {
        go(DesktopSection::customers);
        ASSERT_TRUE(waitUntil([&] { return rowIds(customersPage()->table()).contains(id); })) << id.toStdString();
        clickRow(customersPage()->table(), id);
        ASSERT_TRUE(waitUntil([&] {
            auto *title = find<QLabel>(QStringLiteral("paneTitle"));
            return title && title->isVisible() && title->text() == name;
        }));
        auto *edit = customerPane()->findChild<QPushButton *>(QStringLiteral("paneEdit"));
        ASSERT_NE(edit, nullptr);
        click(edit);
        ASSERT_NE(waitForDialog(QStringLiteral("customerDialog")), nullptr);
        ASSERT_TRUE(waitUntil([] { return focusName() == QLatin1String("customerName"); }));
        key(Qt::Key_End);
        typeOnFocus(suffix);
        key(Qt::Key_Return);
        EXPECT_TRUE(toastSays(name + suffix + QStringLiteral(" updated.")));
        reactivate();
    }

    // The user's role as the owner set it on the server, read at their next sign-in.
    void setRole(const FakeUser &user, const QString &role) {
        for (FakeUser &u : shop().users)
            if (u.id == user.id) u.staffRole = role;
    }

    QString statusText() const { return find<QLabel>(QStringLiteral("syncStatusText"))->text(); }

    int customerWritesSent() const {
        int n = 0;
        for (const RecordedRequest &r : server.requests())
            n += r.path.startsWith(QStringLiteral("/api/v1/shop/customers")) && r.method != QLatin1String("GET");
        return n;
    }

    QTemporaryDir otherFolder;
    std::optional<AuthTokenStore> otherTokens;
};

// Another counter takes a payment, then two new orders, then deletes an order, each on
// the server alone; after F5 here the Orders page (its rows, newest first, and the pane's
// "Owes in total"), the Customers page (figures, "Owes money" filter, rows, pane) and the
// dashboard show the server's figures.
TEST_F(AcceptFollowServerTest, AnotherCountersWorkShowsOnEveryScreenAfterF5) {
    seedShop();
    // Its token written before this computer's session, whose listeners it would wake.
    otherCounter();
    openApp();
    signInAsOwner();
    ASSERT_TRUE(waitUntil([] { return AppData::orders().orders().size() == 2; }));
    expectScreensShow({{kAma, 40, 1, kAmasOrder}, {kYaw, 0, 1, kYawsOrder}}, {kAmasOrder, kYawsOrder});

    struct Step {
        const char *name;
        std::function<QStringList()> elsewhere; // the orders taken there, oldest first
        QList<Owing> customers;
    };
    const Step steps[] = {
        {"a payment of 10 on Ama's order of 40",
         [&] {
             runTask(otherCounter().recordPayment(kAmasOrder, QStringLiteral("other-1"), 10));
             return QStringList();
         },
         {{kAma, 30, 1, kAmasOrder}, {kYaw, 0, 1, kYawsOrder}}},
        {"a new order of 25 for Ama, then one of 15 for Yaw",
         [&] {
             const Order forAma = runTask(otherCounter().create(anOrder(QStringLiteral("TR-OTHER001"), kAma, 25),
                                                                QStringLiteral("other-2")));
             const Order forYaw = runTask(otherCounter().create(anOrder(QStringLiteral("TR-OTHER002"), kYaw, 15),
                                                                QStringLiteral("other-3")));
             return QStringList{forAma.id, forYaw.id};
         },
         {{kAma, 55, 2, QStringLiteral("TR-OTHER001")}, {kYaw, 15, 2, QStringLiteral("TR-OTHER002")}}},
        {"a delete of Ama's first order",
         [&] {
             const Order first = runTask(otherCounter().get(kAmasOrder));
             runTask(otherCounter().remove(first, QStringLiteral("other-4")));
             return QStringList();
         },
         {{kAma, 25, 1, QStringLiteral("TR-OTHER001")}, {kYaw, 15, 2, QStringLiteral("TR-OTHER002")}}},
    };
    QStringList listed{kAmasOrder, kYawsOrder};
    bool paneGrabbed = false;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // Ama's order open in its pane, as whoever works this counter would have it.
        go(DesktopSection::orders);
        const QString watched = AppData::orders().byId(kAmasOrder) ? kAmasOrder : QStringLiteral("TR-OTHER001");
        clickRow(ordersPage()->table(), watched);
        ASSERT_TRUE(waitUntil([&] { return ordersPage()->detailPane() && ordersPage()->detailPane()->order().id == watched; }));

        for (const QString &id : step.elsewhere()) listed.prepend(id);
        listed.removeIf([&](const QString &id) { return !record(shop().orders, id).is_object(); });
        ASSERT_NO_FATAL_FAILURE(pressF5());
        expectScreensShow(step.customers, listed);
        EXPECT_EQ(opCount(), 0) << "the server's copies queue nothing";

        if (!paneGrabbed) {
            // The Customers page with Ama's pane, after the payment taken elsewhere.
            go(DesktopSection::customers);
            clickRow(customersPage()->table(), kAma);
            EXPECT_TRUE(waitUntil([&] { return field(customerPane(), QStringLiteral("Owes")) == formatAmount(30); }));
            EXPECT_TRUE(grab(QStringLiteral("customers-pane-after-other-counters-payment")));
            paneGrabbed = true;
        }
    }
}

// A manager's customer edits, one refused by the server and one made while it was away,
// wait when the owner has made that manager a cashier: the cashier's session (the same
// user, whose rows this computer keeps apart from other users') shows neither for review
// and sends neither, while its own order goes; made a manager again, the user sees the
// refused one, whose retry goes, and the other goes by itself.
TEST_F(AcceptFollowServerTest, CustomerRowsWaitOutOfACashiersSightUntilAManagerSignsIn) {
    seedShop();
    // Esi, whom nobody renames, for the cashier's order.
    seedCustomer(QStringLiteral("TR-ESI00001"), QStringLiteral("CUS-ESI00001"), QStringLiteral("Esi Appiah"),
                 QStringLiteral("020 555 6666"), 20, 20);
    const FakeUser kofi = server.addStaffUser(tenant, QStringLiteral("0245550001"), QStringLiteral("4321"));
    openApp();
    signIn(kofi.phone, kofi.password);
    ASSERT_TRUE(waitUntil([] { return AppData::customers().byId(kAma) && AppData::customers().byId(kYaw); }));

    // Ama's rename is refused; the manager sees it for review.
    server.failNext(QStringLiteral("PUT"), QStringLiteral("/api/v1/shop/customers/") + kAma, 422,
                    refusal("Phone number already used"));
    renameCustomer(kAma, QStringLiteral("Ama Mensah"), QStringLiteral(" Jnr"));
    openSyncArea();
    const auto amasRow = [&] {
        for (const QString &title : problemTitles())
            if (title.startsWith(QStringLiteral("Customer ")) && title.endsWith(kAma)) return title;
        return QString();
    };
    ASSERT_TRUE(waitUntil([&] { return !amasRow().isEmpty(); })) << problemTitles().join(QStringLiteral(" | ")).toStdString();

    // Yaw's rename waits for the server.
    server.stop();
    renameCustomer(kYaw, QStringLiteral("Yaw Darko"), QStringLiteral(" Snr"));
    EXPECT_EQ(opCount(), 2);
    signOut();
    ASSERT_TRUE(server.restart());
    server.clearRequests();

    // The owner makes Kofi a cashier elsewhere; his session here is then a cashier's: his
    // own order goes, the customer rows wait unseen.
    setRole(kofi, QStringLiteral("sales"));
    signIn(kofi.phone, kofi.password);
    ASSERT_EQ(AppData::staffRoleName(), QStringLiteral("sales"));
    EXPECT_EQ(opCount(), 2) << "his rows, kept on this computer for him";
    const QString cashiers = orderForKnownCustomer(QStringLiteral("Esi Appiah"), QStringLiteral("12"));
    // The engine passed the customer rows, queued before it, on its way to the order.
    ASSERT_TRUE(waitUntil([&] { return record(shop().orders, cashiers).is_object(); }));
    openSyncArea();
    EXPECT_EQ(customerWritesSent(), 0) << "sent under the cashier";
    EXPECT_TRUE(waitUntil([] { return opCount() == 2; })) << opCount();
    EXPECT_TRUE(problemTitles().isEmpty()) << problemTitles().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(find(QStringLiteral("noProblems"))->isVisible());
    EXPECT_FALSE(find<desk::InfoBar>(QStringLiteral("failedBar"))->isVisible());
    // Nor does the status line ask the cashier to attend to them.
    EXPECT_TRUE(waitUntil([&] { return statusText() == QLatin1String("All changes saved"); })) << statusText().toStdString();
    EXPECT_EQ(record(shop().customers, kYaw)["name"], "Yaw Darko");
    EXPECT_EQ(record(shop().customers, kAma)["name"], "Ama Mensah");
    grab(QStringLiteral("settings-sync-cashier-with-waiting-customer-rows"));
    signOut();

    // A manager again: Yaw's rename goes, Ama's refused one is there to retry.
    setRole(kofi, QStringLiteral("manager"));
    signIn(kofi.phone, kofi.password);
    ASSERT_EQ(AppData::staffRoleName(), QStringLiteral("manager"));
    EXPECT_TRUE(waitUntil([&] { return record(shop().customers, kYaw)["name"] == "Yaw Darko Snr"; }));
    openSyncArea();
    ASSERT_TRUE(waitUntil([&] { return !amasRow().isEmpty(); })) << problemTitles().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(waitUntil([&] { return statusText() == QLatin1String("Changes need attention"); })) << statusText().toStdString();
    click(problemRow(amasRow())->findChild<QPushButton *>(QStringLiteral("retry")));
    ASSERT_TRUE(logDrained());
    EXPECT_EQ(record(shop().customers, kAma)["name"], "Ama Mensah Jnr");
    EXPECT_TRUE(waitUntil([&] { return find(QStringLiteral("noProblems"))->isVisible(); }));
}

// A manager's order for a new customer is refused and discarded; the manager's edit of
// that customer then cannot reach the server and shows in the sync area with its reason,
// Retry and Discard. The reason says what this session can do: the owner's session opens
// the owner's own data on this computer, without the manager's rows, while a new order
// takes the customer to the server, and the edit retried then goes.
TEST_F(AcceptFollowServerTest, AnEditOfACustomerWhoseOrderWasDiscardedShowsForReview) {
    const FakeUser kofi = server.addStaffUser(tenant, QStringLiteral("0245550001"), QStringLiteral("4321"));
    openApp();
    signIn(kofi.phone, kofi.password);
    server.failNext(QStringLiteral("POST"), QStringLiteral("/api/v1/shop/orders/mobile"), 422, refusal("Refused"));
    const QString refused = takeQuickOrder(QStringLiteral("Esi Tetteh"), QStringLiteral("0209876543"), QStringLiteral("30"));
    const std::optional<Customer> esi = AppData::customers().byPhone(QStringLiteral("0209876543"));
    ASSERT_TRUE(esi.has_value());

    openSyncArea();
    const QString orderRow = QStringLiteral("Order create ") + refused;
    ASSERT_TRUE(waitUntil([&] { return problemRow(orderRow) != nullptr; })) << problemTitles().join(QStringLiteral(" | ")).toStdString();
    click(problemRow(orderRow)->findChild<QPushButton *>(QStringLiteral("discard")));
    ASSERT_NE(waitForDialog(), nullptr);
    ASSERT_TRUE(answerDialog(QStringLiteral("Discard")));
    reactivate();
    ASSERT_TRUE(waitUntil([&] { return opCount() == 0; }));

    renameCustomer(esi->id, QStringLiteral("Esi Tetteh"), QStringLiteral(" Jnr"));
    openSyncArea();
    // Her only row; the order that later takes her to the server gives her the server's
    // identifier.
    const auto esisRow = [&]() -> QWidget * {
        for (const QString &title : problemTitles())
            if (title.startsWith(QStringLiteral("Customer "))) return problemRow(title);
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return esisRow() != nullptr; })) << problemTitles().join(QStringLiteral(" | ")).toStdString();
    QWidget *row = esisRow();
    EXPECT_TRUE(problemTitles().first().endsWith(esi->id)) << problemTitles().first().toStdString();
    // Laid out whole at its width, the area grown around it, its buttons on screen.
    QWidget *area = settings()->expander(QStringLiteral("sync"));
    const auto whole = [](QWidget *w) { return w->height() > 0 && w->height() >= w->heightForWidth(w->width()); };
    ASSERT_TRUE(waitUntil([&] { return whole(row) && whole(area) && row->visibleRegion() == QRegion(row->rect()); }));
    EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("rowError"))->text().toStdString(), kNeverReached.toStdString());
    auto *retry = row->findChild<QPushButton *>(QStringLiteral("retry"));
    auto *discard = row->findChild<QPushButton *>(QStringLiteral("discard"));
    ASSERT_TRUE(retry && discard);
    EXPECT_TRUE(!retry->visibleRegion().isEmpty() && !discard->visibleRegion().isEmpty());
    EXPECT_EQ(find<desk::InfoBar>(QStringLiteral("failedBar"))->title(), QStringLiteral("1 change could not be saved on the server"));
    EXPECT_EQ(customerWritesSent(), 0);
    EXPECT_TRUE(grab(QStringLiteral("settings-customer-never-reached-server")));

    // What the row says to do: an order takes her to the server, the edit then goes.
    const QString again = orderForKnownCustomer(QStringLiteral("Esi Tetteh Jnr"), QStringLiteral("15"));
    ASSERT_TRUE(waitUntil([&] { return record(shop().orders, again).is_object(); }));
    openSyncArea();
    ASSERT_TRUE(waitUntil([&] { return esisRow() != nullptr; }));
    click(esisRow()->findChild<QPushButton *>(QStringLiteral("retry")));
    ASSERT_TRUE(logDrained());
    int named = 0;
    for (const Json &c : shop().customers.get<std::vector<Json>>())
        if (c.value("phone", std::string()) == "0209876543") {
            ++named;
            EXPECT_EQ(c["name"], "Esi Tetteh Jnr");
        }
    EXPECT_EQ(named, 1);
    EXPECT_TRUE(waitUntil([&] { return find(QStringLiteral("noProblems"))->isVisible(); }));
}

} // namespace
} // namespace corvela::test
