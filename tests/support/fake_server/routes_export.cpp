/*
 * Builds the shop's CSV downloads: orders, order items, customers and attendance. `exports` checks
 * the path, the method and the user's role, reads the period and hands over to one builder. A
 * builder starts with `header` and appends lines made by `row`, with text passed through `cell`
 * and money or hours through `amount`. The period narrows orders, items and attendance; the
 * customer list is written whole.
 */
#include "fake_routes.h"

#include "core/formatters/formatters.h"
#include "features/analytics/models/order_months.h"
#include "features/staff/models/attendance_log.h"

#include <QTimeZone>

namespace corvela::test::routes {

namespace {

// What a spreadsheet opens without an import dialog: a byte-order mark so that "₵" and
// the Ghanaian letters survive, text always quoted, amounts as plain numbers.
const QByteArray kByteOrderMark = "\xEF\xBB\xBF";
// The line end that RFC 4180 gives for CSV; the filler orders need it too, as they don't go
// through `row`.
const QByteArray kLineEnd = "\r\n";

// Quotes inside the text are doubled, so 5" hem becomes "5"" hem". Commas and line breaks need no
// care, since the surrounding quotes hold them in the cell.
QByteArray cell(const QString &value) {
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return '"' + quoted.toUtf8() + '"';
}

QByteArray amount(double value) { return toFixedHalfAway(value, 2).toLatin1(); }

// Joins cells that are already encoded and quotes nothing itself, so text must come through `cell`
// first.
QByteArray row(std::initializer_list<QByteArray> cells) {
    QByteArray line;
    for (const QByteArray &c : cells) {
        // The comma depends on the line having content, so the first cell must not be empty.
        // `cell` gives at least its two quotes, which is why a text column comes first; later
        // cells may be empty.
        if (!line.isEmpty()) line += ',';
        line += c;
    }
    return line + kLineEnd;
}

QByteArray header(std::initializer_list<const char *> names) {
    QByteArray line;
    for (const char *name : names) {
        if (!line.isEmpty()) line += ',';
        line += cell(QString::fromUtf8(name));
    }
    // The mark is added after the joining: put into `line` earlier, it would make the line
    // non-empty and set a comma before the first name.
    return kByteOrderMark + line + kLineEnd;
}

// The asked period's bounds; a bound that is missing or unreadable leaves that side open.
struct Period {
    std::optional<QDate> from;
    std::optional<QDate> to;

    static Period of(const RecordedRequest &request) {
        const auto date = [&](const char *name) -> std::optional<QDate> {
            const QDate d = QDate::fromString(request.queryValue(QString::fromLatin1(name)).value_or(QString()),
                                              Qt::ISODate);
            // A missing parameter arrives here as an empty string, which is no valid date, and so
            // takes the same way as an unreadable one.
            return d.isValid() ? std::optional(d) : std::nullopt;
        };
        return {date("from"), date("to")};
    }
    bool open() const { return !from && !to; }
    // Both ends count: a period to 31 March still holds 31 March.
    bool holds(const QDate &day) const { return (!from || day >= *from) && (!to || day <= *to); }
    // Orders are dated to the month only: an order counts when its month meets the period.
    bool meetsMonth(const QString &orderDate) const {
        // Comes before the date is read, so a full export also has orders whose date can't be
        // understood; with either bound set they are left out.
        if (open()) return true;
        const std::optional<std::int64_t> month = analytics::orderMonthIndex(orderDate);
        if (!month) return false;
        // The bounds are cut down to their months: from 15 March to 10 April takes every order of
        // March and April.
        return (!from || *month >= analytics::monthIndexOf(*from)) && (!to || *month <= analytics::monthIndexOf(*to));
    }
};

// The customer's name as the shop knows them now, as the order list shows it.
QString customerName(const Order &order, const QHash<QString, QString> &names) {
    // An identifier missing from the shop's list, as with a walk-in, falls back to the name
    // written on the order.
    return names.value(order.customer->id, order.customer->name);
}

// Made once per export, so an order's name is a hash lookup instead of a search through the
// customers. A record that can't be read is skipped, and its orders fall back to their own name.
QHash<QString, QString> customerNames(const FakeShop &shop) {
    QHash<QString, QString> names;
    for (const Json &record : shop.customers) {
        try {
            const Customer customer = Customer::fromJson(record);
            names.insert(customer.id, customer.name);
        } catch (const std::exception &) {
        }
    }
    return names;
}

QByteArray ordersCsv(const FakeShop &shop, const Period &period) {
    QByteArray out = header({"Order", "Customer", "Status", "Subtotal", "Tax", "Total", "Paid", "Balance due"});
    const QHash<QString, QString> names = customerNames(shop);
    for (const Order &order : storedOrders(shop)) {
        if (!period.meetsMonth(order.date)) continue;
        out += row({cell(order.id), cell(customerName(order, names)), cell(orderStatusName(order.status)),
                    amount(order.subtotal()), amount(order.tax()), amount(order.total()), amount(order.amountPaid),
                    amount(order.balanceDue())});
    }
    // A body that matters for memory without holding that many orders in the shop.
    for (qsizetype i = 0; i < shop.exportFillerOrders; ++i)
        out += "\"ORD-F" + QByteArray::number(i) + "\",\"Filler Customer\",\"Pending\",40.00,0.00,40.00,10.00,30.00" +
               kLineEnd;
    return out;
}

QByteArray orderItemsCsv(const FakeShop &shop, const Period &period) {
    QByteArray out = header({"Order", "Customer", "Item", "Services", "Quantity", "Price"});
    const QHash<QString, QString> names = customerNames(shop);
    for (const Order &order : storedOrders(shop)) {
        if (!period.meetsMonth(order.date)) continue;
        // Two columns joined into one argument for `row`, encoded once for all the order's items.
        // That is how five arguments fill the six columns; an order without items gives no line.
        const QByteArray orderCells = cell(order.id) + ',' + cell(customerName(order, names));
        for (const OrderItem &item : order.items)
            out += row({orderCells, cell(item.name), cell(item.servicesLabel()), cell(item.quantityLabel),
                        amount(item.price)});
    }
    return out;
}

// Counted and owed from the orders the server holds, as its customer answers have them.
QByteArray customersCsv(const FakeShop &shop) {
    const CustomerFigures figures(shop);
    QByteArray out = header({"Customer", "Name", "Phone", "Orders", "Amount owed"});
    for (const Json &record : shop.customers) {
        // One unreadable record costs its own line, not the whole download.
        try {
            const Customer customer = Customer::fromJson(record);
            out += row({cell(customer.id), cell(customer.name), cell(customer.phone),
                        QByteArray::number(figures.ordersOf(customer.id)), amount(figures.owedBy(customer.id))});
        } catch (const std::exception &) {
        }
    }
    return out;
}

QString localTime(const std::optional<QDateTime> &at, const QString &zone) {
    if (!at) return {};
    const QTimeZone tz(zone.toUtf8());
    // 08:00 UTC in the zone Africa/Lagos prints as 09:00; with a zone that Qt doesn't know it
    // prints as 08:00, in UTC.
    return (tz.isValid() ? at->toTimeZone(tz) : at->toUTC()).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Times in the shift's own zone, as the shop read its clock; the period follows the UTC
// date of the clock-in, as the client computes it.
QByteArray attendanceCsv(const FakeShop &shop, const Period &period) {
    QHash<QString, QString> staffNames;
    for (const Json &record : shop.staff) staffNames.insert(idOf(record), text(record, "name"));
    QByteArray out = header({"Shift", "Staff", "Clock in", "Clock out", "Hours"});
    for (const Json &record : shop.attendance) {
        try {
            const AttendanceLog log = AttendanceLog::fromJson(record);
            // Without a clock-in there is no date to hold against the period, and the lines below
            // read the value without asking again.
            if (!log.clockInAt) continue;
            // A clock-in at 00:30 on 2 May in Lagos is 23:30 UTC on 1 May, and so belongs to 1 May
            // here.
            if (!period.holds(log.clockInAt->toUTC().date())) continue;
            // The name in the staff list wins; a shift of someone no longer listed keeps the name
            // it was recorded with.
            const QString name = log.staffId && staffNames.contains(*log.staffId) ? staffNames.value(*log.staffId)
                                                                                  : log.staffName.value_or(QString());
            // Milliseconds to hours: 08:00 to 16:30 is 30,600,000 ms, or 8.50. A shift still open
            // leaves the cell empty, which the last column of a row can be.
            const QByteArray hours =
                log.clockOutAt ? amount(double(log.clockInAt->msecsTo(*log.clockOutAt)) / 3'600'000.0) : QByteArray();
            out += row({cell(log.id), cell(name), cell(localTime(log.clockInAt, log.timeZone)),
                        cell(localTime(log.clockOutAt, log.timeZone)), hours});
        } catch (const std::exception &) {
        }
    }
    return out;
}

} // namespace

std::optional<RawReply> exports(const Call &call) {
    // The count is tested first, so the segments read after it exist.
    if (call.segments.size() != 3 || call.at(0) != QLatin1String("shop") || call.at(1) != QLatin1String("export"))
        return std::nullopt;
    if (call.request.method != QLatin1String("GET")) return std::nullopt;
    const QString file = call.at(2);
    static const QStringList known{QStringLiteral("orders.csv"), QStringLiteral("order-items.csv"),
                                   QStringLiteral("customers.csv"), QStringLiteral("attendance.csv")};
    // The last `else` below takes whatever is left to be attendance.csv, so a name added to
    // `known` needs its own branch there.
    if (!known.contains(file)) return std::nullopt;
    // Owners, managers and auditors may export; the other staff roles may not.
    const bool mayExport = call.user.role != QLatin1String("ADMIN") || call.user.staffRole == QLatin1String("manager") ||
                           call.user.staffRole == QLatin1String("auditing");
    // ADMIN is the role `keepUser` gives to staff accounts, so for it `staffRole` decides; a user
    // with another role passes without that test.
    if (!mayExport)
        return RawReply{403, QByteArray::fromStdString(message(QStringLiteral("Access denied")).dump()),
                        QByteArrayLiteral("application/json")};
    const FakeShop &shop = call.shop;
    const Period period = Period::of(call.request);
    QByteArray body;
    if (file == QLatin1String("orders.csv")) body = ordersCsv(shop, period);
    else if (file == QLatin1String("order-items.csv")) body = orderItemsCsv(shop, period);
    else if (file == QLatin1String("customers.csv")) body = customersCsv(shop);
    else body = attendanceCsv(shop, period);
    return RawReply{200, body, QByteArrayLiteral("text/csv; charset=utf-8")};
}

} // namespace corvela::test::routes
