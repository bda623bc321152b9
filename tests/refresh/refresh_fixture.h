#pragma once

// The sync fixture with every refresher pointed at the fake server, and helpers for a
// second shop to switch to while an answer is held.

#include "sync_fixture.h"

#include "desktop/data/desktop_refresh.h"
#include "features/settings/data/appearance_sync.h"
#include "features/settings/data/csv_export.h"

namespace corvela::test {

class RefreshTest : public SyncTest {
protected:
    void SetUp() override {
        SyncTest::SetUp();
        const auto factory = [this] { return client(); };
        DesktopRefresh::instance().resetForTesting();
        DesktopRefresh::instance().setClientFactory(factory);
        AppearanceSync::instance().resetForTesting();
        AppearanceSync::instance().setClientFactory(factory);
        CsvExport::setClientFactory(factory);
    }

    void TearDown() override {
        DesktopRefresh::instance().resetForTesting();
        AppearanceSync::instance().resetForTesting();
        CsvExport::setClientFactory(nullptr);
        SyncTest::TearDown();
    }

public:
    // Signs in to a new shop on this device: its token, then its own database.
    QString switchToOtherShop() {
        const QString other = server.addShop(QStringLiteral("0240000002"), QStringLiteral("pass-5678"));
        runTask(AuthTokenStore().writeTokens(server.tokenFor(other, server.shop(other)->users.first())));
        runTask(AppData::bindAccount(other, QStringLiteral("0240000002"), std::nullopt));
        return other;
    }

    // Answers what is held and finishes the task started before an account switch; the
    // client's own shop check may end it with "shop changed", which is as good.
    template <typename T> void releaseAcrossSwitch(QCoro::Task<T> task) {
        server.releaseHeld();
        try {
            runTask(std::move(task));
        } catch (const ApiError &e) {
            EXPECT_EQ(e.code(), ApiError::kShopChanged);
        }
        flush();
    }

    // A client whose server does not answer: nothing listens on its port.
    ApiClient offlineClient() {
        HttpOptions o = options();
        o.baseUrl = QUrl(QStringLiteral("https://127.0.0.1:1"));
        return ApiClient(o);
    }

    bool waitHeld(int count = 1) {
        return waitUntil([&] { return server.heldCount() == count; });
    }
};

} // namespace corvela::test
