#include "features/customers/views/customers_view.h"

#include "phone_widgets/placeholder_screen.h"

#include <QVBoxLayout>

namespace corvela {

CustomersView::CustomersView(QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PlaceholderScreen(QStringLiteral("CustomersView"), QStringLiteral("Customers"), {}, this));
}

} // namespace corvela
