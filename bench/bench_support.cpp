/*
 * Builds people, orders and customers purely from an index, so every run measures the same data,
 * and sets up the scratch environment the benches run in. The list builders share the name and
 * phone helpers, then hand each record to the caller's hook before storing it. Nothing here is
 * random or kept between calls.
 */
#include "bench_support.h"

#include "core/data/local_store.h"

#include "run_task.h"

#include <QCoreApplication>

namespace corvela::bench {

QString personName(int i, const PeopleStyle &style) {
    const char *first[] = {"Ama", "Kofi", "Esi", "Yaw", "Abena", "Kwame", "Efua", "Kojo", "Akosua", "Nana"};
    const char *last[] = {"Mensah", "Boateng", "Appiah", "Darko", "Owusu", "Asante", "Quaye", "Ansah"};
    if (style.oneSmallFirstName) first[8] = "akosua";
    return QStringLiteral("%1 %2").arg(first[i % 10], last[(i / 10) % 8]);
}

QString personPhone(int i, const PeopleStyle &style) {
    // The remainder is taken before the addition, so the number stays within 1000000 to 9999998
    // and has seven digits for any index from 0.
    return (style.spacedPhones ? QStringLiteral("024 %1") : QStringLiteral("024%1")).arg(1000000 + i * 13 % 8999999);
}

QList<Order> largeOrderList(int count, const PeopleStyle &style, const std::function<void(Order &, int)> &finish) {
    QList<Order> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        Order o;
        // The two factors share no divisor, so numbers stay distinct but do not rise with i: 1
        // gives TR-0000063Z, while 12628 wraps round to 1143. The int product overflows above i =
        // 271181.
        o.id = QStringLiteral("TR-%1").arg(i * 7919 % 99999989, 8, 36, QChar('0')).toUpper();
        o.customer.edit().name = personName(i, style);
        o.customer.edit().phone = i % 4 ? personPhone(i, style) : QString();
        o.date = QStringLiteral("Mar 2025, 14:05pm");
        o.status = kOrderStatuses[size_t(i % 5)];
        o.amount = 10 + (i * 37 % 50000) / 100.0;
        // Runs last, so it may overwrite any field set above; an empty function would throw here.
        finish(o, i);
        out << o;
    }
    return out;
}

QList<Customer> largeCustomerList(int count, const std::function<void(Customer &, int)> &finish) {
    QList<Customer> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        Customer c;
        c.id = QStringLiteral("CUS-%1").arg(i, 8, 36, QChar('0')).toUpper();
        c.name = personName(i);
        c.phone = personPhone(i);
        finish(c, i);
        out << c;
    }
    return out;
}

IsolatedHome::IsolatedHome(int &argc, char **argv, const AppFactory &makeApp) {
    qputenv("HOME", home_.path().toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (home_.path() + QStringLiteral("/Documents")).toUtf8());
    qputenv("XDG_DATA_HOME", (home_.path() + QStringLiteral("/.local/share")).toUtf8());
    app_ = makeApp ? makeApp(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    test::runTask(LocalStore::init());
}

IsolatedHome::~IsolatedHome() = default;

} // namespace corvela::bench
