/*
 * Checks that the row mappers turn stored orders, order lines and customers into their model
 * types, without opening a database. The rows are filled in by hand, and the result is compared
 * with a model built field by field or checked member by member. Besides plain copying, the tests
 * fix the fallbacks for nulls, unknown status names, unknown service codes and unknown icon
 * numbers.
 */
#include "core/db/customer_row_mappers.h"
#include "core/db/order_row_mappers.h"

#include <gtest/gtest.h>

using namespace corvela;

namespace {

// The description, both row keys and the dirty flag are filled in as well, although none of them
// may turn up in the mapped order.
OrderRow storedOrder() {
    OrderRow row;
    row.uuid = QStringLiteral("row-1");
    row.publicId = QStringLiteral("TR-ABCD1234");
    row.customerUuid = QStringLiteral("cust-row");
    row.dateStr = QStringLiteral("Mar 2025, 14:05pm");
    row.status = QStringLiteral("Drying");
    row.amount = 115;
    row.amountPaid = 40.5;
    row.createdBy = QStringLiteral("ST-1");
    row.progress = 70;
    row.pickupDate = QStringLiteral("2025-03-20");
    row.pickupTimeSlot = QStringLiteral("9am - 11am");
    row.notes = QStringLiteral("starch");
    row.description = QStringLiteral("not mapped");
    row.branchId = QStringLiteral("BR-2");
    row.dirty = true;
    return row;
}

TEST(OrderRowMapper, CopiesEveryMappedColumnAndTakesCustomerAndItemsFromTheCaller) {
    Customer ama;
    ama.id = QStringLiteral("CUS-1");
    ama.name = QStringLiteral("Ama");
    OrderItem shirt;
    shirt.name = QStringLiteral("Shirt");
    // The mapper takes the customer and the items as passed and looks nothing up by customerUuid,
    // so loading them first is the caller's job.
    const Order order = OrderRowMapper::toModel(storedOrder(), ama, {shirt});

    Order expected;
    expected.id = QStringLiteral("TR-ABCD1234");
    expected.customer = ama;
    expected.date = QStringLiteral("Mar 2025, 14:05pm");
    expected.status = OrderStatus::Drying;
    expected.amount = 115;
    expected.amountPaid = 40.5;
    expected.progress = 70;
    expected.items = {shirt};
    expected.pickupDate = QStringLiteral("2025-03-20");
    expected.pickupTimeSlot = QStringLiteral("9am - 11am");
    expected.notes = QStringLiteral("starch");
    expected.branchId = QStringLiteral("BR-2");
    expected.createdBy = QStringLiteral("ST-1");
    EXPECT_EQ(order, expected);
}

TEST(OrderRowMapper, NullsAndUnknownStatusFallBack) {
    OrderRow row;
    row.uuid = QStringLiteral("row-2");
    row.status = QStringLiteral("pending"); // wrong letter case names no status
    row.branchId = QStringLiteral("BR-MAIN");
    OrderRow washing = row;
    // The trailing space matters: status names are matched exactly, without trimming, so this row
    // falls back to Pending just as the lower-case one does.
    washing.status = QStringLiteral("Washing ");
    for (const OrderRow &r : {row, washing}) {
        const Order order = OrderRowMapper::toModel(r, Customer::guest(), {});
        // A missing identifier or date becomes an empty QString, while the nullable columns
        // checked below stay nullopt instead of turning into empty values.
        EXPECT_EQ(order.id, QString());
        EXPECT_EQ(order.date, QString());
        EXPECT_EQ(order.status, OrderStatus::Pending);
        EXPECT_EQ(order.progress, std::nullopt);
        EXPECT_EQ(order.pickupDate, std::nullopt);
        EXPECT_EQ(order.pickupTimeSlot, std::nullopt);
        EXPECT_EQ(order.notes, std::nullopt);
        EXPECT_EQ(order.createdBy, std::nullopt);
    }
}

// The service column holds comma-separated names: the first is the main service, the rest are
// extras in order. Thus "washAndFold,nonsense,dryClean" gives washAndFold with the single extra
// dryClean, the unknown name being dropped. A null service means washAndFold, and a null or
// unknown icon number means checkroom.
TEST(OrderItemRowMapper, ServiceCodesAndIcons) {
    using S = ServiceType;
    struct Case {
        std::optional<QString> service;
        std::optional<qint64> icon;
        S main;
        QList<S> extras;
        OrderItemIcon expectedIcon;
    };
    const Case cases[] = {
        {QStringLiteral("dryClean,ironing"), material_icons::dry_cleaning, S::dryClean, {S::ironing},
         OrderItemIcon::dryCleaning},
        {QStringLiteral("specialCare"), material_icons::spa, S::specialCare, {}, OrderItemIcon::spa},
        {std::nullopt, std::nullopt, S::washAndFold, {}, OrderItemIcon::checkroom},
        {QStringLiteral("washAndFold,nonsense,dryClean"), 12345, S::washAndFold, {S::dryClean},
         OrderItemIcon::checkroom},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.service.value_or(QStringLiteral("<null>")).toStdString());
        OrderItemRow row;
        row.uuid = QStringLiteral("item-1");
        row.orderUuid = QStringLiteral("row-1");
        row.name = QStringLiteral("Duvet");
        row.service = c.service;
        row.price = 60;
        row.quantityLabel = QStringLiteral("2 pcs");
        row.iconCodePoint = c.icon;
        const OrderItem item = OrderItemRowMapper::toModel(row);
        EXPECT_EQ(item.name, QStringLiteral("Duvet"));
        EXPECT_EQ(item.service, c.main);
        EXPECT_EQ(item.extraServices, c.extras);
        EXPECT_EQ(item.price, 60);
        EXPECT_EQ(item.quantityLabel, QStringLiteral("2 pcs"));
        EXPECT_EQ(item.icon, c.expectedIcon);
    }
    // A row with nothing set still maps; its missing name and label become empty strings.
    OrderItemRow blank;
    EXPECT_EQ(OrderItemRowMapper::toModel(blank).name, QString());
    EXPECT_EQ(OrderItemRowMapper::toModel(blank).quantityLabel, QString());
}

TEST(CustomerRowMapper, CopiesColumnsAndKeepsNullsEmpty) {
    CustomerRow row;
    row.uuid = QStringLiteral("cust-row");
    row.publicId = QStringLiteral("CUS-7");
    row.name = QStringLiteral("Kofi");
    row.phone = QStringLiteral("024 000 0000");
    row.tier = QStringLiteral("Gold");
    row.address = QStringLiteral("Osu");
    row.outstandingBalance = 12.5;
    row.totalOrders = 4;
    row.lastOrderDate = QStringLiteral("Mar 2025");
    // The mapper ignores the deleted mark, which lets orders still show a customer who has been
    // removed.
    row.deleted = true;
    Customer expected;
    expected.id = QStringLiteral("CUS-7");
    expected.name = QStringLiteral("Kofi");
    expected.phone = QStringLiteral("024 000 0000");
    expected.tier = QStringLiteral("Gold");
    expected.address = QStringLiteral("Osu");
    expected.outstandingBalance = 12.5;
    expected.totalOrders = 4;
    expected.lastOrderDate = QStringLiteral("Mar 2025");
    EXPECT_EQ(CustomerRowMapper::toModel(row), expected);

    CustomerRow walkIn;
    // The row key must not stand in for the missing public identifier: the expected customer keeps
    // its id empty.
    walkIn.uuid = QStringLiteral("walk-in");
    walkIn.name = QStringLiteral("Esi");
    Customer esi;
    esi.name = QStringLiteral("Esi");
    EXPECT_EQ(CustomerRowMapper::toModel(walkIn), esi);
}

} // namespace
