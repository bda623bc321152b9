#pragma once

// The dashboard, reports and notification pages in a themed window under a shell
// controller, on a real database with an owner signed in against the fake shop server,
// the sync engine and the desktop refresher pointed at it.

#include "fake_broker.h"
#include "refresh_fixture.h"
#include "ui_test.h"

#include "core/async/forgotten_tasks.h"
#include "core/clock.h"
#include "desktop/desktop_theme.h"
#include "desktop/shell/shell_controller.h"
#include "features/analytics/data/analytics_controller.h"
#include "features/branch/models/shop_profile.h"
#include "features/notifications/data/notification_center.h"
#include "features/settings/data/drift_shop_profile_repository.h"

#include <QLocale>
#include <QTest>
#include <QElapsedTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace corvela::test {

using namespace std::chrono_literals;

class DashTest : public RefreshTest {
protected:
    // The page's figures have come and no further refresh (a late connectivity or data
    // notice starts one) is under way: the condition holds twice, 200 ms apart. It may
    // flip while a wait ends, so only the deadline ends the tries.
    template <typename Pred> static bool waitSettled(Pred pred) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < std::chrono::milliseconds(kHangDeadline).count()) {
            waitUntil(pred);
            waitUntil([] { return false; }, std::chrono::milliseconds(200));
            if (pred()) return true;
        }
        return false;
    }
    void SetUp() override {
        RefreshTest::SetUp();
        makeWindow(ShopAppearance::defaultAppearance());
    }

    void TearDown() override {
        window_.reset();
        // A page's fetch still on the wire ends once its answer comes; let it, so that
        // its frame is not left behind for the leak check.
        waitUntil([] { return forgottenTasksRunning() == 0; });
        center_.reset();
        RefreshTest::TearDown();
    }

    void makeWindow(const ShopAppearance &appearance) {
        window_ = std::make_unique<QWidget>();
        desktopTheme(appearance).applyTo(window_.get());
        window_->setAutoFillBackground(true);
        window_->resize(1280, 860);
        desk::ShellScope::install(window_.get(), &shell);
    }

    // Puts the page in the window, shows it and returns it.
    template <typename Page> Page *show(Page *page) {
        auto *layout = window_->layout();
        if (!layout) layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        window_->show();
        window_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get(), kHangDeadlineMs));
        // A child added to a shown window is shown by the next turn of the event loop.
        EXPECT_TRUE(waitUntil([&] { return page->isVisible(); }));
        return page;
    }

    // The analytics controller's settings: this server, a short debounce, and a drain
    // that sends the log through the sync engine only while `deliver` is set.
    AnalyticsControllerOptions analyticsOptions(bool offline = false) {
        AnalyticsControllerOptions o;
        o.client = offline ? offlineClient() : client();
        o.debounce = 20ms;
        o.drain = [this]() -> QCoro::Task<void> { return maybeDrain(deliver); };
        return o;
    }
    static QCoro::Task<void> maybeDrain(bool deliver) {
        if (deliver) co_await OpLogSync::drainAll();
    }

    // A notification centre on this server with the live channel at small timings.
    NotificationCenter &startCenter() {
        NotificationCenter::Options o;
        o.pollInterval = 1h;
        o.debounce = 5ms;
        o.http = options();
        o.live.baseUrl = server.baseUrl();
        o.live.extraCaCertPath = FakeShopServer::defaultCertificatePath();
        o.live.reconnectDelay = 30ms;
        o.live.connectionTimeout = 3s;
        o.syncError = [] { return std::optional<QString>(); };
        o.requestDrain = [this] { ++drainRequests; };
        center_ = std::make_unique<NotificationCenter>(o);
        const int before = noticeFetches();
        runTask(center_->start());
        waitUntil([&] { return noticeFetches() > before && !center_->loading(); });
        // The live channel subscribes, then asks for a catch-up fetch.
        waitUntil([&] { return server.broker().subscribers(tenant) == 1; });
        waitUntil([&] { return !center_->refreshScheduled() && !center_->loading(); });
        return *center_;
    }
    int noticeFetches() const {
        return int(server.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/notifications")).size());
    }

    // The server's analytics answer, the same for every request from now on.
    void answerAnalytics(const Json &data) {
        Json body = Json::object();
        body["data"] = data;
        server.respondNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/analytics"), 200,
                           QByteArray::fromStdString(body.dump()), {}, FakeShopServer::kAlways);
    }
    int analyticsFetches() const {
        return int(server.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/analytics")).size());
    }

    static void saveProfile(const QString &owner, const QString &shopName) {
        ShopProfile p;
        p.ownerName = owner;
        p.shopName = shopName;
        AppData::shop().save(p, false);
    }

    // The date text of an order taken now, as the new-order form writes it.
    static QString dateNow() {
        return QLocale::c().toString(Clock::now(), QStringLiteral("MMM yyyy, HH:mm")) + QStringLiteral("am");
    }

    QString picture(const QString &name) const { return QStringLiteral(CORVELA_PICTURES_DIR "/") + name; }

public:
    desk::ShellController shell;
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<NotificationCenter> center_;
    bool deliver = true;
    int drainRequests = 0;
};

} // namespace corvela::test
