/*
 * Runs the live notification connection against a fake broker and checks both ends: the frames and
 * sessions the broker recorded, and the notices and catch-ups the callbacks delivered. Each test
 * sets the broker's behaviour first, connects, waits for a condition, and only then looks at
 * counts. The two ends progress independently, so a test that needs both the subscription and the
 * catch-up waits for both. Further tests cover the agreed heart-beat, reconnecting, changed
 * tokens, replaced clients and closing, and the last one derives the socket address without any
 * connection.
 */
#include "live_fixture.h"

#include "core/clock.h"
#include "core/network/tls_trust.h"

#include <QDateTime>

namespace corvela::test {
namespace {

// What one connect() hands to the centre.
struct Received {
    QList<ShopNotice> notices;
    int catchUps = 0;

    // The callback holds this object's address, so the object must neither move nor go away while
    // a connection can still call it.
    StompNotificationLive::OnNotice onNotice() {
        return [this](ShopNotice n) { notices << std::move(n); };
    }
    StompNotificationLive::OnCatchUp onCatchUp() {
        return [this] { ++catchUps; };
    }
};

StompHeaders headersOf(const StompFrame &frame) { return frame.headers; }

// Reduces a recording to its commands, so that the order of a whole conversation can be compared
// in one line.
QList<QByteArray> commands(const QList<StompFrame> &frames) {
    QList<QByteArray> out;
    for (const StompFrame &f : frames) out << f.command;
    return out;
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class StompLiveTest : public LiveTest {};

TEST_F(StompLiveTest, ConnectsSubscribesCatchesUpAndSaysGoodbyeWithTheExactFrames) {
    StompNotificationLive::Options o = options();
    // Shows up in CONNECT as the 10000 of "10000,0": milliseconds the client offers, and no beats
    // wanted from the server.
    o.heartbeat = 10s;
    StompNotificationLive live(AuthTokenStore(), o);
    Received got;
    live.connect(token, got.onNotice(), got.onCatchUp());
    // The broker registers the subscription and the client reports the catch-up in no fixed order,
    // so waiting for one would leave the other open.
    ASSERT_TRUE(waitUntil([&] { return broker().subscribers(tenant) == 1 && got.catchUps == 1; }));

    const QByteArray bearer = "Bearer " + token.toUtf8();
    // Comparing with a list of one also proves that there was a single handshake.
    EXPECT_EQ(broker().handshakeAuthorizations(), QList<QByteArray>{bearer});
    const QList<StompFrame> frames = broker().frames();
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0], (StompFrame{"CONNECT",
                                     {{"Authorization", bearer}, {"accept-version", "1.0,1.1,1.2"}, {"heart-beat", "10000,0"}},
                                     {}}));
    EXPECT_EQ(frames[1], (StompFrame{"SUBSCRIBE", {{"destination", "/user/queue/notifications"}, {"id", "sub-0"}}, {}}));

    StompClient *client = live.client();
    ASSERT_NE(client, nullptr);
    // Becomes null when the client is destroyed. close() makes live forget its client at once, but
    // the client lives on until its goodbye is done, and this pointer is how the test sees the end
    // of it.
    QPointer<StompClient> watched(client);
    live.close();
    EXPECT_EQ(live.client(), nullptr);
    live.close(); // a second close does nothing
    ASSERT_TRUE(waitUntil([&] { return broker().openSessions() == 0 && !watched; }));
    // One DISCONNECT although close() ran twice.
    EXPECT_EQ(commands(broker().frames()), (QList<QByteArray>{"CONNECT", "SUBSCRIBE", "DISCONNECT"}));
    EXPECT_EQ(headersOf(broker().frames().last()), (StompHeaders{{"receipt", "disconnect-0"}}));
    EXPECT_EQ(got.catchUps, 1);
}

TEST_F(StompLiveTest, NoticesArriveInOrderAndUnreadableBodiesAskForACatchUp) {
    StompNotificationLive live(AuthTokenStore(), options());
    Received got;
    live.connect(token, got.onNotice(), got.onCatchUp());
    ASSERT_TRUE(waitUntil([&] { return got.catchUps == 1 && broker().subscribers(tenant) == 1; }));

    // Still a valid JSON object, so this case fails on its content and not on its syntax.
    Json noTitle = notice(QStringLiteral("N-x"));
    noTitle.erase("title");
    struct Case {
        const char *what;
        QByteArray body;
        // This and catchUps are what the one body adds, not running totals.
        int notices;
        int catchUps;
    };
    // An unreadable body may stand for a notice that was lost, so it costs a catch-up. An empty
    // body carries nothing and asks for none. The nested brackets balance, so it is their depth
    // that makes the last row unreadable.
    const QList<Case> cases{
        {"a notice", QByteArray::fromStdString(notice(QStringLiteral("N-1")).dump()), 1, 0},
        {"a list", "[]", 0, 1},
        {"plain text", "hello", 0, 1},
        {"an object without a title", QByteArray::fromStdString(noTitle.dump()), 0, 1},
        {"no body", {}, 0, 0},
        {"nesting far beyond a notice", QByteArray(5000, '[') + QByteArray(5000, ']'), 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int notices = int(got.notices.size());
        const int catchUps = got.catchUps;
        ASSERT_EQ(broker().push(tenant, c.body), 1);
        // A marker notice after it shows the frame has been handled.
        ASSERT_EQ(broker().pushNotice(tenant, notice(QStringLiteral("marker"))), 1);
        // The extra 1 is the marker. For "plain text" the list grows by 0 + 1 while the catch-ups
        // grow by 1; the marker arriving second means the catch-up count is final when it is read.
        ASSERT_TRUE(waitUntil([&] { return got.notices.size() == notices + c.notices + 1; }));
        EXPECT_EQ(got.catchUps, catchUps + c.catchUps);
    }
    ASSERT_GE(got.notices.size(), 2);
    // The table's first row was delivered first, ahead of its marker, so index 0 is N-1.
    const ShopNotice &first = got.notices[0];
    EXPECT_EQ(first.id, QStringLiteral("N-1"));
    EXPECT_EQ(first.kind, ShopNoticeKind::order);
    EXPECT_EQ(first.entityId, QStringLiteral("TR-1"));
    EXPECT_EQ(first.type, QStringLiteral("order.created"));

    // Several notices keep their order.
    got.notices.clear();
    for (int i = 0; i < 5; ++i) broker().pushNotice(tenant, notice(QStringLiteral("B-%1").arg(i)));
    ASSERT_TRUE(waitUntil([&] { return got.notices.size() == 5; }));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(got.notices[i].id, QStringLiteral("B-%1").arg(i));
}

TEST_F(StompLiveTest, HeartBeatsFollowTheSlowerOfOfferAndServerWish) {
    using ms = std::chrono::milliseconds;
    struct Case {
        const char *what;
        StompHeaders connected;
        ms offer;
        ms expected;
    };
    // Only the second number of the server's header counts here, the interval it wants to receive.
    // The result is the larger of it and the offer: a wish of 20 against an offer of 10000 gives
    // 10000, a wish of 15000 gives 15000. A zero on either side, version 1.0 or an unreadable
    // header gives no beats at all, and very large wishes are capped.
    const QList<Case> cases{
        {"server wants more often than offered", {{"version", "1.2"}, {"heart-beat", "0,20"}}, 10000ms, 10000ms},
        {"server wants less often", {{"version", "1.2"}, {"heart-beat", "0,15000"}}, 10000ms, 15000ms},
        {"server wants none", {{"version", "1.2"}, {"heart-beat", "5000,0"}}, 10000ms, 0ms},
        {"version 1.0 has no heart-beats", {{"version", "1.0"}, {"heart-beat", "0,20"}}, 10000ms, 0ms},
        {"no version header still counts", {{"heart-beat", "0,20"}}, 10000ms, 10000ms},
        {"unreadable header", {{"version", "1.2"}, {"heart-beat", "x"}}, 10000ms, 0ms},
        {"client offers none", {{"version", "1.2"}, {"heart-beat", "0,20"}}, 0ms, 0ms},
        // Timers take 32 bits: these would wrap to a beat every millisecond or to none.
        {"a wish beyond a timer's range", {{"version", "1.2"}, {"heart-beat", "0,4294967297"}}, 10000ms,
         StompClient::kMaxHeartbeat},
        {"a wish that turns negative in 32 bits", {{"version", "1.2"}, {"heart-beat", "0,2147483648"}}, 10000ms,
         StompClient::kMaxHeartbeat},
        {"the largest number", {{"version", "1.2"}, {"heart-beat", "0,9223372036854775807"}}, 10000ms,
         StompClient::kMaxHeartbeat},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StompClient::agreedHeartbeat(c.offer, StompFrame{"CONNECTED", c.connected, {}}), c.expected);
    }

    // On the wire: line feeds at the agreed cadence, as long as the connection lasts.
    broker().setHeartbeat("0,15");
    StompNotificationLive::Options o = options();
    // Against the broker's wish of 15 ms the offer of 40 ms is the slower one and has to win.
    o.heartbeat = 40ms;
    StompNotificationLive live(AuthTokenStore(), o);
    Received got;
    live.connect(token, got.onNotice(), got.onCatchUp());
    ASSERT_TRUE(waitUntil([&] { return got.catchUps == 1; }));
    EXPECT_EQ(live.client()->heartbeatInterval(), 40ms);
    ASSERT_TRUE(waitUntil([&] { return broker().sessions().last()->heartbeats.size() >= 4; }));
    const auto &session = *broker().sessions().last();
    // Never faster than agreed: the k-th beat cannot come before k intervals have passed
    // since CONNECTED. A late beat may be followed by a prompt one, so the gaps between
    // two arrivals say nothing; and the server's own wish (15 ms) would fail this.
    ASSERT_GE(session.connectedAt, 0);
    // Each beat gets a tenth of tolerance for timer precision, 36 ms instead of 40. The third beat
    // may not come before 108 ms; at a cadence of 15 ms it would arrive near 45 ms and fail.
    for (qsizetype k = 1; k <= session.heartbeats.size(); ++k)
        EXPECT_GE(session.heartbeats[k - 1] - session.connectedAt, k * 40 * 9 / 10) << k;
}

TEST_F(StompLiveTest, AServerWishBeyondATimersRangeNeitherFloodsNorSilences) {
    // This is 2 to the power of 32 plus 1, which cut to 32 bits leaves 1.
    broker().setHeartbeat("0,4294967297");
    StompNotificationLive live(AuthTokenStore(), options());
    Received got;
    live.connect(token, got.onNotice(), got.onCatchUp());
    ASSERT_TRUE(waitUntil([&] { return got.catchUps == 1; }));
    EXPECT_EQ(live.client()->heartbeatInterval(), StompClient::kMaxHeartbeat);
    // The condition is never true, so this call waits out its full 300 ms.
    waitUntil([] { return false; }, 300ms); // a cadence of 1 ms would send hundreds here
    EXPECT_EQ(broker().sessions().last()->heartbeats.size(), 0);
}

TEST_F(StompLiveTest, AServerThatNeverAnswersConnectIsLeftAfterTheTimeOut) {
    broker().ignoreConnect(2);
    StompNotificationLive::Options o = options();
    // Applies to each attempt, so the two unanswered ones take about three seconds before the
    // third can succeed. Waits in this test have to be longer than that.
    o.connectionTimeout = 1500ms;
    StompNotificationLive live(AuthTokenStore(), o);
    Received got;
    live.connect(token, got.onNotice(), got.onCatchUp());
    // Two sockets open and wait in vain; the third attempt is answered.
    ASSERT_TRUE(waitUntil([&] { return got.catchUps == 1; }));
    // A lower bound only, since a slow machine may add an attempt that never reached the broker.
    EXPECT_GE(live.client()->attempts(), 3);
    int unanswered = 0;
    // Counts sessions that sent a frame but were never accepted. Asking for a frame leaves out
    // sockets that closed before CONNECT arrived, and each match adds 1.
    for (const auto &session : broker().sessions()) unanswered += !session->connected && !session->frames.isEmpty();
    EXPECT_EQ(unanswered, 2);
    EXPECT_TRUE(waitUntil([&] { return broker().openSessions() == 1; })) << "the silent sockets are let go";
    // The catch-up may come before the broker has read the subscription.
    ASSERT_TRUE(waitUntil([&] { return broker().subscribers(tenant) == 1; }));
    ASSERT_EQ(broker().pushNotice(tenant, notice(QStringLiteral("N-1"))), 1);
    ASSERT_TRUE(waitUntil([&] { return got.notices.size() == 1; }));
}

TEST_F(StompLiveTest, ReconnectsAfterADropAndAfterATimeOutAndCatchesUpEachTime) {
    {
        SCOPED_TRACE("dropped");
        // The open time-out is long enough for a loaded machine: one drop, one new handshake.
        StompNotificationLive live(AuthTokenStore(), options());
        Received got;
        live.connect(token, got.onNotice(), got.onCatchUp());
        ASSERT_TRUE(waitUntil([&] { return got.catchUps == 1; }));

        broker().dropAll();
        // Both conditions are needed: the second catch-up shows that the client reconnected, the
        // subscriber count that the broker can deliver to it again.
        ASSERT_TRUE(waitUntil([&] { return got.catchUps == 2 && broker().subscribers(tenant) == 1; }));
        EXPECT_EQ(broker().handshakes(), 2);
        // A new connection counts its subscriptions from 0 again.
        const StompFrame resubscribe = broker().sessions().last()->frames.last();
        EXPECT_EQ(resubscribe.valueOr("id"), QByteArray("sub-0"));
        live.close();
        // The first connection has to be gone before the second part starts, or its session would
        // be mixed up with the counts below.
        ASSERT_TRUE(waitUntil([&] { return broker().openSessions() == 0; }));
    }

    SCOPED_TRACE("timed out");
    // The server takes no connection for a while: attempts time out and are retried. The
    // time-out still lets a loaded machine open a connection the server takes.
    StompNotificationLive::Options o = options();
    o.connectionTimeout = 1200ms;
    StompNotificationLive live(AuthTokenStore(), o);
    Received got;
    live.connect(token, got.onNotice(), got.onCatchUp());
    ASSERT_TRUE(waitUntil([&] { return got.catchUps == 1; }));
    // The counter runs on across reconnects of the same client, so only the difference belongs to
    // this outage.
    const int attemptsBefore = live.client()->attempts();
    // Must come before dropAll(), so that the very first reconnect already meets the delay. With
    // 3000 ms of delay and a time-out of 1200 ms, one attempt cannot sit it out.
    server.delayConnections(3000ms);
    broker().dropAll();
    ASSERT_TRUE(waitUntil([&] { return got.catchUps == 2 && broker().subscribers(tenant) == 1; }));
    // At least one attempt that timed out and the one that got through.
    EXPECT_GE(live.client()->attempts() - attemptsBefore, 2);
    // push() returns how many subscribers it reached. The 1, and the notice that follows, show
    // that the new subscription really works.
    ASSERT_EQ(broker().push(tenant, QByteArray::fromStdString(notice(QStringLiteral("after")).dump())), 1);
    ASSERT_TRUE(waitUntil([&] { return got.notices.size() == 1; }));
}

TEST_F(StompLiveTest, ARefusedHandshakeIsRetried) {
    // The next two handshakes are answered with status 503. Refused handshakes are counted too, so
    // success on the third try gives 3 on both sides below.
    broker().refuseNext(503, 2);
    StompNotificationLive live(AuthTokenStore(), options());
    Received got;
    live.connect(token, got.onNotice(), got.onCatchUp());
    ASSERT_TRUE(waitUntil([&] { return got.catchUps == 1; }));
    EXPECT_EQ(broker().handshakes(), 3);
    EXPECT_EQ(live.client()->attempts(), 3);
}

// The token is compared with the stored one when a new attempt is due, not while a connection is
// up. Each case therefore changes the token first, sees the connection stay, and then drops the
// socket to force the decision.
TEST_F(StompLiveTest, NoFurtherAttemptsOnceTheTokenChangedOrExpired) {
    struct Case {
        const char *what;
        std::function<void(LiveTest &)> change;
    };
    // The first change stores a newer token for the same tenant, so a different token is enough to
    // stop the client; it need not belong to another shop.
    const QList<Case> cases{
        {"another sign-in",
         [](LiveTest &t) { runTask(AuthTokenStore().writeTokens(t.server.tokenFor(t.tenant, t.owner, 2h))); }},
        {"signed out", [](LiveTest &) { runTask(AuthTokenStore().invalidateSession()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case left another token or none in the store. Without restoring it this
        // connection would not match from the start.
        runTask(AuthTokenStore().writeTokens(token));
        // Resets the recording, so that the single handshake expected below belongs to this case
        // alone.
        broker().clear();
        StompNotificationLive live(AuthTokenStore(), options());
        Received got;
        live.connect(token, got.onNotice(), got.onCatchUp());
        ASSERT_TRUE(waitUntil([&] { return got.catchUps == 1; }));
        QPointer<StompClient> client(live.client());

        c.change(*this);
        // The connection stays until the socket closes.
        EXPECT_EQ(client->state(), StompClient::State::connected);
        broker().dropAll();
        // A stopped client may already be destroyed when the condition is checked, and either
        // outcome means it has given up.
        ASSERT_TRUE(waitUntil([&] { return !client || client->state() == StompClient::State::deactivated; }));
        // Still the first handshake: the drop led to no new one.
        EXPECT_EQ(broker().handshakes(), 1);
        EXPECT_EQ(got.catchUps, 1);
    }

    SCOPED_TRACE("expired while connected");
    runTask(AuthTokenStore().writeTokens(token));
    broker().clear();
    StompNotificationLive live(AuthTokenStore(), options());
    Received got;
    live.connect(token, got.onNotice(), got.onCatchUp());
    ASSERT_TRUE(waitUntil([&] { return got.catchUps == 1; }));
    QPointer<StompClient> client(live.client());
    // Moves the clock three hours ahead for the rest of the scope, past the token's expiry. The
    // stored token stays the same here, so only its age can stop the client.
    ScopedFixedClock later(QDateTime::currentDateTimeUtc().addSecs(3 * 3600));
    EXPECT_EQ(client->state(), StompClient::State::connected);
    broker().dropAll();
    ASSERT_TRUE(waitUntil([&] { return !client || client->state() == StompClient::State::deactivated; }));
    EXPECT_EQ(broker().handshakes(), 1);
}

TEST_F(StompLiveTest, ANewConnectRetiresTheOldClientAndOnlyTheNewOneDelivers) {
    StompNotificationLive live(AuthTokenStore(), options());
    Received first;
    Received second;
    live.connect(token, first.onNotice(), first.onCatchUp());
    QPointer<StompClient> old(live.client());
    live.connect(token, second.onNotice(), second.onCatchUp());
    // Checked right after the second connect(), with no wait between: the old client had not
    // opened yet, so it has no goodbye to say and must be stopped at once.
    EXPECT_TRUE(!old || old->state() == StompClient::State::deactivated);
    ASSERT_TRUE(waitUntil([&] { return second.catchUps == 1 && broker().subscribers(tenant) == 1; }));
    broker().pushNotice(tenant, notice(QStringLiteral("N-1")));
    ASSERT_TRUE(waitUntil([&] { return second.notices.size() == 1; }));
    EXPECT_TRUE(first.notices.isEmpty());
    // The first client was retired before it connected, so its callbacks must stay silent for
    // good.
    EXPECT_EQ(first.catchUps, 0);

    // Replaced while connected: the old client says goodbye, the new one takes over.
    Received third;
    live.connect(token, third.onNotice(), third.onCatchUp());
    // Waiting for a single open session makes sure the replaced socket is gone before the next
    // notice is pushed.
    ASSERT_TRUE(waitUntil([&] { return third.catchUps == 1 && broker().openSessions() == 1 && broker().subscribers(tenant) == 1; }));
    broker().pushNotice(tenant, notice(QStringLiteral("N-2")));
    ASSERT_TRUE(waitUntil([&] { return third.notices.size() == 1; }));
    EXPECT_EQ(second.notices.size(), 1);
    // The goodbye comes from the second client, which was connected when it was replaced. live
    // itself is still open at this point.
    EXPECT_TRUE(broker().frames().contains(StompFrame{"DISCONNECT", {{"receipt", "disconnect-0"}}, {}}));
}

TEST_F(StompLiveTest, ClosingWhileConnectingOrWithoutAReceiptStillLetsTheSocketGo) {
    {
        SCOPED_TRACE("closed before the connection opened");
        StompNotificationLive live(AuthTokenStore(), options());
        Received got;
        live.connect(token, got.onNotice(), got.onCatchUp());
        QPointer<StompClient> client(live.client());
        // No wait lies between connect() and close(), so the socket has had no chance to open.
        live.close();
        ASSERT_TRUE(waitUntil([&] { return !client; }));
        EXPECT_EQ(got.catchUps, 0);
    }
    {
        SCOPED_TRACE("the server never answers DISCONNECT");
        broker().setAnswerDisconnect(false);
        // The open time-out is also the wait for the receipt; long enough to open on a
        // loaded machine.
        StompNotificationLive::Options o = options();
        o.connectionTimeout = 1500ms;
        StompNotificationLive live(AuthTokenStore(), o);
        Received got;
        live.connect(token, got.onNotice(), got.onCatchUp());
        ASSERT_TRUE(waitUntil([&] { return got.catchUps == 1; }));
        // Has to be taken before close(), after which live.client() is null.
        QPointer<StompClient> client(live.client());
        live.close();
        // The client waits for a receipt that will not come. It keeps itself alive for that, and
        // the time-out of 1500 ms is what finally releases the socket.
        EXPECT_EQ(client->state(), StompClient::State::disconnecting);
        ASSERT_TRUE(waitUntil([&] { return !client && broker().openSessions() == 0; }));
    }
}

// The fake broker lets in only a bearer token it issued, both on the WebSocket handshake
// and in CONNECT; a client turned away keeps trying and is never connected.
TEST_F(StompLiveTest, TheBrokerChecksTheBearerTokenOnTheHandshakeAndOnConnect) {
    const QByteArray good = "Bearer " + token.toUtf8();
    // Has the form of a proper bearer header, so it is refused for its token and not for its
    // shape.
    const QByteArray foreign = "Bearer not-a-token-of-this-server";
    struct Case {
        const char *what;
        QByteArray handshake;
        QByteArray connect;
        bool connectSent; // the socket opened and CONNECT reached the broker
    };
    const QList<Case> cases{
        {"a foreign token on the handshake", foreign, good, false},
        {"no token on the handshake", {}, good, false},
        {"a foreign token in CONNECT", good, foreign, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        broker().clear();
        // Uses the client directly, because StompNotificationLive sends one and the same token in
        // both places and could not produce these mixed cases.
        StompClientConfig config;
        config.url = StompNotificationLive::endpointFor(server.baseUrl());
        if (!c.handshake.isEmpty()) config.handshakeHeaders = {{"Authorization", c.handshake}};
        config.connectHeaders = {{"Authorization", c.connect}};
        // A short pause between attempts, so that the three asked for below come quickly.
        config.reconnectDelay = 20ms;
        config.connectionTimeout = 3s;
        // The client has to accept the fake server's certificate, or the connection would end in
        // TLS before any token is looked at.
        config.tls = trustedTlsConfiguration(FakeShopServer::defaultCertificatePath(), config.url.host());
        int connected = 0;
        config.onConnect = [&connected](StompClient &, const StompFrame &) { ++connected; };
        StompClient client(std::move(config));
        client.activate();
        // A third attempt means that at least two earlier ones ended without success, so the
        // client was turned away and kept trying.
        ASSERT_TRUE(waitUntil([&] { return client.attempts() >= 3 && broker().handshakes() >= 2; }));
        client.deactivate();
        EXPECT_EQ(connected, 0);
        EXPECT_EQ(broker().subscribers(tenant), 0);
        for (const auto &session : broker().sessions()) EXPECT_FALSE(session->connected);
        // A bad handshake never gets as far as a frame, while in the last row CONNECT arrives and
        // is refused there.
        EXPECT_EQ(broker().frames().isEmpty(), !c.connectSent);
        for (const StompFrame &frame : broker().frames()) EXPECT_EQ(frame.command, QByteArray("CONNECT"));
        // Lets the sockets close before the client leaves its scope and the next case clears the
        // broker.
        ASSERT_TRUE(waitUntil([&] { return client.state() == StompClient::State::deactivated && broker().openSessions() == 0; }));
    }
}

// The scheme turns from https to wss and from http to ws, host and port stay, and the path is
// replaced rather than extended: /base and /v1/ both disappear from the result.
TEST(StompEndpoint, DerivedFromTheBaseAddress) {
    struct Case {
        const char *base;
        const char *endpoint;
    };
    const QList<Case> cases{
        {"https://h.example:8443/base", "wss://h.example:8443/ws/notifications"},
        {"https://api.example/v1/", "wss://api.example/ws/notifications"},
        {"http://127.0.0.1:8080", "ws://127.0.0.1:8080/ws/notifications"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StompNotificationLive::endpointFor(QUrl(QString::fromLatin1(c.base))).toString(),
                  QString::fromLatin1(c.endpoint));
}

} // namespace
} // namespace corvela::test
