/*
 * Shows one button that opens the new-order customer route, hidden together with its container
 * while the role may not write orders.
 */
#include "features/home/views/main_home_buttons.h"

#include "core/data/perms.h"
#include "core/navigations/route_request.h"
#include "features/home/views/full_width_button.h"
#include "phone_widgets/phone_navigator.h"

#include <QVBoxLayout>

namespace corvela {

namespace {
constexpr char16_t kAddGlyph = 0xE145;
}

MainHomeButtons::MainHomeButtons(QWidget *parent) : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    create_ = new FullWidthButton(QStringLiteral("Create new order"), kAddGlyph, [this] {
        // Looked up at each click, so the button does nothing while it sits under no navigator.
        if (auto *navigator = PhoneNavigator::of(this)) navigator->open(RouteRequests::newOrderCustomer());
    });
    create_->setObjectName(QStringLiteral("createNewOrder"));
    column->addWidget(create_);
    rebuild();
}

void MainHomeButtons::rebuild() {
    const bool writes = Perms::writesOrders();
    create_->setVisible(writes);
    // Hiding the container too gives up its slot in a parent layout.
    setVisible(writes);
}

} // namespace corvela
