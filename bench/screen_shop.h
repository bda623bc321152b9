#pragma once

// What the screen benches share: a shop written straight into the database at a given
// size, a meter of the GUI thread's stalls, and the server's orders applied as the
// refresher applies them.

#include "features/orders/models/order.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QList>
#include <QTimer>

#include <chrono>

namespace corvela::bench {

// `orders` orders of `items` items each and orders / 5 customers; every 50th order is
// the first customer's ("CUS-00000001"). Order i is "TR-" and i in eight digits.
void openFilledShop(int orders, int items);
QString shopOrderId(int i);

// The gaps between turns of the GUI thread's event loop, timed by a 0 ms timer.
class StallMeter {
public:
    StallMeter();
    void restart();
    // Turns the loop until the timer came round twice: every notice of the work done is taken.
    void waitTurns();
    // Turns the loop for a while.
    void spin(std::chrono::milliseconds span);

    double longest = 0;
    int over16 = 0;
    int ticks = 0;

private:
    void tick();
    QTimer timer_;
    QElapsedTimer since_;
};

// `count` orders as the server sends them: four in five known and moved on, one in five new.
QList<Order> serverOrders(int orders, int count, int round);
// Each order after the check the refresher makes, then an update or an addition.
QCoro::Task<void> applyServerOrders(QList<Order> fetched);

} // namespace corvela::bench
