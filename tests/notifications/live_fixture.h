/*
 * SetUp leaves one running shop whose first user's token is stored, and options() and notice()
 * then give derived tests channel settings and message bodies that fit that server.
 */
#pragma once

// The fake shop server with its broker, a signed-in owner's token in secure storage,
// and live channels that trust the server's certificate, at a small timing scale.

#include "core/network/auth_token_store.h"
#include "core/stomp/stomp_client.h"
#include "fake_broker.h"
#include "fake_shop_server.h"
#include "features/notifications/data/stomp_notification_live.h"
#include "run_task.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace corvela::test {

using namespace std::chrono_literals;

class LiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetFolders();
        // A zero result ends this SetUp through the ASSERT, and GoogleTest then skips the test
        // body.
        ASSERT_NE(server.start(), 0);
        tenant = server.addShop(QStringLiteral("0240000001"), QStringLiteral("pass-1234"));
        owner = server.shop(tenant)->users.first();
        token = server.tokenFor(tenant, owner);
        runTask(AuthTokenStore().writeTokens(token));
    }

    StompNotificationLive::Options options() const {
        StompNotificationLive::Options o;
        o.baseUrl = server.baseUrl();
        o.extraCaCertPath = FakeShopServer::defaultCertificatePath();
        // Short, so that a channel which has to reconnect does so well within a test's wait.
        o.reconnectDelay = 30ms;
        o.connectionTimeout = 3s;
        return o;
    }

    FakeBroker &broker() { return server.broker(); }

    // An unread order notice with a fixed creation time. Callers overwrite single fields
    // afterwards, and pass a higher revision with the same id to play a later version of one
    // notice.
    static Json notice(const QString &id, int revision = 1) {
        Json n = Json::object();
        n["id"] = id.toStdString();
        n["category"] = "order";
        n["type"] = "order.created";
        n["title"] = "New order";
        n["message"] = "Order TR-1 was created.";
        n["entityId"] = "TR-1";
        n["createdAt"] = "2026-12-14T09:00:00.000Z";
        n["readAt"] = nullptr;
        n["revision"] = revision;
        return n;
    }

public:
    FakeShopServer server;
    QString tenant;
    FakeUser owner;
    QString token;
};

} // namespace corvela::test
