/*
 * Stamps server copies with the device time of their request and works out the customer figures to
 * show. Queued rows carry their effects as moves, which movesText stores as JSON and movesFromText
 * reads back; shownFigures then adds them to the figures last heard from the server. The stamps
 * share one process-wide last value, so noteStored has to see the stored stamps before now() can
 * be sure to pass them.
 */
#include "features/orders/models/customer_figures.h"

#include "core/clock.h"
#include "core/formatters/payment_amount.h"
#include "core/json/json_read.h"

#include <algorithm>

namespace corvela {

namespace {
qint64 &lastStamp() {
    static qint64 last = 0;
    return last;
}
} // namespace

HeardAt HeardAt::now() {
    qint64 &last = lastStamp();
    // Two calls in one millisecond, or a clock set back, still give rising stamps: after 1000, a
    // clock reading of 990 yields 1001.
    last = std::max(last + 1, Clock::nowUtc().toMSecsSinceEpoch());
    return HeardAt(last);
}

HeardAt HeardAt::notLaterThan(const QDateTime &at) {
    // An invalid time gives the zero stamp, for which isNever() holds and which sorts before every
    // positive one.
    if (!at.isValid()) return HeardAt();
    // Stored times may be rounded to the second: round down.
    return HeardAt(std::max<qint64>(0, at.toMSecsSinceEpoch() - 1000));
}

void HeardAt::noteStored(HeardAt stored) {
    qint64 &last = lastStamp();
    last = std::max(last, stored.ms());
}

CustomerFigures CustomerFigures::of(const Customer &customer) {
    return {customer.outstandingBalance, customer.totalOrders, customer.lastOrderDate};
}

void CustomerFigures::putInto(Customer &customer) const {
    customer.outstandingBalance = owed;
    customer.totalOrders = orders;
    customer.lastOrderDate = month;
}

QString movesText(const FiguresMoves &moves) {
    Json list = Json::array();
    for (const FiguresMove &move : moves) {
        // A move without a customer or an effect is not written, so a list of nothing but such
        // moves gives empty text, not "[]".
        if (move.customerId.isEmpty() || move.isEmpty()) continue;
        Json one = Json::object();
        one["customer"] = json::str(move.customerId);
        one["owed"] = move.owed;
        one["orders"] = move.orders;
        if (move.month) one["month"] = json::str(*move.month);
        list.push_back(std::move(one));
    }
    return list.empty() ? QString() : QString::fromStdString(list.dump());
}

FiguresMoves movesFromText(const std::optional<QString> &text) {
    FiguresMoves moves;
    if (!text || text->isEmpty()) return moves;
    // With exceptions switched off, malformed text parses to a discarded value, which fails the
    // array test below and so moves nothing.
    const Json list = Json::parse(text->toStdString(), nullptr, false);
    if (!list.is_array()) return moves;
    for (const Json &one : list) {
        if (!one.is_object()) continue;
        FiguresMove move;
        const auto customer = one.find("customer");
        // An entry without a customer is skipped alone; a missing or mistyped amount, count or
        // month just keeps its default.
        if (customer == one.end() || !customer->is_string()) continue;
        move.customerId = QString::fromStdString(customer->get<std::string>());
        if (const auto owed = one.find("owed"); owed != one.end() && owed->is_number()) move.owed = owed->get<double>();
        if (const auto orders = one.find("orders"); orders != one.end() && orders->is_number_integer())
            move.orders = orders->get<int>();
        if (const auto month = one.find("month"); month != one.end() && month->is_string())
            move.month = QString::fromStdString(month->get<std::string>());
        moves.append(std::move(move));
    }
    return moves;
}

CustomerFigures shownFigures(const CustomerFigures &heard, const QList<const FiguresMove *> &moves) {
    CustomerFigures shown = heard;
    double owed = 0;
    int orders = 0;
    for (const FiguresMove *move : moves) {
        owed += move->owed;
        orders += move->orders;
        if (move->month) shown.month = move->month;
    }
    // Moves are summed before rounding: 100 heard with moves of +50 and -20 shows 130. A net of
    // zero leaves an unknown balance unknown.
    if (owed != 0) shown.owed = roundedBalance(shown.owed.value_or(0) + owed);
    // An unknown count stays unknown (the screens count the orders listed then), unless a
    // new order here makes it known; a known one never goes below none.
    if (orders != 0 && (shown.orders || orders > 0))
        shown.orders = std::max<std::int64_t>(0, shown.orders.value_or(0) + orders);
    return shown;
}

} // namespace corvela
