#pragma once

#include "features/customers/data/customer_rows.h"
#include "features/orders/models/customer.h"

#include <QList>
#include <QListView>

namespace corvela {

// A scrolling list of customer cards, drawn row by row so that a shop with a hundred
// thousand customers scrolls and filters at once. Two looks: the new-order step's
// (person avatar tinted by tier, tier badge) and the Customers tab's (initials,
// alternating tint, "Outstanding" pill).
class CustomerCardList : public QListView {
    Q_OBJECT
public:
    enum class Look { orderStep, directory };
    explicit CustomerCardList(Look look, QWidget *parent = nullptr);

    // Replaces the rows; the scroll position stays where it was when it still fits.
    void setRows(CustomerRows rows);
    void setCustomers(QList<Customer> customers) { setRows(CustomerRows(std::move(customers))); }
    // The rows again after the customers with these identifiers changed: while the same
    // customers show in the same order, only their cards are drawn again.
    void updateRows(CustomerRows rows, const QList<QString> &changedIds);
    // The customers shown, copied (tests).
    QList<Customer> customers() const;
    qsizetype count() const;
    // Where row `row` is drawn, in viewport coordinates.
    QRect rowRect(int row) const;

signals:
    void chosen(const Customer &customer);

private:
    class Model;
    class Delegate;
    Model *model_;
};

} // namespace corvela
