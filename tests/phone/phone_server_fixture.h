#pragma once

// A phone root against the fake shop server: the account database, the owner's token,
// the sync engine pointed at the server, and a notification centre on its live channel.

#include "phone_fixture.h"
#include "sync_fixture.h"

#include "fake_broker.h"

#include <QDeadlineTimer>
#include "features/auth/data/auth_repository.h"
#include "features/staff/data/attendance_settings_repository.h"
#include "features/notifications/data/notification_center.h"
#include "phone_widgets/notification_bell.h"
#include "phone_widgets/phone_timings.h"

namespace corvela::test {

class PhoneServerTest : public SyncTest, public PhoneFixture {
protected:
    void SetUp() override {
        SyncTest::SetUp();
        setUpPhone();
    }
    void TearDown() override {
        tearDownPhone();
        // Screens' fetches still on the wire end before the database closes.
        waitUntil([] { return forgottenTasksRunning() == 0; });
        NotificationBell::useCenter(nullptr);
        if (center) center->dispose();
        center.reset();
        SyncTest::TearDown();
    }

    // Snack bars (and their Undo) stay until the next one, however slowly a loaded machine polls.
    static void keepSnackBars() {
        PhoneTimings timings = PhoneTimings::current();
        timings.snackBar = std::chrono::minutes(10);
        PhoneTimings::set(timings);
    }

    // Shift hours 09:00 to 17:00, here and on the server.
    void shiftNineToFive(bool requireReason) {
        AttendanceSettings rules;
        rules.shiftStart = QStringLiteral("09:00");
        rules.shiftEnd = QStringLiteral("17:00");
        rules.requireEarlyReason = requireReason;
        runTask(AppData::attendanceSettings().save(rules, false));
        shop().attendanceSettings = rules.toJson();
    }

    // Signs the owner in as the sign-in screen will: the data layer, then the state.
    void signIn() {
        AuthRepository repository(client(), AuthTokenStore());
        const LoginResult result =
            runTask(repository.login(QStringLiteral("0240000001"), QStringLiteral("pass-1234")));
        ASSERT_FALSE(result.message) << result.message->toStdString();
        authState().setLoggedIn(true, result.offline);
    }

    // A notification centre on the fake server's live channel that new bells follow.
    NotificationCenter &startCenter() {
        launchCenter();
        EXPECT_TRUE(waitPatiently([&] { return server.broker().subscribers(tenant) == 1 && !center->loading(); }))
            << "live " << (center->live() != nullptr) << " handshakes " << server.broker().handshakes() << " open "
            << server.broker().openSessions();
        return *center;
    }
    // The same centre started without waiting for its channel (signed out, it waits for a session).
    void launchCenter() {
        NotificationCenter::Options o;
        o.pollInterval = std::chrono::hours(1);
        o.debounce = std::chrono::milliseconds(5);
        o.http = options();
        o.live.baseUrl = server.baseUrl();
        o.live.extraCaCertPath = FakeShopServer::defaultCertificatePath();
        o.live.reconnectDelay = std::chrono::milliseconds(30);
        o.live.connectionTimeout = std::chrono::seconds(3);
        o.syncError = [] { return std::optional<QString>(); };
        o.requestDrain = [] {};
        center = std::make_unique<NotificationCenter>(o);
        NotificationBell::useCenter(center.get());
        runTask(center->start(&authState()));
    }

    // Waits again when a wait ends early, until the deadline.
    template <typename Pred> static bool waitPatiently(Pred pred, std::chrono::seconds within = kHangDeadline) {
        QDeadlineTimer deadline(within);
        while (!pred() && !deadline.hasExpired()) waitUntil(pred, std::chrono::milliseconds(200));
        return pred();
    }

    std::unique_ptr<NotificationCenter> center;
};

} // namespace corvela::test
