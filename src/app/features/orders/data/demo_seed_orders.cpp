/*
 * Expands a compact table of eleven sample orders into full Order values. Each row names its
 * customer by id and its dates as distances from now. The loop at the end resolves both, using
 * demoSeedCustomers for the people and seedCustomerMonthToken for the month, so the two sample
 * sets agree with each other. Amounts, items, status and notes are taken from the row as they
 * stand.
 */
#include "features/orders/data/demo_seed_orders.h"

#include "core/clock.h"
#include "features/orders/data/demo_seed_customers.h"

#include <QDateTime>

#include <array>

namespace corvela {

namespace {

// The price is for the whole line and not per piece: five shirts at 45 and four trousers at 40
// make up the 85 of TR-0001.
OrderItem seedItem(const QString &name, ServiceType service, double price, const QString &quantity,
                   OrderItemIcon icon) {
    OrderItem item;
    item.name = name;
    item.service = service;
    item.price = price;
    item.quantityLabel = quantity;
    item.icon = icon;
    return item;
}

// "Mar 7, 2025" for `days` times 24 hours from now.
QString seedPickupDate(int days) {
    // English names in a fixed table, so the text is the same under every system locale.
    static const std::array<const char *, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // From Jun 30, 2025, two days give "Jul 2, 2025"; QDateTime handles the month's end. These are
    // spans of 24 hours, not calendar days, so a clock change in between shifts the time by an
    // hour and, close to midnight, possibly the date. The cast widens the value before it is
    // multiplied.
    const QDate date = Clock::now().addSecs(qint64(days) * 24 * 3600).date();
    return QString::fromLatin1(kMonths[size_t(date.month() - 1)]) + QLatin1Char(' ') + QString::number(date.day()) +
           QStringLiteral(", ") + QString::number(date.year());
}

// Copies only id, name, phone and tier; address, balance and order count keep their defaults in
// the order's customer. An id not in the list gives a default Customer instead of an error, so a
// new row must use an id that demoSeedCustomers contains.
Customer seedOrderCustomer(const QList<Customer> &customers, const QString &id) {
    Customer c;
    for (const Customer &known : customers) {
        if (known.id != id) continue;
        c.id = known.id;
        c.name = known.name;
        c.phone = known.phone;
        c.tier = known.tier;
    }
    return c;
}

// The rows are filled by position, so a field added or moved here must be changed in each row too.
// Text stays as plain literals until the loop converts it, and nullptr stands for an absent text.
struct SeedOrder {
    const char *id;
    const char *customerId;
    int monthsBack;
    const char *time;
    OrderStatus status;
    double amount;
    QList<OrderItem> items;
    int pickupInDays; // 0: none
    const char *pickupSlot;
    const char *notes;
};

} // namespace

QList<Order> demoSeedOrders() {
    using S = ServiceType;
    using I = OrderItemIcon;
    // In each row the amount equals the sum of its item prices, for example 90 + 30 = 120 for
    // TR-0002. Nothing checks this, so both must be edited together.
    const QList<SeedOrder> seeds{
        {"TR-0001", "CUS-001", 0, "9:15am", OrderStatus::Pending, 85.0,
         {seedItem(QStringLiteral("Shirts"), S::washAndFold, 45.0, QStringLiteral("5 pcs"), I::checkroom),
          seedItem(QStringLiteral("Trousers"), S::ironing, 40.0, QStringLiteral("4 pcs"), I::iron)},
         2, "10:00 AM - 12:00 PM", nullptr},
        {"TR-0002", "CUS-002", 0, "11:40am", OrderStatus::Washing, 120.0,
         {seedItem(QStringLiteral("Suit"), S::dryClean, 90.0, QStringLiteral("1 pc"), I::dryCleaning),
          seedItem(QStringLiteral("Tie"), S::dryClean, 30.0, QStringLiteral("2 pcs"), I::dryCleaning)},
         0, nullptr, "Handle the silk tie with care"},
        {"TR-0003", "CUS-003", 1, "2:05pm", OrderStatus::Ready, 64.0,
         {seedItem(QStringLiteral("Bed sheets"), S::washAndFold, 40.0, QStringLiteral("2 pcs"), I::bed),
          seedItem(QStringLiteral("Pillow cases"), S::washAndFold, 24.0, QStringLiteral("4 pcs"), I::bed)},
         1, "2:00 PM - 4:00 PM", nullptr},
        {"TR-0004", "CUS-004", 0, "8:30am", OrderStatus::Pending, 35.0,
         {seedItem(QStringLiteral("T-shirts"), S::washAndFold, 35.0, QStringLiteral("7 pcs"), I::localLaundryService)},
         0, nullptr, nullptr},
        {"TR-0005", "CUS-005", 2, "4:20pm", OrderStatus::Delivered, 150.0,
         {seedItem(QStringLiteral("Wedding gown"), S::specialCare, 120.0, QStringLiteral("1 pc"), I::autoAwesome),
          seedItem(QStringLiteral("Veil"), S::specialCare, 30.0, QStringLiteral("1 pc"), I::spa)},
         0, nullptr, nullptr},
        {"TR-0006", "CUS-006", 1, "10:10am", OrderStatus::Drying, 56.0,
         {seedItem(QStringLiteral("Jeans"), S::washAndFold, 36.0, QStringLiteral("3 pcs"), I::localLaundryService),
          seedItem(QStringLiteral("Towels"), S::washAndFold, 20.0, QStringLiteral("4 pcs"), I::spa)},
         0, nullptr, nullptr},
        {"TR-0007", "CUS-001", 0, "1:45pm", OrderStatus::Pending, 48.0,
         {seedItem(QStringLiteral("Blouses"), S::ironing, 30.0, QStringLiteral("3 pcs"), I::iron),
          seedItem(QStringLiteral("Skirts"), S::ironing, 18.0, QStringLiteral("2 pcs"), I::iron)},
         0, nullptr, nullptr},
        {"TR-0008", "CUS-007", 1, "3:30pm", OrderStatus::Washing, 72.0,
         {seedItem(QStringLiteral("Curtains"), S::washAndFold, 52.0, QStringLiteral("2 pcs"), I::localLaundryService),
          seedItem(QStringLiteral("Cushion covers"), S::washAndFold, 20.0, QStringLiteral("4 pcs"), I::bed)},
         0, nullptr, "Customer asked for a mild detergent"},
        {"TR-0009", "CUS-003", 0, "12:00pm", OrderStatus::Pending, 95.0,
         {seedItem(QStringLiteral("Kaftan"), S::dryClean, 65.0, QStringLiteral("1 pc"), I::dryCleaning),
          seedItem(QStringLiteral("Scarves"), S::specialCare, 30.0, QStringLiteral("3 pcs"), I::autoAwesome)},
         0, nullptr, nullptr},
        {"TR-0010", "CUS-004", 1, "9:50am", OrderStatus::Ready, 44.0,
         {seedItem(QStringLiteral("School uniforms"), S::washAndFold, 30.0, QStringLiteral("3 pcs"), I::checkroom),
          seedItem(QStringLiteral("Socks"), S::washAndFold, 14.0, QStringLiteral("7 pcs"), I::localLaundryService)},
         2, "4:00 PM - 6:00 PM", nullptr},
        {"TR-0011", "CUS-005", 0, "5:15pm", OrderStatus::Pending, 60.0,
         {seedItem(QStringLiteral("Duvet"), S::washAndFold, 60.0, QStringLiteral("1 pc"), I::bed)},
         0, nullptr, nullptr},
    };

    // Fetched once and shared by all rows, as each call builds the whole list again.
    const QList<Customer> customers = demoSeedCustomers();
    QList<Order> orders;
    for (const SeedOrder &seed : seeds) {
        Order order;
        order.id = QString::fromLatin1(seed.id);
        order.customer = seedOrderCustomer(customers, QString::fromLatin1(seed.customerId));
        // TR-0003 lies one month back, so in January 2025 its date reads "Dec 2024, 2:05pm". It is
        // text without a day, not a sortable date.
        order.date = seedCustomerMonthToken(seed.monthsBack) + QStringLiteral(", ") + QString::fromLatin1(seed.time);
        setOrderStatus(order, seed.status);
        order.amount = seed.amount;
        // No sample order has a payment, not even TR-0005, which is already delivered.
        order.amountPaid = 0;
        order.items = seed.items;
        // Day and slot are set together or not at all; a slot in a row with 0 days would be
        // ignored.
        if (seed.pickupInDays > 0) {
            order.pickupDate = seedPickupDate(seed.pickupInDays);
            order.pickupTimeSlot = QString::fromLatin1(seed.pickupSlot);
        }
        if (seed.notes) order.notes = QString::fromLatin1(seed.notes);
        order.branchId = kMainBranchId;
        // The order is moved, as it is not used again; the seeds themselves are const and their
        // items are copied.
        orders.append(std::move(order));
    }
    return orders;
}

} // namespace corvela
