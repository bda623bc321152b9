/*
 * Asks for a customer's details in a bottom sheet and returns the edited copy once the sheet
 * closes. The fields are filled from the customer passed in, and the save button checks the name,
 * stores the result and answers the sheet, which lets the waiting coroutine go on. Nothing is
 * written to the repository here; that is left to the caller.
 */
#include "features/customers/views/customer_edit_sheet.h"

#include "core/formatters/typed_input.h"
#include "features/customers/views/sheet_parts.h"
#include "phone_widgets/bottom_sheet.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_drop_down.h"
#include "phone_widgets/phone_text_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace corvela {

const QStringList &customerTiers() {
    static const QStringList tiers{QStringLiteral("Regular"), QStringLiteral("Silver"), QStringLiteral("Gold"),
                                   QStringLiteral("Platinum")};
    return tiers;
}

QString startingTier(const std::optional<QString> &tier) {
    // A customer without a tier is looked up as empty text, which matches no entry and falls
    // through to the first one. "GOLD" finds "Gold" and returns it in the listed spelling, which
    // the drop-down needs.
    const QString wanted = tier.value_or(QString()).toLower();
    for (const QString &t : customerTiers())
        if (t.toLower() == wanted) return t;
    return customerTiers().first();
}

// The customer is taken by value because the coroutine is suspended while the sheet is open, and a
// reference could outlive what it refers to.
QCoro::Task<std::optional<Customer>> editCustomerSheet(QWidget *place, Customer customer) {
    auto *sheet = new BottomSheet(place, 0.9);
    sheet->setObjectName(QStringLiteral("editCustomerSheet"));
    QWidget *panel = sheet->sheet();
    QVBoxLayout *column = sheet->contentLayout();
    column->addWidget(sheetTitle(QStringLiteral("Edit Customer"), panel));
    auto *name = new PhoneTextField(QStringLiteral("Full Name"), panel);
    name->edit()->setObjectName(QStringLiteral("editName"));
    name->edit()->setText(customer.name);
    auto *phone = new PhoneTextField(QStringLiteral("Phone Number"), panel);
    phone->edit()->setObjectName(QStringLiteral("editPhone"));
    phone->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    phone->edit()->setText(customer.phone);
    auto *tierLabel = new QLabel(QStringLiteral("Tier"), panel);
    tierLabel->setProperty("laundryRole", QStringLiteral("fieldLabel"));
    auto *tier = new PhoneDropDown(customerTiers(), panel);
    tier->setObjectName(QStringLiteral("editTier"));
    tier->setCurrentText(startingTier(customer.tier));
    tierLabel->setBuddy(tier);
    auto *address = new PhoneTextField(QStringLiteral("Address"), panel);
    address->edit()->setObjectName(QStringLiteral("editAddress"));
    address->edit()->setText(customer.address.value_or(QString()));
    auto *save = new PhoneButton(QStringLiteral("Save Changes"), PhoneButton::Kind::Filled, panel);
    save->setObjectName(QStringLiteral("saveCustomer"));
    column->addWidget(name);
    column->addWidget(phone);
    column->addWidget(tierLabel);
    column->addWidget(tier);
    column->addWidget(address);
    column->addWidget(save);

    // Shared between the click handler, which keeps its own copy of the pointer, and the
    // coroutine, which reads it after the wait. It stays empty unless a save succeeds, so a
    // dismissed sheet returns nothing.
    auto result = std::make_shared<std::optional<Customer>>();
    QObject::connect(save, &QPushButton::clicked, sheet, [=] {
        name->setError(nameTooLong(name->text().trimmed()) ? std::optional<QString>(nameTooLongHint()) : std::nullopt);
        // A refused name leaves the sheet open with the error shown. A later press clears the
        // error first if the name has become short enough.
        if (name->error()) return;
        // Starting from the original keeps the fields the sheet does not show, such as the
        // identifier and the balance.
        Customer edited = customer;
        edited.name = name->text().trimmed();
        edited.phone = phone->text().trimmed();
        edited.tier = tier->currentText();
        edited.address = address->text().trimmed();
        *result = edited;
        sheet->answer(QVariant(true));
    });
    auto running = sheet->run();
    // The sheet is started first and awaited only afterwards, so the focus can be set while it is
    // open.
    name->edit()->setFocus();
    co_await running;
    co_return *result;
}

} // namespace corvela
