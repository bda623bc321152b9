/*
 * Creates the new-order form for the Orders page and passes its two signals on to the page's
 * handlers, unless a test has installed a factory that builds another widget.
 */
#include "desktop/pages/orders/new_order_form_host.h"

#include "desktop/pages/orders/new_order_form.h"

namespace corvela::desk {

namespace {

NewOrderFormFactory &testFactory() {
    static NewOrderFormFactory factory;
    return factory;
}

QWidget *realForm(QWidget *parent, NewOrderFormHandlers handlers) {
    auto *form = new NewOrderForm(parent);
    form->setObjectName(QStringLiteral("newOrderForm"));
    // The handler is moved into the connection and lives as long as the form. An empty handler is
    // skipped, as calling it would throw.
    QObject::connect(form, &NewOrderForm::cancelled, form, [onCancel = std::move(handlers.onCancel)] {
        if (onCancel) onCancel();
    });
    QObject::connect(form, &NewOrderForm::saved, form, [onSaved = std::move(handlers.onSaved)](const Order &order) {
        if (onSaved) onSaved(order);
    });
    return form;
}

} // namespace

QWidget *createNewOrderForm(QWidget *parent, NewOrderFormHandlers handlers) {
    if (testFactory()) return testFactory()(parent, std::move(handlers));
    return realForm(parent, std::move(handlers));
}

void setNewOrderFormFactoryForTesting(NewOrderFormFactory factory) { testFactory() = std::move(factory); }

} // namespace corvela::desk
