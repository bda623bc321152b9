#pragma once

// What the benches set up alike: the large lists they measure, built the same way each
// time, and a private home for those that touch the local store.

#include "features/orders/models/order.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QCoreApplication;

namespace corvela::bench {

// The size of a shop's lists under test.
constexpr int kLargeList = 100'000;

// How the generated people read. Every name is one of ten first names with one of
// eight family names, so names repeat as a shop's regulars do.
struct PeopleStyle {
    bool spacedPhones = true;       // "024 1000013" rather than "0241000013"
    bool oneSmallFirstName = false; // "akosua": a list sorted by name without regard to case
};

QString personName(int i, const PeopleStyle &style = {});
QString personPhone(int i, const PeopleStyle &style = {});

// `count` orders: number, customer (no phone on every fourth), date, status and amount;
// `finish` adds what a bench needs besides.
QList<Order> largeOrderList(int count, const PeopleStyle &style, const std::function<void(Order &, int)> &finish);

// `count` customers: number, name and phone; `finish` adds the rest.
QList<Customer> largeCustomerList(int count, const std::function<void(Customer &, int)> &finish);

// A temporary HOME with its Documents and data folders, so that downloads, preferences
// and the secure storage are scratch ones, then the application object and the local
// store. Made first in main(), before anything reads the environment.
class IsolatedHome {
public:
    // The application object comes from `makeApp` when given (a QApplication for the
    // benches that show screens).
    using AppFactory = std::function<std::unique_ptr<QCoreApplication>(int &argc, char **argv)>;
    IsolatedHome(int &argc, char **argv, const AppFactory &makeApp = {});
    ~IsolatedHome();

private:
    QTemporaryDir home_;
    std::unique_ptr<QCoreApplication> app_;
};

} // namespace corvela::bench
