/*
 * Runs the colour refresh against the fixture's server and checks what it leaves behind: the busy
 * flag, the error message, the time of the last success and the preset held by AppData. A test
 * first arranges the server, the client or a queued edit, then runs refresh() and reads the
 * outcome from the shared AppearanceSync instance. That instance outlives a single case, so the
 * table of outcomes resets it and gives it a client again before the next one.
 */
#include "refresh_fixture.h"

#include "core/db/state_keys.h"
#include "features/settings/data/appearance_repository.h"

using namespace corvela;
using namespace corvela::test;

namespace {

const QString kAppearance = QStringLiteral("/api/v1/shop/appearance");

class AppearanceSyncTest : public RefreshTest {
protected:
    // The server is given this second preset, so a pull that is stored shows as a changed local
    // preset id. The checks tell something only while it differs from the default.
    static ShopAppearance otherPalette() { return ShopAppearance::presets().at(1).second; }
    static AppearanceSync &sync() { return AppearanceSync::instance(); }
    static void refresh() { runTask(sync().refresh()); }
    static QString localPreset() { return AppData::appearance().appearance()->presetId; }
};

TEST_F(AppearanceSyncTest, EachOutcomeShowsItsMessage) {
    struct Case {
        const char *name;
        std::function<void(AppearanceSyncTest &)> arrange;
        std::optional<QString> error;
    };
    const QList<Case> cases{
        {"applied", [](AppearanceSyncTest &) {}, std::nullopt},
        {"colour edit queued",
         [](AppearanceSyncTest &t) {
             t.queueRaw(QStringLiteral("op-colours"), QStringLiteral("appearance"), state_keys::kShopAppearance,
                        QStringLiteral("update"), ShopAppearance::defaultAppearance().toJson());
         },
         AppearanceSync::kQueuedMessage},
        {"offline",
         [](AppearanceSyncTest &t) { sync().setClientFactory([&t] { return t.offlineClient(); }); },
         AppearanceSync::kOfflineMessage},
        {"404", [](AppearanceSyncTest &t) { t.server.failNext(QStringLiteral("GET"), kAppearance, 404); },
         AppearanceSync::kNeedsUpdateMessage},
        {"other server error", [](AppearanceSyncTest &t) { t.server.failNext(QStringLiteral("GET"), kAppearance, 500); },
         AppearanceSync::kSessionMessage},
        {"unreadable palette",
         [](AppearanceSyncTest &t) {
             // Status 200 with an unknown preset id: the request succeeds and the reading of the
             // body fails, which has a message of its own.
             t.server.respondNext(QStringLiteral("GET"), kAppearance, 200,
                                  QByteArrayLiteral(R"({"data":{"presetId":"no-such-palette"}})"));
         },
         AppearanceSync::kLoadMessage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        closeClient();
        openClient();
        sync().resetForTesting();
        // Set before arrange, because the offline case replaces this factory with its own.
        sync().setClientFactory([this] { return client(); });
        shop().appearance = otherPalette().toJson();
        const QString before = localPreset();
        c.arrange(*this);
        // Made after arrange, so signals from the setup are not counted.
        QSignalSpy told(&sync(), &AppearanceSync::changed);
        refresh();
        EXPECT_EQ(told.count(), 2) << "at the start and at the end";
        EXPECT_FALSE(sync().busy());
        EXPECT_EQ(sync().error(), c.error);
        EXPECT_EQ(sync().lastSynced().has_value(), !c.error);
        EXPECT_EQ(localPreset(), c.error ? before : otherPalette().presetId);
        if (c.error == AppearanceSync::kQueuedMessage) {
            EXPECT_TRUE(server.requestsTo(QStringLiteral("GET"), kAppearance).isEmpty()) << "not even fetched";
        }
    }
}

TEST_F(AppearanceSyncTest, SuccessAfterAnErrorClearsIt) {
    server.failNext(QStringLiteral("GET"), kAppearance, 500);
    refresh();
    ASSERT_EQ(sync().error(), AppearanceSync::kSessionMessage);
    EXPECT_FALSE(sync().lastSynced());
    // failNext spoiled one request, so this one gets a normal answer.
    refresh();
    EXPECT_EQ(sync().error(), std::nullopt);
    EXPECT_TRUE(sync().lastSynced());
}

TEST_F(AppearanceSyncTest, OneRefreshPerSessionAndAnOldSessionsOutcomeIsDropped) {
    shop().appearance = otherPalette().toJson();
    server.holdNext(QStringLiteral("GET"), kAppearance);
    auto first = sync().refresh();
    ASSERT_TRUE(waitHeld());
    EXPECT_TRUE(sync().busy());
    runTask(sync().refresh()); // returns at once: the first is still held
    EXPECT_EQ(server.requestsTo(QStringLiteral("GET"), kAppearance).size(), 1);

    switchToOtherShop();
    EXPECT_FALSE(sync().busy()) << "the new session has empty state";
    server.releaseHeld();
    // The held answer arrives after the switch. The task still has to end, but its colours, time
    // and error belong to a session that is gone.
    runTask(std::move(first));
    EXPECT_FALSE(sync().busy());
    EXPECT_EQ(sync().lastSynced(), std::nullopt);
    EXPECT_EQ(sync().error(), std::nullopt);
    EXPECT_EQ(localPreset(), ShopAppearance::defaultAppearance().presetId) << "the old shop's colours stay out of the new database";
}

} // namespace
