/*
 * Checks how claims are read from a token's text, and what AuthTokenStore keeps, reports and
 * drops. The claim tests call static functions on tokens put together by tokenWith; the store
 * tests write through one object and read back, at times through another, to show that the content
 * is shared. The change and invalidation counters are static too and run on through the whole
 * process, so they are compared with values read beforehand and not with zero.
 */
#include "core/clock.h"
#include "core/network/auth_token_store.h"
#include "run_task.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace corvela;
using namespace corvela::test;

namespace {

// Base64url without padding is the form JWT parts take. It never yields a dot, so the joined parts
// can be split again without doubt.
QString encode(const QByteArray &bytes) {
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A token whose middle part carries `payload`, with `parts` parts in all.
QString tokenWith(const QByteArray &payload, int parts = 3) {
    // The first two parts are real and the rest is filler: with 2 the filler is left off, with 4
    // it appears twice. The cut in the return matters only below 2, where 1 leaves the header
    // alone.
    QStringList list{encode(R"({"alg":"HS256"})"), encode(payload)};
    while (list.size() < parts) list << QStringLiteral("sig");
    return list.mid(0, parts).join(QLatin1Char('.'));
}

TEST(AuthTokenClaims, ReadsEachClaimByItsRule) {
    const QString full = tokenWith(R"({"tenant":"shop-1","id":42,"role":"ADMIN","sub":"0240000001","exp":1700000000.5678})");
    EXPECT_EQ(AuthTokenStore::tokenTenant(full), QStringLiteral("shop-1"));
    // The id is a number in the JSON and comes back as text.
    EXPECT_EQ(AuthTokenStore::tokenUser(full), QStringLiteral("42"));
    EXPECT_EQ(AuthTokenStore::tokenRole(full), QStringLiteral("ADMIN"));
    EXPECT_EQ(AuthTokenStore::tokenSubject(full), QStringLiteral("0240000001"));
    // The claim is in seconds with a fraction: 1700000000.5678 s is 1700000000567.8 ms, which is
    // cut to 567 at the end where rounding would give 568.
    const std::optional<QDateTime> expiry = AuthTokenStore::tokenExpiry(full);
    ASSERT_TRUE(expiry);
    EXPECT_EQ(expiry->toMSecsSinceEpoch(), 1700000000567) << "truncated, not rounded";
    EXPECT_EQ(expiry->timeSpec(), Qt::UTC);
}

TEST(AuthTokenClaims, NullForEveryUnreadableForm) {
    // Each flag tells whether that claim can be read, not what it holds. The claims differ in
    // strictness: tenant and expiry need exactly three parts, while user and subject are also read
    // from two or four.
    struct Case {
        const char *name;
        std::optional<QString> token;
        bool tenant, user, subject, expiry;
    };
    const QByteArray claims = R"({"tenant":"t","id":"u","sub":"s","exp":1700000000})";
    // The claims are 50 bytes long, two over a multiple of three, so this encoding ends in one '='
    // sign, which the reader must accept.
    QByteArray padded = claims.toBase64(QByteArray::Base64UrlEncoding);
    // One bad claim does not spoil the others: an empty tenant counts as absent while its expiry
    // reads, and an expiry of 1e300 is refused while its tenant reads. The five characters of
    // "abcde" are one over a group of four, which no base64 text can be. A number is not turned
    // into a tenant or subject, nor a string into an expiry.
    const Case cases[] = {
        {"missing", std::nullopt, false, false, false, false},
        {"two parts", tokenWith(claims, 2), false, true, true, false},
        {"four parts", tokenWith(claims, 4), false, true, true, false},
        {"one part", encode(claims), false, false, false, false},
        {"padding kept", QStringLiteral("h.") + QString::fromLatin1(padded) + QStringLiteral(".s"), true, true, true, true},
        {"bad base64", QStringLiteral("h.!!!*.s"), false, false, false, false},
        {"impossible length", QStringLiteral("h.abcde.s"), false, false, false, false},
        {"bad UTF-8", tokenWith("{\"tenant\":\"\xff\xfe\"}"), false, false, false, false},
        {"not JSON", tokenWith("tenant=t"), false, false, false, false},
        {"not an object", tokenWith(R"(["t"])"), false, false, false, false},
        {"empty tenant", tokenWith(R"({"tenant":"","exp":1})"), false, false, false, true},
        {"typed wrongly", tokenWith(R"({"tenant":7,"sub":7,"exp":"1700000000"})"), false, false, false, false},
        {"instant out of range", tokenWith(R"({"tenant":"t","exp":1e300})"), true, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AuthTokenStore::tokenTenant(c.token).has_value(), c.tenant);
        EXPECT_EQ(AuthTokenStore::tokenUser(c.token).has_value(), c.user);
        EXPECT_EQ(AuthTokenStore::tokenSubject(c.token).has_value(), c.subject);
        EXPECT_EQ(AuthTokenStore::tokenExpiry(c.token).has_value(), c.expiry);
    }
}

class AuthTokenStoreTest : public ::testing::Test {
protected:
    // Runs before each test, so that none begins with what another one wrote.
    void SetUp() override { resetFolders(); }
    AuthTokenStore store;
};

TEST_F(AuthTokenStoreTest, UsableOnlyWhileTheExpiryLiesAhead) {
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    struct Case {
        const char *name;
        QString token;
        bool usable;
    };
    // The comparison is strict: against a clock at 1700000000, an expiry of 1700000001 is usable
    // and 1700000000 is not. A token without a readable expiry is never usable, which is why the
    // two-part one fails although its date lies far ahead.
    const Case cases[] = {
        {"one second ahead", tokenWith(R"({"tenant":"t","exp":1700000001})"), true},
        {"exactly now", tokenWith(R"({"tenant":"t","exp":1700000000})"), false},
        {"expired", tokenWith(R"({"tenant":"t","exp":1699999999})"), false},
        {"no expiry", tokenWith(R"({"tenant":"t"})"), false},
        {"two parts", tokenWith(R"({"tenant":"t","exp":1800000000})", 2), false},
    };
    ScopedFixedClock clock(now);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        runTask(store.writeTokens(c.token));
        // The plain read returns the token whatever its expiry; only the two calls below judge it.
        EXPECT_EQ(runTask(store.readAccessToken()), c.token);
        EXPECT_EQ(runTask(store.readUsableAccessToken()).has_value(), c.usable);
        EXPECT_EQ(runTask(store.isLoggedIn()), c.usable);
    }
    // The row that has expired: the expiry is still reported when it lies in the past.
    runTask(store.writeTokens(cases[2].token));
    EXPECT_EQ(runTask(store.sessionExpiry()), QDateTime::fromSecsSinceEpoch(1699999999, Qt::UTC));
}

TEST_F(AuthTokenStoreTest, InvalidateKeepsTheOfflineCredentialClearDoesNot) {
    runTask(store.writeTokens(tokenWith(R"({"tenant":"t"})")));
    runTask(store.writeOfflineCredential(QStringLiteral("{\"salt\":\"x\"}")));
    runTask(store.writePendingPin(QStringLiteral("OP-1"), QStringLiteral("4821")));

    QStringList events;
    // The counters outlive this test, so the connections hang on a local context. It is declared
    // after the list the lambdas write to and is therefore destroyed first.
    QObject context;
    QObject::connect(&AuthTokenStore::sessionChanged(), &SessionCounter::changed, &context,
                     [&] { events << QStringLiteral("changed"); });
    QObject::connect(&AuthTokenStore::sessionInvalidated(), &SessionCounter::changed, &context,
                     [&] { events << QStringLiteral("invalidated"); });
    // Read after the writes above, since writing a token raises the change counter as well.
    const int changed = AuthTokenStore::sessionChanged().value();
    const int invalidated = AuthTokenStore::sessionInvalidated().value();

    runTask(AuthTokenStore().invalidateSession());
    EXPECT_FALSE(runTask(store.readAccessToken()));
    EXPECT_EQ(runTask(store.readOfflineCredential()), QStringLiteral("{\"salt\":\"x\"}"));
    EXPECT_EQ(runTask(store.readPendingPin(QStringLiteral("OP-1"))), QStringLiteral("4821"));

    // The token is already gone by now, yet clearing raises both counters again, hence the two
    // steps of each below. The pending PIN outlives both calls.
    runTask(store.clear());
    EXPECT_FALSE(runTask(store.readOfflineCredential()));
    EXPECT_EQ(runTask(store.readPendingPin(QStringLiteral("OP-1"))), QStringLiteral("4821"));

    EXPECT_EQ(AuthTokenStore::sessionChanged().value(), changed + 2);
    EXPECT_EQ(AuthTokenStore::sessionInvalidated().value(), invalidated + 2);
    // The order matters as well: the change is announced before the invalidation, both times.
    EXPECT_EQ(events, QStringList({QStringLiteral("changed"), QStringLiteral("invalidated"),
                                   QStringLiteral("changed"), QStringLiteral("invalidated")}));

    // Writing a token raises only the change counter; the offline credential none.
    events.clear();
    // Even a text without readable claims counts as a change.
    runTask(store.writeTokens(QStringLiteral("a.b.c")));
    runTask(store.writeOfflineCredential(QStringLiteral("{}")));
    EXPECT_EQ(events, QStringList{QStringLiteral("changed")});
}

TEST_F(AuthTokenStoreTest, PendingPinsAreKeptPerOperation) {
    runTask(store.writePendingPin(QStringLiteral("OP-1"), QStringLiteral("1111")));
    runTask(store.writePendingPin(QStringLiteral("OP-2"), QStringLiteral("2222")));
    // A second write under the same operation replaces the first and leaves its neighbour alone.
    runTask(store.writePendingPin(QStringLiteral("OP-1"), QStringLiteral("3333")));
    EXPECT_EQ(runTask(store.readPendingPin(QStringLiteral("OP-1"))), QStringLiteral("3333"));
    runTask(store.deletePendingPin(QStringLiteral("OP-1")));
    EXPECT_FALSE(runTask(store.readPendingPin(QStringLiteral("OP-1"))));
    EXPECT_EQ(runTask(AuthTokenStore().readPendingPin(QStringLiteral("OP-2"))), QStringLiteral("2222"));
}

} // namespace
