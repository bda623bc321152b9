/*
 * Extends the phone and server fixture with hooks that static setters install for each test and
 * remove afterwards. A test calls start() first, then usually seeds data and opens a route, and
 * reaches the screen through page(). Seeding helpers for the device flush before returning, so the
 * data is written when the screen is built. Checks on stored orders query the database directly,
 * past the repositories.
 */
#pragma once

// The new-order flow and the customer screens against the fake shop server: an owner
// signed in, the customer search pointed at the server, a printing seam that records
// its jobs, and small helpers to drive the screens by taps and keys.

#include "phone_server_fixture.h"

#include "core/clock.h"
#include "core/db/app_database.h"
#include "core/db/db_connection.h"
#include "features/customers/views/customer_card_list.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/orders/views/new_order_customer_search.h"
#include "features/receipts/receipt_printing.h"
#include "features/settings/data/drift_shop_profile_repository.h"

#include <QDir>
#include <QLineEdit>

namespace corvela::test {

// Keeps the job names and finishes at once; the layout and the render callback are ignored, so no
// page is drawn.
class RecordingPrinting : public ReceiptPrinting {
public:
    QCoro::Task<void> print(QString jobName, QPageLayout, Render) override {
        jobs << jobName;
        co_return;
    }
    QStringList jobs;
};

class NewOrderTest : public PhoneServerTest {
protected:
    // The base goes first because it resets the phone timings, which would undo the long snack bar
    // time set after it.
    void SetUp() override {
        PhoneServerTest::SetUp();
        keepSnackBars();
        NewOrderCustomerSearch::setClientFactory([this] { return client(); });
        ReceiptPrinting::setInstanceForTesting(&printing);
    }
    // The client factory and the printing hook point into this fixture, so they are cleared before
    // the base takes it apart. The clock is reset too, in case a test left one set.
    void TearDown() override {
        NewOrderCustomerSearch::setClientFactory(nullptr);
        ReceiptPrinting::setInstanceForTesting(nullptr);
        Clock::setForTesting(nullptr);
        PhoneServerTest::TearDown();
    }

    void start(QSize size = kPhoneSmall) {
        openApp(size);
        signIn();
        settle();
    }
    void open(const RouteRequest &request) {
        nav()->open(request);
        settle();
    }
    // Gives null when the current page is of another type, for instance after the app has gone
    // home.
    template <typename T> T *page() const { return qobject_cast<T *>(nav()->currentPage()); }

    static Customer person(const QString &id, const QString &name, const QString &phone) {
        Customer c;
        c.id = id;
        c.name = name;
        c.phone = phone;
        return c;
    }
    // A customer this device already holds, as server data (nothing queued).
    static void holdLocally(const Customer &c) {
        AppData::customers().add(c, false);
        runTask(AppData::flush());
    }
    // Only the server knows this customer, so a screen can find it through the remote search but
    // not among local data.
    void holdOnServer(const Customer &c) { shop().customers.push_back(c.toJson()); }
    // The rate is a fraction, so 0.15 means 15%. The saved profile is a new one with just a name
    // and this rate.
    static void setTax(double rate) {
        ShopProfile profile;
        profile.shopName = QStringLiteral("Fresh Fold");
        profile.taxRate = rate;
        AppData::shop().save(profile, false);
        runTask(AppData::flush());
    }
    // Runs a statement straight on the connection, which lets a test add triggers that refuse
    // chosen writes.
    static void sql(const QString &statement) {
        auto run = [statement](DbConnection &c) { c.exec(statement); };
        runTask(AppData::db().read(std::move(run)));
    }
    // No value, or one that is not an integer, counts as 0.
    static qint64 count(const QString &query, SqlParams params = {}) {
        auto read = [query, params](DbConnection &c) -> qint64 {
            const std::optional<SqlValue> v = c.scalar(query, params);
            return v && std::holds_alternative<qint64>(*v) ? std::get<qint64>(*v) : 0;
        };
        return runTask(AppData::db().read(std::move(read)));
    }
    static qint64 storedOrders(const QString &id) {
        return count(QStringLiteral("SELECT COUNT(*) FROM orders WHERE public_id = ?"), {SqlValue(id)});
    }
    static qint64 storedOrderCount() { return count(QStringLiteral("SELECT COUNT(*) FROM orders")); }
    static int queued(const QString &domain, const QString &verb) {
        int n = 0;
        for (const OpLogEntry &op : ops())
            if (op.domain == domain && op.verb == verb) ++n;
        return n;
    }

    // Taps row `row` of a card list.
    static void tapRow(CustomerCardList *list, int row) { click(list->viewport(), list->rowRect(row).center()); }
    static QStringList names(const CustomerCardList *list) {
        QStringList out;
        for (const Customer &c : list->customers()) out << c.name;
        return out;
    }

    // Settling first keeps a half-finished transition out of the picture. The size goes into the
    // file name: "2-items-errors" in a 390 by 844 window becomes "2-items-errors-390x844.png".
    void grab(const QString &name) {
        settle();
        QCoreApplication::processEvents();
        const QString size = QStringLiteral("%1x%2").arg(window->width()).arg(window->height());
        EXPECT_TRUE(saveGrab(window.get(), QStringLiteral(CORVELA_PICTURES_DIR "/%1-%2.png").arg(name, size)));
    }

    RecordingPrinting printing;
};

} // namespace corvela::test
