/*
 * Shared ground for the receipt tests: it builds the same order, shop and branches, puts them into
 * the app's stores when a test asks, and reads finished PDFs back through outside programs. A test
 * either calls loadShop() and lets the receipt code gather its header from the stores, or takes a
 * ready ReceiptData from data(), which needs no database. The builders return values, so a test
 * may change its own copy freely.
 */
#pragma once

// Orders, a loaded default database with a shop profile and branches, and the
// poppler tools that read rendered receipts back.

#include "facade_fixture.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/receipts/receipt_data.h"
#include "features/settings/data/drift_shop_profile_repository.h"
#include "run_task.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

namespace corvela::test {

class ReceiptTest : public FacadeTest {
protected:
    // Opens the default database with this profile (none: no profile) and branches.
    static void loadShop(std::optional<ShopProfile> profile, const QList<Branch> &branches = {}) {
        // The stores are opened before the profile and branches go in, and flush() is run to its
        // end before the test goes on.
        runTask(AppData::init());
        if (profile) AppData::shop().save(*profile, false);
        for (const Branch &b : branches) AppData::branches().add(b, false);
        runTask(AppData::flush());
    }

    static ShopProfile profile(const QString &name) {
        ShopProfile p;
        p.shopName = name;
        // The blanks around phone and location let a test see that the receipt's header trims
        // them.
        p.phone = QStringLiteral(" 0302 555 010 ");
        p.location = QStringLiteral(" Oxford Street, Osu ");
        return p;
    }

    static Branch branch(const QString &id, const QString &name) {
        Branch b;
        b.id = id;
        b.name = name;
        return b;
    }

    static OrderItem item(const QString &name, double price, QList<ServiceType> extras = {},
                          const QString &quantity = QString()) {
        OrderItem i;
        i.name = name;
        i.price = price;
        i.service = ServiceType::dryClean;
        i.extraServices = std::move(extras);
        i.quantityLabel = quantity;
        return i;
    }

    // Subtotal 100, total 115 (15 % tax), 50 paid.
    static Order order(int items = 2) {
        Order o;
        o.id = QStringLiteral("TR-7Q2X9K4M");
        o.customer.edit().name = QStringLiteral("Ama Mensah");
        o.customer.edit().phone = QStringLiteral("0244000111");
        o.date = QStringLiteral("Mar 2025, 14:05pm");
        o.status = OrderStatus::Ready;
        for (int i = 0; i < items; ++i)
            o.items << item(i == 0 ? QStringLiteral("Shirt") : QStringLiteral("Trousers %1").arg(i),
                            items == 2 ? 50 : 10, {ServiceType::ironing}, QStringLiteral("2 pcs"));
        // The total fits only the default pair: 2 x 50 = 100, so 115 leaves 15 of tax. Any other
        // count prices its items at 10 and leaves the total at 0; a test that needs one sets it.
        o.amount = items == 2 ? 115 : 0;
        o.amountPaid = 50;
        o.pickupDate = QStringLiteral("Mar 28, 2025");
        o.pickupTimeSlot = QStringLiteral("10:00 AM - 12:00 PM");
        o.notes = QStringLiteral("  No starch  ");
        o.branchId = QStringLiteral("BR-OSU");
        return o;
    }

    static ReceiptData data(const Order &o = order(), const QString &shop = QStringLiteral("Bright Wash")) {
        ReceiptData d;
        d.shopName = shop;
        d.shopPhone = QStringLiteral("0302 555 010");
        d.shopLocation = QStringLiteral("Oxford Street, Osu");
        d.branchName = QStringLiteral("Osu");
        d.order = o;
        return d;
    }

    // Runs a poppler tool; the test fails when it does not exit cleanly.
    static QByteArray run(const QString &program, const QStringList &args) {
        QProcess p;
        p.start(program, args);
        // waitForFinished() is also false when the program cannot be started or runs past 60
        // seconds. The caller then gets an empty array and carries on.
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
            return {};
        }
        return p.readAllStandardOutput();
    }

    static QString writeFile(const QString &path, const QByteArray &bytes) {
        QFile f(path);
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and this function
        // has to return one. The file is closed when f goes out of scope, before the caller reads
        // the path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

// A PDF writer that measures as the receipt writer does; nothing is written.
struct MeasuringWriter {
    // Declared before the writer, which keeps its address: members are built in this order and
    // destroyed in reverse.
    QBuffer sink;
    QPdfWriter writer{&sink};
};

} // namespace corvela::test
