#include "fake_routes.h"

namespace corvela::test::routes {

namespace {

QByteArray cell(const QString &value) {
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return '"' + quoted.toUtf8() + '"';
}

QByteArray ordersCsv(const FakeShop &shop) {
    QByteArray out = "id,customer,status,total,paid,balance\n";
    for (const Json &order : shop.orders) {
        const Json &customer = order.contains("customer") ? order["customer"] : Json::object();
        const double amount = order.value("amount", 0.0);
        const double paid = order.value("amountPaid", 0.0);
        out += cell(idOf(order)) + ',' + cell(text(customer, "name")) + ',' + cell(text(order, "status")) + ',' +
               QByteArray::number(amount, 'f', 2) + ',' + QByteArray::number(paid, 'f', 2) + ',' +
               QByteArray::number(amount - paid, 'f', 2) + '\n';
    }
    // A body that matters for memory without holding that many orders in the shop.
    for (qsizetype i = 0; i < shop.exportFillerOrders; ++i)
        out += "ORD-F" + QByteArray::number(i) + ",\"Filler Customer\",Pending,40.00,10.00,30.00\n";
    return out;
}

QByteArray rowsCsv(const QByteArray &header, const Json &records, std::initializer_list<const char *> keys) {
    QByteArray out = header + '\n';
    for (const Json &record : records) {
        QByteArray line;
        for (const char *key : keys) {
            if (!line.isEmpty()) line += ',';
            const Json *value = record.contains(key) ? &record[key] : nullptr;
            line += cell(value && value->is_string() ? QString::fromStdString(value->get<std::string>())
                                                     : value && !value->is_null() ? QString::fromStdString(value->dump())
                                                                                  : QString());
        }
        out += line + '\n';
    }
    return out;
}

} // namespace

std::optional<RawReply> exports(const Call &call) {
    if (call.segments.size() != 3 || call.at(0) != QLatin1String("shop") || call.at(1) != QLatin1String("export"))
        return std::nullopt;
    if (call.request.method != QLatin1String("GET")) return std::nullopt;
    const QString file = call.at(2);
    static const QStringList known{QStringLiteral("orders.csv"), QStringLiteral("order-items.csv"),
                                   QStringLiteral("customers.csv"), QStringLiteral("attendance.csv")};
    if (!known.contains(file)) return std::nullopt;
    // Owners, managers and auditors may export; the other staff roles may not.
    const bool mayExport = call.user.role != QLatin1String("ADMIN") || call.user.staffRole == QLatin1String("manager") ||
                           call.user.staffRole == QLatin1String("auditing");
    if (!mayExport)
        return RawReply{403, QByteArray::fromStdString(message(QStringLiteral("Access denied")).dump()),
                        QByteArrayLiteral("application/json")};
    const FakeShop &shop = call.shop;
    QByteArray body;
    if (file == QLatin1String("orders.csv")) body = ordersCsv(shop);
    else if (file == QLatin1String("order-items.csv"))
        body = rowsCsv("order,item,price", Json::array(), {});
    else if (file == QLatin1String("customers.csv"))
        body = rowsCsv("id,name,phone", shop.customers, {"id", "name", "phone"});
    else body = rowsCsv("id,staffId,clockIn,clockOut", shop.attendance, {"id", "staffId", "clockIn", "clockOut"});
    return RawReply{200, body, QByteArrayLiteral("text/csv")};
}

} // namespace corvela::test::routes
