#pragma once

// The phone root signed in against the fake shop server, its screens' own clients
// pointed at that server, on the home shell.

#include "phone_server_fixture.h"

#include "core/data/app_data.h"
#include "features/analytics/data/analytics_controller.h"
#include "features/analytics/views/analytics_view.h"
#include "features/home/views/home_view.h"
#include "features/home/views/main_view.h"
#include "features/home/views/main_view_body.h"
#include "features/home/views/navigation_cubit.h"
#include "features/orders/data/drift_orders_repository.h"
#include "phone_widgets/phone_api.h"

namespace corvela::test {

class HomeTest : public PhoneServerTest {
protected:
    void TearDown() override {
        PhoneApi::setClientFactory({});
        PhoneServerTest::TearDown();
    }

    // Signs the owner in on a window of this size and waits for the home shell.
    MainView *openHome(QSize size = kPhoneSmall) {
        PhoneApi::setClientFactory([this] { return client(); });
        // Messages stay long enough to be read under the sanitizers.
        PhoneTimings timings = PhoneTimings::current();
        timings.snackBar = std::chrono::seconds(30);
        PhoneTimings::set(timings);
        openApp(size);
        signIn();
        settle();
        return mainView();
    }
    MainView *mainView() const { return qobject_cast<MainView *>(nav()->currentPage()); }
    HomeView *homeView() const {
        MainView *main = mainView();
        return main ? qobject_cast<HomeView *>(main->body()->tabScreen()) : nullptr;
    }
    // Waits until the home screen's controller has no refresh running.
    bool homeLoaded() {
        return waitPatiently([this] { return homeView() && !homeView()->controller()->loading(); });
    }
    // The analytics screen opened from a loaded home, once its first figures are in; null
    // when it did not come. Offline: the server stops before it opens, and the figures
    // are the ones counted here.
    AnalyticsView *openAnalytics(QSize size, bool offline = false) {
        openHome(size);
        if (!homeLoaded()) return nullptr;
        if (offline) server.stop();
        nav()->open(RouteRequests::analytics());
        settle();
        auto *view = qobject_cast<AnalyticsView *>(nav()->currentPage());
        if (!view || !waitPatiently([view, offline] {
                return !view->controller()->loading() && (!offline || view->shownFigures());
            }))
            return nullptr;
        return view;
    }
    void addServerOrder(const Order &o) { shop().orders.push_back(o.toJson()); }
    static Order makeOrder(const QString &id, OrderStatus status, double amount, const QString &name = QStringLiteral("Ama Mensah")) {
        Order o = order(id, amount);
        o.customer.edit().name = name;
        setOrderStatus(o, status);
        return o;
    }
    static void grab(QWidget *window, const QString &name) {
        const QString file = QStringLiteral(CORVELA_PICTURES_DIR "/%1_%2.png").arg(name).arg(window->width());
        EXPECT_TRUE(saveGrab(window, file)) << file.toStdString();
    }
};

class HomeWindowTest : public HomeTest, public ::testing::WithParamInterface<QSize> {};

} // namespace corvela::test
