/*
 * Decides which customers a search text and a filter let through, and returns them as positions in
 * the caller's list. A CustomerQuery is prepared once from the text and then asked about each
 * customer in turn. The functions that return a QList run their row-based counterpart and copy the
 * result, so the matching rules live in one place.
 */
#include "features/customers/data/customer_search.h"

#include "features/orders/data/new_order_draft.h"

#include <numeric>

namespace corvela {

namespace {

QString normalised(const QString &query) { return query.trimmed().toLower(); }

char16_t lowered(char16_t c) {
    // Plain ASCII is handled without a Unicode lookup: 'A' (65) becomes 'a' (97). Everything else
    // goes through Qt's tables.
    if (c < 128) return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    return QChar::toLower(c);
}

// Whether the text, lower-cased character by character, holds the (lower-case) query.
// QString's case-blind search folds far more slowly, which a long list feels per keystroke.
bool holdsLowered(QStringView text, QStringView query) {
    // A query longer than the text never enters the loop and gives false; an empty one matches at
    // once. For "nn" in "Anna", position 0 fails on its first character and position 1 matches.
    const qsizetype n = query.size();
    for (qsizetype i = 0; i + n <= text.size(); ++i) {
        qsizetype j = 0;
        while (j < n && lowered(text[i + j].unicode()) == query[j].unicode()) ++j;
        if (j == n) return true;
    }
    return false;
}

} // namespace

// phone_ is built from lowered_, which works because lowered_ is declared first in the class and
// so is initialised first.
CustomerQuery::CustomerQuery(const QString &search) : lowered_(normalised(search)), phone_(lowered_) {}

bool CustomerQuery::matches(const Customer &customer) const {
    return lowered_.isEmpty() || holdsLowered(customer.name, lowered_) || holdsLowered(customer.phone, lowered_) ||
           phone_.matches(customer.phone);
}

bool CustomerQuery::matches(QStringView text, const Customer &customer) const {
    return lowered_.isEmpty() || holdsLowered(text, lowered_) || phone_.matches(customer.phone);
}

QList<Customer> customerStepResults(const QList<Customer> &remote, const QList<Customer> &local,
                                    const QString &query) {
    return customerStepRows(remote, local, query).toList();
}

CustomerRows customerStepRows(const QList<Customer> &remote, const QList<Customer> &local, const QString &query) {
    // The length is taken after trimming, so " a " counts as one character and gives no rows, the
    // server's matches included.
    if (normalised(query).size() < 2) return {};
    const CustomerQuery q(query);
    std::vector<int> matching;
    for (qsizetype i = 0; i < local.size(); ++i)
        if (q.matches(local[i])) matching.push_back(int(i));
    return mergeSuggestionRows(remote, local, matching);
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
    // A customer without a recorded balance counts as owing 0 and is left out, as is one with a
    // negative balance.
    case CustomerFilter::outstanding: return customer.outstandingBalance.value_or(0) > 0;
    case CustomerFilter::recent: return customer.lastOrderDate.has_value();
    case CustomerFilter::vip: return customer.tier.has_value();
    }
    return false;
}

QList<Customer> filterCustomers(const QList<Customer> &customers, CustomerFilter filter, const QString &search) {
    // Everyone, as the list already is: shared, not copied.
    if (filter == CustomerFilter::all && normalised(search).isEmpty()) return customers;
    return customerRows(customers, filter, search).toList();
}

CustomerRows customerRows(const QList<Customer> &customers, CustomerFilter filter, const QString &search) {
    const CustomerQuery q(search);
    std::vector<int> picked;
    if (filter == CustomerFilter::all && q.isEmpty()) {
        picked.resize(size_t(customers.size()));
        // Every position in order, 0, 1, 2 and so on, without testing any customer.
        std::iota(picked.begin(), picked.end(), 0);
    } else {
        for (qsizetype i = 0; i < customers.size(); ++i) {
            const Customer &c = customers[i];
            if (passesCustomerFilter(c, filter) && q.matches(c)) picked.push_back(int(i));
        }
    }
    return CustomerRows({}, customers, std::move(picked));
}

QuickCustomerStart splitQuickCustomerQuery(const QString &query) {
    const QString trimmed = query.trimmed();
    // The whole text goes to one field or the other; it is never divided between them.
    if (looksLikePhone(trimmed)) return {QString(), trimmed};
    return {trimmed, QString()};
}

} // namespace corvela
