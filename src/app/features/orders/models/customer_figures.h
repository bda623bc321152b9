#pragma once

#include "core/json/json_fwd.h"
#include "features/orders/models/customer.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace corvela {

// When the request that brought a server copy was sent, on this device's clock: a copy
// sent for earlier than the one kept is older than it, whatever order the answers came in.
class HeardAt {
public:
    constexpr HeardAt() = default;
    static constexpr HeardAt fromMs(qint64 ms) { return HeardAt(ms); }
    // Strictly later than every stamp given before in this run, and never behind the
    // stamps stored by an earlier one (see noteStored).
    static HeardAt now();
    // A stamp no later than the moment `at`: for an answer repeated by the server from an
    // attempt whose sending time is only known to be after `at`.
    static HeardAt notLaterThan(const QDateTime &at);
    // Keeps now() ahead of a stamp read from the database.
    static void noteStored(HeardAt stored);
    constexpr qint64 ms() const { return ms_; }
    constexpr bool isNever() const { return ms_ == 0; }
    auto operator<=>(const HeardAt &) const = default;

private:
    constexpr explicit HeardAt(qint64 ms) : ms_(ms) {}
    qint64 ms_ = 0;
};

// What a customer owes, how many orders they have and the month of the last one.
struct CustomerFigures {
    std::optional<double> owed;
    std::optional<std::int64_t> orders;
    std::optional<QString> month;

    static CustomerFigures of(const Customer &customer);
    void putInto(Customer &customer) const;
    bool operator==(const CustomerFigures &) const = default;
};

// What one queued row does to one customer's figures until it leaves the log.
struct FiguresMove {
    QString customerId;
    double owed = 0;
    int orders = 0;
    // A new order's month: the latest queued one is the customer's last.
    std::optional<QString> month;

    bool isEmpty() const { return owed == 0 && orders == 0 && !month; }
    bool operator==(const FiguresMove &) const = default;
};
using FiguresMoves = QList<FiguresMove>;

// The moves as a queued row keeps them; empty text for none.
QString movesText(const FiguresMoves &moves);
// Unreadable or absent text moves nothing: a row written before moves were kept.
FiguresMoves movesFromText(const std::optional<QString> &text);

// The server's figures as last heard, moved by the queued rows' moves in their log order.
CustomerFigures shownFigures(const CustomerFigures &heard, const QList<const FiguresMove *> &moves);

} // namespace corvela
