#pragma once

#include "features/orders/data/new_order_draft.h"

#include <QWidget>

#include <array>
#include <optional>

class QGridLayout;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace corvela::desk {

class NumberBox;
class QuantityBox;

// One item line of the new-order form: name, services, quantity, price and remove.
class ItemLineRow : public QWidget {
    Q_OBJECT
public:
    explicit ItemLineRow(const ItemDraft &draft, QWidget *parent = nullptr);

    // Names the controls after the line's place in the list.
    void setPosition(int position);
    void showServices(const QList<ServiceType> &services);
    void setRemovable(bool removable);
    // Reads what is typed into the price box as the box would on Enter.
    void commitPrice();

    QLineEdit *nameBox() const { return name_; }
    QPushButton *serviceButton(ServiceType service) const;
    QuantityBox *quantityBox() const { return quantity_; }
    NumberBox *priceBox() const { return price_; }
    QToolButton *removeButton() const { return remove_; }
    // The line's controls in the order Tab visits them.
    QList<QWidget *> tabChain() const;
    // Narrow lines put the services under the name, at the name's width.
    void setNarrow(bool narrow);
    static bool narrowAt(int width) { return width < kNarrowBelow; }
    // The columns that the lines and their heads share.
    static void setupColumns(QGridLayout *grid);

    // Column widths shared with the heads above the rows.
    static constexpr int kNameStretch = 3;
    static constexpr int kServicesStretch = 5;
    static constexpr int kQuantityWidth = 110;
    static constexpr int kPriceWidth = 130;
    static constexpr int kRemoveWidth = 40;
    static constexpr int kSpacing = 10;
    static constexpr int kNarrowBelow = 640;

signals:
    void nameEdited(const QString &text);
    void serviceToggled(ServiceType service);
    void quantityChanged(int quantity);
    void priceChanged(std::optional<double> price);
    void removeRequested();

private:
    QGridLayout *grid_;
    QWidget *servicesBox_;
    bool narrow_ = false;
    QLineEdit *name_;
    std::array<QPushButton *, 4> services_{};
    QuantityBox *quantity_;
    NumberBox *price_;
    QToolButton *remove_;
};

} // namespace corvela::desk
