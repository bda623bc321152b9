#pragma once

// The notification centre on a real account database, against the fake shop server and
// its broker, with the sync engine's error and drain requests played by the test.

#include "core/data/app_data.h"
#include "core/data/local_store.h"
#include "core/db/app_database.h"
#include "core/network/connectivity_gate.h"
#include "db_test_support.h"
#include "facade_fixture.h"
#include "features/notifications/data/notification_center.h"
#include "live_fixture.h"

#include <QDateTime>

#include <memory>

namespace corvela::test {

class ScriptedMonitor : public ConnectivityMonitor {
public:
    void send(const QList<ConnectionKind> &kinds) { report(kinds); }
};

class CenterTest : public LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        ConnectivityMonitor::setInstanceForTesting(&monitor);
        LocalStore::resetForTesting();
        AppData::resetForTesting();
        runTask(LocalStore::init());
        runTask(AppData::bindAccount(tenant, owner.phone, std::nullopt));
        userId = AuthTokenStore::tokenUser(token).value_or(QString());
    }

    void TearDown() override {
        if (center) {
            // A fetch still on the wire would outlive the centre and the database.
            center->didChangeAppLifecycleState(Qt::ApplicationInactive);
            waitUntil([&] { return !center->refreshScheduled() && !center->loading(); });
        }
        center.reset();
        closeFacade();
        ConnectivityMonitor::setInstanceForTesting(nullptr);
    }

    NotificationCenter::Options centerOptions() {
        NotificationCenter::Options o;
        o.pollInterval = std::chrono::hours(1);
        o.debounce = 5ms;
        o.http.baseUrl = server.baseUrl();
        o.http.extraCaCertPath = FakeShopServer::defaultCertificatePath();
        o.live = options();
        o.syncError = [this] { return syncError; };
        o.requestDrain = [this] { ++drains; };
        return o;
    }

    // Starts a centre and waits for its first fetch to be saved.
    NotificationCenter &startCenter(AuthState *session = nullptr,
                                    std::optional<NotificationCenter::Options> o = std::nullopt) {
        center = std::make_unique<NotificationCenter>(o ? std::move(*o) : centerOptions());
        const int before = fetches();
        runTask(center->start(session));
        waitUntil([&] { return fetches() > before && !center->loading(); });
        settle();
        return *center;
    }

    // Lets the channel's subscription and the catch-up fetch it asks for finish.
    void settle() {
        if (!waitUntil([&] { return broker().subscribers(tenant) == 1; })) return;
        // The channel asked for the catch-up as it subscribed, so the debounce is running
        // by the time the broker counts the subscriber.
        waitUntil([&] { return !center->refreshScheduled() && !center->loading(); });
    }

    int fetches() const { return int(server.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/notifications")).size()); }

    // A notice on the server, created `minutesAgo` before a fixed instant.
    Json serverNotice(const QString &id, const char *category, int minutesAgo, const char *type = "", int revision = 1) {
        Json n = notice(id, revision);
        n["category"] = category;
        n["type"] = type;
        n["createdAt"] = QDateTime(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC)
                             .addSecs(-60 * minutesAgo)
                             .toString(Qt::ISODateWithMs)
                             .toStdString();
        return n;
    }
    void putOnServer(const QList<Json> &notices) {
        Json &list = server.shop(tenant)->notifications;
        list = Json::array();
        for (const Json &n : notices) list.push_back(n);
    }

    static QStringList ids(const QList<ShopNotice> &notices) {
        QStringList out;
        for (const ShopNotice &n : notices) out << n.id;
        return out;
    }

    QStringList readOps() {
        runTask(AppData::flush());
        return RawDb(AppData::db().filePath())
            .rows(QStringLiteral("SELECT domain, verb, public_id, payload_json FROM op_log ORDER BY sequence"));
    }

public:
    ScriptedMonitor monitor;
    std::unique_ptr<NotificationCenter> center;
    QString userId;
    std::optional<QString> syncError;
    int drains = 0;
};

} // namespace corvela::test
