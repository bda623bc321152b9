#include "desktop/pages/orders/new_order_form_host.h"

#include "desktop/controls/desktop_page.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>

namespace corvela::desk {

namespace {

NewOrderFormFactory &testFactory() {
    static NewOrderFormFactory factory;
    return factory;
}

// Until the form itself lands: the frame of the form with its Cancel command and Esc,
// so that the page's hand-over can be used end to end.
QWidget *formFrame(QWidget *parent, NewOrderFormHandlers handlers) {
    auto *cancel = new QAction(QStringLiteral("Cancel"));
    cancel->setToolTip(QStringLiteral("Esc"));
    auto *body = new QLabel(QStringLiteral("The new-order form is not available in this build."));
    body->setAlignment(Qt::AlignCenter);
    auto *page = new DesktopPage(QStringLiteral("New order"), QStringLiteral("Ctrl+S to save · Esc to cancel"), {cancel},
                                 body, nullptr, parent);
    cancel->setParent(page);
    page->setObjectName(QStringLiteral("newOrderForm"));
    auto onCancel = handlers.onCancel;
    QObject::connect(cancel, &QAction::triggered, page, [onCancel] {
        if (onCancel) onCancel();
    });
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), page, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    QObject::connect(esc, &QShortcut::activated, cancel, &QAction::trigger);
    return page;
}

} // namespace

QWidget *createNewOrderForm(QWidget *parent, NewOrderFormHandlers handlers) {
    if (testFactory()) return testFactory()(parent, std::move(handlers));
    return formFrame(parent, std::move(handlers));
}

void setNewOrderFormFactoryForTesting(NewOrderFormFactory factory) { testFactory() = std::move(factory); }

} // namespace corvela::desk
