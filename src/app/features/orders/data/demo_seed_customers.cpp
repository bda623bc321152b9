/*
 * Builds a fixed list of ten sample customers in which only the last order month varies, worked
 * out from the clock at the time of the call. demoSeedCustomers fills each entry through
 * seedCustomer, which gets the month text from seedCustomerMonthToken. That function is also open
 * to other code, so that dates made elsewhere share the same wording and month arithmetic.
 */
#include "features/orders/data/demo_seed_customers.h"

#include "core/clock.h"

#include <QDate>

#include <array>

namespace corvela {

namespace {

// Fields not set here keep the defaults of Customer. The last three arguments are easy to mix up:
// 12.5, 3, 0 means 12.5 outstanding, three orders in total and a last order this month.
Customer seedCustomer(const QString &id, const QString &name, const QString &phone, const QString &tier,
                      const QString &address, double balance, std::int64_t totalOrders, int monthsBack) {
    Customer c;
    c.id = id;
    c.name = name;
    c.phone = phone;
    c.tier = tier;
    c.address = address;
    c.outstandingBalance = balance;
    c.totalOrders = totalOrders;
    c.lastOrderDate = seedCustomerMonthToken(monthsBack);
    return c;
}

} // namespace

QString seedCustomerMonthToken(int monthsBack) {
    // Fixed English names: the token must not follow the system's locale.
    static const std::array<const char *, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The clock is read once, so month and year belong to the same day even when the call falls at
    // midnight on New Year's Eve.
    const QDate today = Clock::now().date();
    int year = today.year();
    int month = today.month() - monthsBack;
    // Carries over into earlier years. In January 2025 with monthsBack 2, month starts at -1,
    // becomes 11 and the year drops to 2024, giving "Nov 2024".
    while (month < 1) {
        month += 12;
        --year;
    }
    // The loop guarantees a month of at least 1. The upper end of 12 holds because monthsBack is
    // not negative; a negative value could index past the array.
    return QString::fromLatin1(kMonths[size_t(month - 1)]) + QLatin1Char(' ') + QString::number(year);
}

// A new list on each call. Eight entries have their last order in the current month, CUS-008 and
// CUS-010 in the month before, so lists built in different months differ in that field.
QList<Customer> demoSeedCustomers() {
    return {
        seedCustomer(QStringLiteral("CUS-001"), QStringLiteral("Ama Serwaa"), QStringLiteral("+233 20 111 0001"),
                     QStringLiteral("Gold"), QStringLiteral("12 Ring Road, Accra"), 0.0, 14, 0),
        seedCustomer(QStringLiteral("CUS-002"), QStringLiteral("Kofi Annor"), QStringLiteral("+233 20 111 0002"),
                     QStringLiteral("Regular"), QStringLiteral("7 Spintex Road, Accra"), 35.0, 5, 0),
        seedCustomer(QStringLiteral("CUS-003"), QStringLiteral("Esi Appiah"), QStringLiteral("+233 20 111 0003"),
                     QStringLiteral("Gold"), QStringLiteral("21 Liberation Road, Accra"), 0.0, 22, 0),
        seedCustomer(QStringLiteral("CUS-004"), QStringLiteral("Yaw Darko"), QStringLiteral("+233 20 111 0004"),
                     QStringLiteral("Regular"), QStringLiteral("4 Community 5, Tema"), 12.5, 3, 0),
        seedCustomer(QStringLiteral("CUS-005"), QStringLiteral("Adwoa Ofori"), QStringLiteral("+233 20 111 0005"),
                     QStringLiteral("Gold"), QStringLiteral("9 Cantonments Road, Accra"), 0.0, 18, 0),
        seedCustomer(QStringLiteral("CUS-006"), QStringLiteral("Kwesi Mensah"), QStringLiteral("+233 20 111 0006"),
                     QStringLiteral("Regular"), QStringLiteral("30 Adum Street, Kumasi"), 48.0, 7, 0),
        seedCustomer(QStringLiteral("CUS-007"), QStringLiteral("Akua Badu"), QStringLiteral("+233 20 111 0007"),
                     QStringLiteral("Regular"), QStringLiteral("2 Market Circle, Takoradi"), 0.0, 2, 0),
        seedCustomer(QStringLiteral("CUS-008"), QStringLiteral("Nana Asare"), QStringLiteral("+233 20 111 0008"),
                     QStringLiteral("Gold"), QStringLiteral("15 Airport Residential, Accra"), 0.0, 11, 1),
        seedCustomer(QStringLiteral("CUS-009"), QStringLiteral("Abena Frimpong"), QStringLiteral("+233 20 111 0009"),
                     QStringLiteral("Regular"), QStringLiteral("6 Dansoman High Street, Accra"), 20.0, 4, 0),
        seedCustomer(QStringLiteral("CUS-010"), QStringLiteral("Kojo Amponsah"), QStringLiteral("+233 20 111 0010"),
                     QStringLiteral("Regular"), QStringLiteral("11 Labone Crescent, Accra"), 0.0, 1, 1),
    };
}

} // namespace corvela
