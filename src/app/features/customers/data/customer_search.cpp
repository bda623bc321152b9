#include "features/customers/data/customer_search.h"

#include "features/orders/data/new_order_draft.h"

namespace corvela {

namespace {

QString normalised(const QString &query) { return query.trimmed().toLower(); }

char16_t lowered(char16_t c) {
    if (c < 128) return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    return QChar::toLower(c);
}

// Whether the text, lower-cased character by character, holds the (lower-case) query.
// QString's case-blind search folds far more slowly, which a long list feels per keystroke.
bool holdsLowered(QStringView text, QStringView query) {
    const qsizetype n = query.size();
    for (qsizetype i = 0; i + n <= text.size(); ++i) {
        qsizetype j = 0;
        while (j < n && lowered(text[i + j].unicode()) == query[j].unicode()) ++j;
        if (j == n) return true;
    }
    return false;
}

} // namespace

bool customerMatches(const Customer &customer, const QString &query) {
    return holdsLowered(customer.name, query) || holdsLowered(customer.phone, query);
}

QList<Customer> customerStepResults(const QList<Customer> &remote, const QList<Customer> &local,
                                    const QString &query) {
    const QString q = normalised(query);
    if (q.size() < 2) return {};
    QList<Customer> matching;
    for (const Customer &c : local)
        if (customerMatches(c, q)) matching << c;
    return mergeSuggestions(remote, matching);
}

QString customerFilterLabel(CustomerFilter filter) {
    switch (filter) {
    case CustomerFilter::all: return QStringLiteral("All Customers");
    case CustomerFilter::outstanding: return QStringLiteral("Outstanding");
    case CustomerFilter::recent: return QStringLiteral("Recent");
    case CustomerFilter::vip: return QStringLiteral("VIP");
    }
    return {};
}

bool passesCustomerFilter(const Customer &customer, CustomerFilter filter) {
    switch (filter) {
    case CustomerFilter::all: return true;
    case CustomerFilter::outstanding: return customer.outstandingBalance.value_or(0) > 0;
    case CustomerFilter::recent: return customer.lastOrderDate.has_value();
    case CustomerFilter::vip: return customer.tier.has_value();
    }
    return false;
}

QList<Customer> filterCustomers(const QList<Customer> &customers, CustomerFilter filter, const QString &search) {
    const QString q = normalised(search);
    // Everyone, as the list already is: shared, not copied.
    if (filter == CustomerFilter::all && q.isEmpty()) return customers;
    QList<Customer> out;
    for (const Customer &c : customers)
        if (passesCustomerFilter(c, filter) && (q.isEmpty() || customerMatches(c, q))) out << c;
    return out;
}

QuickCustomerStart splitQuickCustomerQuery(const QString &query) {
    const QString trimmed = query.trimmed();
    if (looksLikePhone(trimmed)) return {QString(), trimmed};
    return {trimmed, QString()};
}

} // namespace corvela
