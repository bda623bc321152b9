/*
 * Lays out the controls of one item line and reports the user's edits as signals, leaving the
 * draft to whoever listens. The draft passed in only gives the starting values. Service buttons
 * work in a loop with the owner: a click emits a signal and the look changes when showServices is
 * called with the resulting set. Name, quantity and price keep their own text and value. The same
 * grid serves the wide and the narrow arrangement, with only the name and services cells moving.
 */
#include "desktop/pages/orders/item_line_row.h"

#include "core/formatters/formatters.h"
#include "desktop/controls/flow_layout.h"
#include "desktop/controls/icons.h"
#include "desktop/controls/number_box.h"
#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"
#include "desktop/pages/orders/quantity_box.h"
#include "ui/literal_text.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace corvela::desk {

// Columns 2 to 4 have no stretch and keep their widths; the name and services share the rest 3 to
// 5. At a width of 800 the fixed columns take 280 and the four gaps 40, which leaves 480: 180 for
// the name and 300 for the services.
void ItemLineRow::setupColumns(QGridLayout *grid) {
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(ItemLineRow::kSpacing);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(0, ItemLineRow::kNameStretch);
    grid->setColumnStretch(1, ItemLineRow::kServicesStretch);
    grid->setColumnMinimumWidth(2, ItemLineRow::kQuantityWidth);
    grid->setColumnMinimumWidth(3, ItemLineRow::kPriceWidth);
    grid->setColumnMinimumWidth(4, ItemLineRow::kRemoveWidth);
}


ItemLineRow::ItemLineRow(const ItemDraft &draft, QWidget *parent) : QWidget(parent), grid_(new QGridLayout(this)) {
    setupColumns(grid_);

    name_ = new QLineEdit(draft.name, this);
    name_->setPlaceholderText(QStringLiteral("e.g. Suit, Duvet, Shirts"));
    // With its width hint ignored, the box follows the column stretch alone and lines up with the
    // heads.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    servicesBox_ = new QWidget(this);
    servicesBox_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *flow = new FlowLayout(servicesBox_, 6, 6);
    flow->setContentsMargins(0, 3, 0, 4);
    const QFont small = desktopFont(12, 600);
    // `services_` is filled in the order of `kServiceTypes`, and the other loops rely on equal
    // indexes. The array has four places, so a further service type needs a larger one.
    for (std::size_t i = 0; i < kServiceTypes.size(); ++i) {
        const ServiceType type = kServiceTypes[i];
        auto *b = new QPushButton(literalText(serviceTypeLabel(type)), servicesBox_);
        b->setProperty("role", QStringLiteral("toggle"));
        b->setCheckable(true);
        b->setAutoDefault(true);
        b->setFont(small);
        b->setStyleSheet(QStringLiteral("QPushButton { padding: 3px 10px; min-height: 18px; border-radius: 13px; }"
                                        "QPushButton:focus { padding: 2px 9px; }"));
        // Qt has already flipped the checkable button when `clicked` arrives, so the handler flips
        // it back. `setChecked` does not emit `clicked`, so neither this nor showServices can set
        // off another toggle.
        connect(b, &QPushButton::clicked, this, [this, type, b] {
            // The set decides the look; a press on the last service changes nothing.
            b->setChecked(!b->isChecked());
            emit serviceToggled(type);
        });
        flow->addWidget(b);
        services_[i] = b;
    }

    quantity_ = new QuantityBox(this);
    quantity_->setValue(draft.quantity);
    quantity_->setFixedWidth(kQuantityWidth);
    connect(quantity_, &QSpinBox::valueChanged, this, &ItemLineRow::quantityChanged);

    price_ = new NumberBox(this, 2);
    price_->setMinimum(0.0);
    price_->setPlaceholderText(toFixedHalfAway(0, 2));
    price_->setClearButtonEnabled(true);
    price_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    price_->setFixedWidth(kPriceWidth);
    price_->setValue(draft.price);
    connect(price_, &NumberBox::valueChanged, this, &ItemLineRow::priceChanged);
    // The summary follows the typing; the box itself settles the text on commit.
    connect(price_, &QLineEdit::textEdited, this, [this](const QString &text) {
        const NumberBox::Reading r = NumberBox::read(text, 2, 0.0, std::nullopt);
        // Text that cannot be read as a number emits nothing, so listeners keep the last price
        // while the user is still typing.
        if (r.readable) emit priceChanged(r.value);
    });

    remove_ = new QToolButton(this);
    remove_->setProperty("role", QStringLiteral("icon"));
    remove_->setIcon(glyphIcon(glyphs::kDelete, kTextSecondary, 18));
    remove_->setToolTip(QStringLiteral("Remove item"));
    remove_->setFixedSize(kRemoveWidth - 4, 34);
    remove_->setFocusPolicy(Qt::StrongFocus);
    connect(remove_, &QToolButton::clicked, this, &ItemLineRow::removeRequested);

    grid_->addWidget(quantity_, 0, 2, Qt::AlignTop);
    grid_->addWidget(price_, 0, 3, Qt::AlignTop);
    grid_->addWidget(remove_, 0, 4, Qt::AlignRight | Qt::AlignTop);
    narrow_ = true; // so that the first call places them
    setNarrow(false);

    connect(name_, &QLineEdit::textEdited, this, &ItemLineRow::nameEdited);
    showServices(draft.services);
}

void ItemLineRow::setNarrow(bool narrow) {
    // Returning early spares the grid a new layout when the width changes without crossing the
    // limit.
    if (narrow == narrow_) return;
    narrow_ = narrow;
    grid_->removeWidget(name_);
    grid_->removeWidget(servicesBox_);
    // The name and services both span columns 0 and 1, one above the other; quantity, price and
    // remove stay in row 0.
    if (narrow) {
        grid_->addWidget(name_, 0, 0, 1, 2, Qt::AlignTop);
        grid_->addWidget(servicesBox_, 1, 0, 1, 2);
    } else {
        grid_->addWidget(name_, 0, 0, Qt::AlignTop);
        grid_->addWidget(servicesBox_, 0, 1);
    }
}

// The names hold the position given here, such as `item-price-2`, so a line that moves in the list
// needs another call.
void ItemLineRow::setPosition(int position) {
    name_->setObjectName(QStringLiteral("item-name-%1").arg(position));
    price_->setObjectName(QStringLiteral("item-price-%1").arg(position));
    quantity_->setObjectName(QStringLiteral("item-quantity-%1").arg(position));
    remove_->setObjectName(QStringLiteral("item-remove-%1").arg(position));
    for (std::size_t i = 0; i < kServiceTypes.size(); ++i)
        services_[i]->setObjectName(
            QStringLiteral("item-%1-service-%2").arg(position).arg(serviceTypeName(kServiceTypes[i])));
}

void ItemLineRow::showServices(const QList<ServiceType> &services) {
    for (std::size_t i = 0; i < kServiceTypes.size(); ++i) services_[i]->setChecked(services.contains(kServiceTypes[i]));
}

void ItemLineRow::setRemovable(bool removable) { remove_->setEnabled(removable); }

void ItemLineRow::commitPrice() {
    const NumberBox::Reading r = NumberBox::read(price_->text(), 2, 0.0, std::nullopt);
    // Unreadable text falls back to the box's last value instead of being taken as a price.
    price_->setValue(r.readable ? r.value : price_->value());
}

QPushButton *ItemLineRow::serviceButton(ServiceType service) const {
    for (std::size_t i = 0; i < kServiceTypes.size(); ++i)
        if (kServiceTypes[i] == service) return services_[i];
    // Reached only for a service that is not in `kServiceTypes`; callers must allow for null.
    return nullptr;
}

QList<QWidget *> ItemLineRow::tabChain() const {
    QList<QWidget *> chain{name_};
    for (QPushButton *b : services_) chain << b;
    chain << quantity_ << price_ << remove_;
    return chain;
}

} // namespace corvela::desk
