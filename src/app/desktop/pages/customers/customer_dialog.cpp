/*
 * Builds a form for one customer and suspends until it is accepted or cancelled. While it is open,
 * a handler keeps the edited customer's identifier current, and submit checks the typed texts
 * against that same shared copy. finishForm receives the verdict and the shared result, which the
 * coroutine returns on acceptance.
 */
#include "desktop/pages/customers/customer_dialog.h"

#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "desktop/controls/content_dialog.h"
#include "desktop/controls/field.h"
#include "desktop/pages/customers/customer_rules.h"
#include "desktop/pages/form_dialog.h"
#include "features/orders/data/drift_customers_repository.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace corvela::desk {

QCoro::Task<std::optional<Customer>> showCustomerDialog(QWidget *context, std::optional<Customer> customer) {
    auto *dialog = new ContentDialog(context, customer ? QStringLiteral("Edit customer") : QStringLiteral("New customer"));
    dialog->setObjectName(QStringLiteral("customerDialog"));
    dialog->setMaximumSize(368, 756);
    dialog->setFixedWidth(368);

    QLineEdit *name = formTextBox(QStringLiteral("customerName"), customer ? customer->name : QString());
    QLineEdit *phone = formTextBox(QStringLiteral("customerPhone"), customer ? customer->phone : QString());
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // A missing address appears as an empty field, and checkCustomerInput turns an empty field
    // back into a missing address.
    QLineEdit *address =
        formTextBox(QStringLiteral("customerAddress"), customer ? customer->address.value_or(QString()) : QString());
    dialog->contentLayout()->addWidget(new Field(QStringLiteral("Name"), name));
    dialog->contentLayout()->addWidget(new Field(QStringLiteral("Phone (optional)"), phone));
    dialog->contentLayout()->addWidget(new Field(QStringLiteral("Address (optional)"), address));

    // The customer edited follows a new identifier the server gives it meanwhile: its own
    // phone must not count as another customer's.
    auto edited = std::make_shared<std::optional<Customer>>(customer);
    // Changes the same shared customer that submit reads, so the next check sees the new
    // identifier. With the dialog as context, the connection ends when the dialog is destroyed.
    // For a new customer the optional is empty and there is nothing to follow.
    QObject::connect(AppData::notifier(), &AppDataNotifier::changed, dialog, [edited](const DataChange &change) {
        if (*edited) change.followRenamedCustomer((*edited)->id);
    });
    auto result = std::make_shared<std::optional<Customer>>();
    auto submit = [dialog, name, phone, address, edited, result] {
        const CustomerInput input{name->text(), phone->text(), address->text()};
        // The phone is looked up at each submit, so a customer stored while the form was open is
        // taken into account.
        auto lookup = [](const QString &p) { return AppData::customers().byPhone(p); };
        auto checked = checkCustomerInput(input, *edited, lookup);
        finishForm(dialog, std::move(checked), *result);
    };
    // Return in the name field runs the same callback as the button, so it passes the same checks.
    QObject::connect(name, &QLineEdit::returnPressed, dialog, submit);
    addFormButtons(dialog, customer ? QStringLiteral("Save") : QStringLiteral("Add customer"), submit);
    auto run = runForm(dialog, name);
    const bool accepted = co_await run;
    // Cancelling yields nothing, whatever the shared result holds.
    if (!accepted) co_return std::nullopt;
    co_return *result;
}

} // namespace corvela::desk
