#pragma once

#include "features/orders/data/new_order_draft.h"
#include "features/orders/models/customer.h"
#include "features/orders/models/order_item.h"

#include <QList>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace corvela {

class IconButton;
class NewOrderServiceTile;
class PhoneButton;

// What a typed price reads as: the number, or nothing when it is not a finite number
// above 0 in the usual notation (blanks around it are allowed, group separators not).
std::optional<double> parseItemPrice(const QString &text);

// The second step of a phone order: the lines, each with its services, price and
// quantity; nothing is stored here.
class NewOrderItemSelection : public QWidget {
    Q_OBJECT
public:
    explicit NewOrderItemSelection(std::optional<Customer> customer, QWidget *parent = nullptr);

    const QList<OrderItem> &items() const { return items_; }
    const QList<ServiceType> &selectedServices() const { return entry_.services; }
    int quantity() const { return entry_.quantity; }
    QString selectedLabel() const;
    bool nameError() const { return nameError_; }
    bool priceError() const { return priceError_; }

    QLineEdit *nameField() const { return name_; }
    QLineEdit *priceField() const { return price_; }
    QLabel *formHeader() const { return formHeader_; }
    QLabel *quantityLabel() const { return quantityLabel_; }
    IconButton *minusButton() const { return minus_; }
    IconButton *plusButton() const { return plus_; }
    PhoneButton *addButton() const { return add_; }
    PhoneButton *confirmButton() const { return confirm_; }
    NewOrderServiceTile *tile(ServiceType service) const;
    // The row widget of line `index`, for a finger to swipe.
    QWidget *lineRow(int index) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void toggleService(ServiceType service);
    void addToOrder();
    void removeItem(int index);
    void redraw();
    void rebuildLines();
    void confirm();

    std::optional<Customer> customer_;
    ItemDraft entry_;
    QList<OrderItem> items_;
    bool nameError_ = false;
    bool priceError_ = false;

    QList<NewOrderServiceTile *> tiles_;
    QGridLayout *grid_;
    QBoxLayout *split_;
    QLabel *formIcon_;
    QLabel *formHeader_;
    QLineEdit *name_;
    QLineEdit *price_;
    QLabel *quantityLabel_;
    IconButton *minus_;
    IconButton *plus_;
    PhoneButton *add_;
    QLabel *countBadge_;
    QWidget *emptyLines_;
    QVBoxLayout *linesColumn_;
    QList<QWidget *> lineRows_;
    QWidget *totalRow_;
    QLabel *total_;
    PhoneButton *confirm_;
};

} // namespace corvela
