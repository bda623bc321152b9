/*
 * Keeps one tab screen at a time and lays the tab bar over it. Each indexChanged from the shared
 * cubit runs showTab, which drops the old screen, builds the new one and places it; a resize
 * places both again.
 */
#include "features/home/views/main_view_body.h"

#include "features/customers/views/customers_view.h"
#include "features/home/views/bottom_nav_bar.h"
#include "features/home/views/home_view.h"
#include "features/home/views/navigation_cubit.h"
#include "features/orders/views/order_view.h"

namespace corvela {

MainViewBody::MainViewBody(QWidget *parent) : QWidget(parent), cubit_(NavigationCubit::of(parent)) {
    setObjectName(QStringLiteral("mainViewBody"));
    bar_ = new BottomNavBar(this);
    showTab(cubit_ ? cubit_->index() : NavigationCubit::kHome);
    if (cubit_) connect(cubit_, &NavigationCubit::indexChanged, this, &MainViewBody::showTab);
}

void MainViewBody::showTab(int index) {
    if (screen_) {
        screen_->hide();
        // Deferred, because the switch may come from code running inside the old screen.
        screen_->deleteLater();
    }
    QWidget *screen = nullptr;
    switch (index) {
    case NavigationCubit::kOrders: screen = new OrderView(this); break;
    case NavigationCubit::kCustomers: screen = new CustomersView(this); break;
    default: screen = new HomeView(this); break;
    }
    screen_ = screen;
    // The body's own size has not changed, so no resizeEvent would size the new screen.
    place();
    screen->show();
    // A newer sibling stacks above, so the bar is raised over it again.
    bar_->raise();
}

void MainViewBody::resizeEvent(QResizeEvent *) { place(); }

void MainViewBody::place() {
    if (screen_) screen_->setGeometry(rect());
    const int margin = 16;
    const int height = bar_->sizeHint().height();
    bar_->setGeometry(margin, this->height() - height - margin, width() - 2 * margin, height);
}

} // namespace corvela
