#pragma once

// A fake shop server on loopback TLS and clients that trust its certificate, with the
// client's debug log captured.

#include "core/data/app_data.h"
#include "core/logger/app_logger.h"
#include "core/network/api_client.h"
#include "core/network/auth_token_store.h"
#include "fake_shop_server.h"
#include "run_task.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace corvela::test {

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetFolders();
        AppData::resetForTesting();
        ASSERT_NE(server.start(), 0);
        tenant = server.addShop(QStringLiteral("0240000001"), QStringLiteral("pass-1234"));
        owner = server.shop(tenant)->users.first();
    }

    void TearDown() override {
        AppData::resetForTesting();
    }

    HttpOptions options() {
        HttpOptions o;
        o.baseUrl = server.baseUrl();
        o.extraCaCertPath = FakeShopServer::defaultCertificatePath();
        o.logger = &logger;
        return o;
    }
    ApiClient client() { return ApiClient(options()); }

    // Signs the owner in as sign-in would: stores a fresh token and binds the shop.
    QString signInOwner() {
        const QString token = server.tokenFor(tenant, owner);
        runTask(AuthTokenStore().writeTokens(token));
        AppData::setCacheOwner(tenant);
        return token;
    }

    std::optional<QString> storedToken() { return runTask(AuthTokenStore().readAccessToken()); }

    QString log() const { return logBlocks.join(QLatin1Char('\n')); }

public:
    FakeShopServer server;
    QString tenant;
    FakeUser owner;
    QStringList logBlocks;
    AppLogger logger{[this](const QString &block) { logBlocks << block; }, true};
};

// The ApiError a task throws; fails the test when it throws nothing.
template <typename T>
ApiError apiErrorOf(QCoro::Task<T> task) {
    try {
        runTask(std::move(task));
    } catch (const ApiError &e) {
        return e;
    }
    ADD_FAILURE() << "expected an ApiError";
    return ApiError(0, QString());
}

} // namespace corvela::test
