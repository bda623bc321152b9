#include "desktop/pages/orders/item_line_row.h"

#include "core/formatters/formatters.h"
#include "desktop/controls/flow_layout.h"
#include "desktop/controls/icons.h"
#include "desktop/controls/number_box.h"
#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

namespace corvela::desk {

QuantityBox::QuantityBox(QWidget *parent) : QSpinBox(parent) {
    setRange(kQuantityMin, kQuantityMax);
    setValue(kQuantityMin);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    setAccelerated(true);
}

QValidator::State QuantityBox::validate(QString &input, int &) const {
    static const QRegularExpression digits(QStringLiteral("^\\d{0,9}$"));
    const QString t = input.trimmed();
    if (!digits.match(t).hasMatch()) return QValidator::Invalid;
    if (t.isEmpty()) return QValidator::Intermediate;
    const qint64 n = t.toLongLong();
    return n >= minimum() && n <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void QuantityBox::fixup(QString &input) const {
    const QString t = input.trimmed();
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    input = QString::number(ItemDraft::clampQuantity(ok ? std::optional<qint64>(n) : std::nullopt));
}

ItemLineRow::ItemLineRow(const ItemDraft &draft, QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);

    name_ = new QLineEdit(draft.name, this);
    name_->setPlaceholderText(QStringLiteral("e.g. Suit, Duvet, Shirts"));
    name_->setMinimumWidth(60);
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(name_, kNameStretch, Qt::AlignTop);

    auto *services = new QWidget(this);
    services->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *flow = new FlowLayout(services, 6, 6);
    flow->setContentsMargins(0, 2, 0, 2);
    const QFont small = desktopFont(12, 600);
    for (std::size_t i = 0; i < kServiceTypes.size(); ++i) {
        const ServiceType type = kServiceTypes[i];
        auto *b = new QPushButton(serviceTypeLabel(type), services);
        b->setProperty("role", QStringLiteral("toggle"));
        b->setProperty("compact", true);
        b->setCheckable(true);
        b->setAutoDefault(true);
        b->setFont(small);
        b->setStyleSheet(QStringLiteral("QPushButton { padding: 3px 10px; min-height: 18px; border-radius: 13px; }"
                                        "QPushButton:focus { padding: 2px 9px; }"));
        connect(b, &QPushButton::clicked, this, [this, type, b] {
            // The set decides the look; a press on the last service changes nothing.
            b->setChecked(!b->isChecked());
            emit serviceToggled(type);
        });
        flow->addWidget(b);
        services_[i] = b;
    }
    row->addWidget(services, kServicesStretch);

    quantity_ = new QuantityBox(this);
    quantity_->setValue(draft.quantity);
    quantity_->setFixedWidth(kQuantityWidth);
    connect(quantity_, &QSpinBox::valueChanged, this, &ItemLineRow::quantityChanged);
    row->addWidget(quantity_, 0, Qt::AlignTop);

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
        if (r.readable) emit priceChanged(r.value);
    });
    row->addWidget(price_, 0, Qt::AlignTop);

    remove_ = new QToolButton(this);
    remove_->setProperty("role", QStringLiteral("icon"));
    remove_->setIcon(glyphIcon(glyphs::kDelete, kTextSecondary, 18));
    remove_->setToolTip(QStringLiteral("Remove item"));
    remove_->setFixedSize(kRemoveWidth - 4, 34);
    remove_->setFocusPolicy(Qt::StrongFocus);
    connect(remove_, &QToolButton::clicked, this, &ItemLineRow::removeRequested);
    auto *removeSlot = new QWidget(this);
    removeSlot->setFixedWidth(kRemoveWidth);
    auto *removeLayout = new QHBoxLayout(removeSlot);
    removeLayout->setContentsMargins(0, 0, 0, 0);
    removeLayout->addWidget(remove_, 0, Qt::AlignRight | Qt::AlignTop);
    row->addWidget(removeSlot, 0, Qt::AlignTop);

    connect(name_, &QLineEdit::textEdited, this, &ItemLineRow::nameEdited);
    showServices(draft.services);
}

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
    price_->setValue(r.readable ? r.value : price_->value());
}

QPushButton *ItemLineRow::serviceButton(ServiceType service) const {
    for (std::size_t i = 0; i < kServiceTypes.size(); ++i)
        if (kServiceTypes[i] == service) return services_[i];
    return nullptr;
}

QList<QWidget *> ItemLineRow::tabChain() const {
    QList<QWidget *> chain{name_};
    for (QPushButton *b : services_) chain << b;
    chain << quantity_ << price_ << remove_;
    return chain;
}

} // namespace corvela::desk
