#pragma once

#include "core/formatters/phone_number.h"
#include "features/customers/data/customer_rows.h"
#include "features/orders/models/customer.h"
#include "features/orders/models/order.h"
#include "features/orders/models/order_item.h"
#include "features/orders/models/service_type.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace corvela {

// The pickup slots, stored in the order as these full texts.
inline const std::array<QString, 3> kPickupSlots{QStringLiteral("Morning (08:00 AM - 12:00 PM)"),
                                                 QStringLiteral("Afternoon (12:00 PM - 04:00 PM)"),
                                                 QStringLiteral("Evening (04:00 PM - 08:00 PM)")};
inline constexpr int kQuantityMin = 1;
inline constexpr int kQuantityMax = 999;

// One editable item line of a new order.
struct ItemDraft {
    QString name;
    // Each service once, in the order they were switched on; never empty.
    QList<ServiceType> services{ServiceType::washAndFold};
    int quantity = 1;
    std::optional<double> price;

    ServiceType main() const { return services.first(); }
    QString unit() const; // "kg" for washing by weight, else "pc"
    // Lines neither named nor priced are left out of everything.
    bool filled() const;
    // Adds a service at the end, or removes it unless it is the last one.
    void toggle(ServiceType service);
    OrderItem toItem() const;

    // An emptied box counts as 1; anything else is kept within 1..999.
    static int clampQuantity(std::optional<qint64> typed);
};

// Whether a staff user is bound, and the branch that user works in.
struct SessionFacts {
    std::optional<QString> cacheUser;
    std::optional<QString> staffBranchId;
};

// Everything typed into a new order, and what follows from it.
struct NewOrderDraft {
    bool newCustomer = false;
    QString newName;
    QString newPhone;
    std::optional<Customer> chosen;
    QList<ItemDraft> items{ItemDraft{}};
    QDate pickupDate;
    QString timeSlot = kPickupSlots[1];
    QString notes;
    std::optional<double> paidNow;

    double subtotal() const;
    // The subtotal with tax, rounded to cents through its two-decimal text.
    double total(double taxRate) const;
    int filledCount() const;
    // The customer name the summary shows; empty when none is known yet.
    QString customerName() const;
    // The first rule the draft breaks, as the message the user sees.
    std::optional<QString> validate(double taxRate, const SessionFacts &session) const;
    // The amount paid now in cents as stored; 0 when empty.
    double paidNowRounded() const;

    // The order this draft describes, for the customer the save settled on.
    Order toOrder(const QString &id, const Customer &customer, double taxRate, const QDateTime &now,
                  const SessionFacts &session) const;
};

// A trimmed phone a customer may be saved with: empty, or an optional "+" and 7 to 20
// digits, blanks and hyphens.
bool validOptionalPhone(const QString &trimmed);
// The label of a suggested customer: "name · phone", or the name alone.
QString customerSuggestionLabel(const Customer &customer);
// The server's matches, then the local customers, each once: by identifier, or by
// phone for one without an identifier. The server's copy wins.
QList<Customer> mergeSuggestions(const QList<Customer> &remote, const QList<Customer> &local);
// The same over the local customers at `candidates` (positions in `local`, in order),
// without copying them.
CustomerRows mergeSuggestionRows(const QList<Customer> &remote, const QList<Customer> &local,
                                 const std::vector<int> &candidates);

} // namespace corvela
