/*
 * Turns what was typed into a new order into line items, totals, a validation message and finally
 * an Order, and merges customer suggestions from two sources. The draft keeps raw input, so
 * trimming, defaults and rounding happen here each time a value is read. validate() is meant to
 * pass before toOrder(), which checks nothing itself and fills gaps with defaults. Both take the
 * total from total(), so the limit on the amount paid matches the amount stored.
 */
#include "features/orders/data/new_order_draft.h"

#include "core/formatters/formatters.h"
#include "core/formatters/typed_input.h"
#include "core/formatters/order_labels.h"
#include "features/orders/models/order_item_icon.h"

#include <QSet>

#include <algorithm>
#include <numeric>

namespace corvela {

namespace {

double roundCents(double value) { return toFixedHalfAway(value, 2).toDouble(); }

} // namespace

QString ItemDraft::unit() const {
    return main() == ServiceType::washAndFold ? QStringLiteral("kg") : QStringLiteral("pc");
}

bool ItemDraft::filled() const { return !name.trimmed().isEmpty() || price.value_or(0) > 0; }

// The first service is the main one, so removing it promotes the next and can change the unit:
// with washAndFold first and another service second, switching washAndFold off turns "kg" into
// "pc". The last service stays because main() reads the first entry unchecked.
void ItemDraft::toggle(ServiceType service) {
    const qsizetype at = services.indexOf(service);
    if (at < 0) {
        services.append(service);
    } else if (services.size() > 1) {
        services.removeAt(at);
    }
}

OrderItem ItemDraft::toItem() const {
    OrderItem item;
    item.name = name.trimmed();
    item.service = main();
    item.extraServices = services.mid(1);
    item.price = price.value_or(0);
    item.quantityLabel = QStringLiteral("%1 %2").arg(quantity).arg(unit());
    item.icon = orderItemIconFor(main());
    return item;
}

// Clamping happens in 64 bits before the narrowing cast, so 5000000000 becomes 999 instead of
// wrapping.
int ItemDraft::clampQuantity(std::optional<qint64> typed) {
    if (!typed) return kQuantityMin;
    return static_cast<int>(std::clamp<qint64>(*typed, kQuantityMin, kQuantityMax));
}

// A price covers its whole line and is not multiplied by quantity: 12.00 at quantity 3 adds 12.00.
double NewOrderDraft::subtotal() const {
    double sum = 0;
    for (const ItemDraft &line : items) sum += line.price.value_or(0);
    return sum;
}

// taxRate is a fraction, and rounding happens once, after tax: 20.00 at 0.08 gives 21.60.
double NewOrderDraft::total(double taxRate) const { return roundCents(subtotal() * (1 + taxRate)); }

int NewOrderDraft::filledCount() const {
    int n = 0;
    for (const ItemDraft &line : items)
        if (line.filled()) ++n;
    return n;
}

QString NewOrderDraft::customerName() const {
    if (newCustomer) return newName.trimmed();
    return chosen ? chosen->name : QString();
}

double NewOrderDraft::paidNowRounded() const { return roundCents(paidNow.value_or(0)); }

std::optional<QString> NewOrderDraft::validate(double taxRate, const SessionFacts &session) const {
    if (newCustomer) {
        if (newName.trimmed().isEmpty()) return QStringLiteral("Enter the new customer's name.");
        if (nameTooLong(newName.trimmed())) return nameTooLongSentence();
        const QString typed = newPhone.trimmed();
        if (!validOptionalPhone(typed))
            return QStringLiteral("Enter a valid phone number or leave it empty.");
    } else if (!chosen) {
        return QStringLiteral("Choose a customer, or add a new one.");
    }
    if (filledCount() == 0) return QStringLiteral("Add at least one item.");
    for (const ItemDraft &line : items) {
        // A line with a price but no name counts as filled, so it still reaches the name check
        // below.
        if (!line.filled()) continue;
        const QString name = line.name.trimmed();
        if (name.isEmpty()) return QStringLiteral("Every item needs a name.");
        if (line.price.value_or(0) <= 0) return QStringLiteral("Enter a price for \"%1\".").arg(name);
    }
    const double paid = paidNow.value_or(0);
    // The margin absorbs floating-point error and stays well under a cent: against a total of
    // 21.60, 21.605 is refused.
    if (paid < 0 || paid > total(taxRate) + 0.001)
        return QStringLiteral("The amount paid now can't be more than the total.");
    // Without this stop, toOrder() would file a bound user's order under kMainBranchId. With no
    // user bound, that fallback is accepted.
    if (session.cacheUser && session.staffBranchId.value_or(QString()).isEmpty())
        return QStringLiteral("Sign in online once to load your branch, then try again.");
    return std::nullopt;
}

// The order starts with nothing paid; paidNow is not carried into it, and paidNowRounded()
// supplies that amount separately.
Order NewOrderDraft::toOrder(const QString &id, const Customer &customer, double taxRate, const QDateTime &now,
                             const SessionFacts &session) const {
    Order order;
    order.id = id;
    order.customer = customer;
    order.date = orderDateLabel(now);
    order.status = OrderStatus::Pending;
    order.amount = total(taxRate);
    order.amountPaid = 0;
    for (const ItemDraft &line : items)
        if (line.filled()) order.items << line.toItem();
    order.pickupDate = pickupLabel(pickupDate);
    order.pickupTimeSlot = timeSlot;
    const QString trimmedNotes = notes.trimmed();
    if (!trimmedNotes.isEmpty()) order.notes = trimmedNotes;
    const QString branch = session.staffBranchId.value_or(QString());
    order.branchId = branch.isEmpty() ? kMainBranchId : branch;
    order.createdBy = session.cacheUser;
    return order;
}

bool validOptionalPhone(const QString &trimmed) { return trimmed.isEmpty() || isPhoneNumber(trimmed); }

QString customerSuggestionLabel(const Customer &customer) {
    return customer.phone.isEmpty() ? customer.name : customer.name + QStringLiteral(" \u00B7 ") + customer.phone;
}

QList<Customer> mergeSuggestions(const QList<Customer> &remote, const QList<Customer> &local) {
    std::vector<int> all(size_t(local.size()));
    std::iota(all.begin(), all.end(), 0);
    return mergeSuggestionRows(remote, local, all).toList();
}

CustomerRows mergeSuggestionRows(const QList<Customer> &remote, const QList<Customer> &local,
                                 const std::vector<int> &candidates) {
    // Views of the customers' own texts: nothing is copied while checking.
    QSet<QStringView> seen;
    seen.reserve(remote.size() + qsizetype(candidates.size()));
    // Tells whether a customer's key is new by seeing if the set grew. The views stay valid
    // because both source lists outlive the set.
    auto firstTime = [&seen](const Customer &c) {
        const QStringView key = c.id.isEmpty() ? QStringView(c.phone) : QStringView(c.id);
        const qsizetype before = seen.size();
        seen.insert(key);
        return seen.size() != before;
    };
    QList<Customer> first;
    // Remote customers go first, so a local one with the same key is dropped: remote A, B and
    // local B, C leave only position 1 in picked.
    for (const Customer &c : remote)
        if (firstTime(c)) first << c;
    std::vector<int> picked;
    picked.reserve(candidates.size());
    for (const int i : candidates)
        if (firstTime(local[i])) picked.push_back(i);
    return CustomerRows(std::move(first), local, std::move(picked));
}

} // namespace corvela
