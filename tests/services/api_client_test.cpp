/*
 * Drives ApiClient against a fake shop server and checks what it sends, what it returns, which
 * ApiError a failure becomes and what happens to the stored session. A typical test signs the
 * owner in, which stores the token that later requests carry, arms one behaviour on the server,
 * runs the request and then reads the answer, the recorded requests, the log or the token store.
 * Tests that act while a request is under way hold it on the server, wait until the held count is
 * one, make their change and only then release or fail it.
 */
#include "api_paths.h"
#include "server_fixture.h"

#include "core/config/app_config.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTcpServer>

using namespace corvela;
using namespace corvela::test;

namespace {


Json jsonOf(const char *text) { return Json::parse(text); }

// Records the order in which the two session counters rise.
struct CounterLog {
    QStringList events;
    // Receiver of both connections. They end when it is destroyed, so the lambdas, which hold a
    // pointer to this log, cannot run after the log is gone.
    QObject context;
    CounterLog() {
        // Both counters emit a signal of the same name; the label written by each lambda is what
        // tells them apart in the list.
        QObject::connect(&AuthTokenStore::sessionChanged(), &SessionCounter::changed, &context,
                         [this] { events << QStringLiteral("changed"); });
        QObject::connect(&AuthTokenStore::sessionInvalidated(), &SessionCounter::changed, &context,
                         [this] { events << QStringLiteral("invalidated"); });
    }
};

using ApiClientTest = ServerTest;

// Holds back every deferred deletion while it lives; they happen once it is gone.
class HoldDeletions : public QObject {
public:
    // A filter on the application object sees the events of the main thread's objects before those
    // objects do, which is how one filter can catch deletions of objects it has never heard of.
    HoldDeletions() { QCoreApplication::instance()->installEventFilter(this); }
    ~HoldDeletions() override {
        // The filter goes first, then each deletion is asked for again: the events it swallowed
        // are lost, and without a new request those objects would never be deleted.
        QCoreApplication::instance()->removeEventFilter(this);
        for (const QPointer<QObject> &object : std::as_const(held_))
            if (object) object->deleteLater();
    }
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Returning false passes the event on, so everything except deletions runs as usual.
        // Returning true consumes it, and the object stays alive.
        if (event->type() != QEvent::DeferredDelete) return false;
        held_ << watched;
        return true;
    }

private:
    // Guarded pointers, because an object can still be destroyed by its parent or by a plain
    // delete while its deferred deletion is held; its entry then turns null and is skipped.
    QList<QPointer<QObject>> held_;
};

TEST_F(ApiClientTest, ReturnsTheEnvelopeAndSendsTheConventions) {
    const QString token = signInOwner();
    RequestOptions options;
    // The search text holds a plus and a blank because a query decoder may read a bare plus as a
    // blank; it must come back as the same text. The numbers arrive as text, so 2 becomes "2".
    options.query = Json{{"page", 2}, {"size", 20}, {"search", "a+b c"}};
    const Json answer = runTask(client().requestJson(kGet, kOrders, options));
    EXPECT_TRUE(answer["data"]["content"].is_array());

    const RecordedRequest sent = server.requestsTo(kGet, kOrders).last();
    EXPECT_EQ(sent.header("Authorization"), QByteArray("Bearer ") + token.toUtf8());
    EXPECT_EQ(sent.header("Content-Type"), QByteArray("application/json"));
    // No key was set in the options, so the header must be absent and not merely empty.
    EXPECT_FALSE(sent.header("Idempotency-Key"));
    EXPECT_EQ(sent.queryValue(QStringLiteral("page")), QStringLiteral("2"));
    EXPECT_EQ(sent.queryValue(QStringLiteral("search")), QStringLiteral("a+b c"));
}

TEST_F(ApiClientTest, WrapsAnAnswerThatIsNotAnObject) {
    signInOwner();
    struct Case {
        int status;
        QByteArray body;
        Json expected;
    };
    // An answer that is not a JSON object is put under "data" beside its status. Text that does
    // not parse becomes a string, an empty body becomes null, and a byte that is not valid UTF-8
    // becomes U+FFFD, the three bytes EF BF BD.
    const Case cases[] = {
        {200, "[1, 2]", jsonOf(R"({"data": [1, 2], "status": 200})")},
        {200, "plain text", jsonOf(R"({"data": "plain text", "status": 200})")},
        {204, "", jsonOf(R"({"data": null, "status": 204})")},
        {200, "bad \xff byte", jsonOf("{\"data\": \"bad \xef\xbf\xbd byte\", \"status\": 200}")},
    };
    for (const Case &c : cases) {
        server.respondNext(kGet, kOrders, c.status, c.body);
        EXPECT_EQ(runTask(client().requestJson(kGet, kOrders)), c.expected) << c.body.constData();
    }
}

TEST_F(ApiClientTest, UnreachableServerAndTimeOutsAreOffline) {
    signInOwner();
    // A port that nobody listens on any more.
    QTcpServer probe;
    // Without a port argument the system picks a free one. Its number is read before the close,
    // after which a connection to it is refused.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    HttpOptions refused = options();
    refused.baseUrl = QUrl(QStringLiteral("https://127.0.0.1:") + QString::number(closedPort));
    ApiError error = apiErrorOf(ApiClient(refused).requestJson(kGet, kOrders));
    EXPECT_EQ(error.code(), ApiError::kOffline);
    EXPECT_EQ(error.message(), QStringLiteral("No connection. Will sync when online."));
    EXPECT_FALSE(error.hasStatus());

    // A server that takes the connection but never completes the TLS handshake.
    QTcpServer silent;
    // The system completes the TCP connection for a listening socket by itself, so only the TLS
    // handshake hangs. The connect time-out therefore has to cover the handshake too, or this
    // request would wait far longer than 200 ms.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    HttpOptions stalled = options();
    stalled.baseUrl = QUrl(QStringLiteral("https://127.0.0.1:") + QString::number(silent.serverPort()));
    stalled.connectTimeout = std::chrono::milliseconds(200);
    error = apiErrorOf(ApiClient(stalled).requestJson(kGet, kOrders));
    EXPECT_EQ(error.code(), ApiError::kOffline);

    HttpOptions impatient = options();
    impatient.receiveTimeout = std::chrono::milliseconds(200);
    // Here the connection and the request succeed and only the answer is missing, so it is the
    // receive time-out that ends the wait.
    server.holdNext(kGet, kOrders);
    error = apiErrorOf(ApiClient(impatient).requestJson(kGet, kOrders));
    EXPECT_EQ(error.code(), ApiError::kOffline);

    // A connection closed without an answer (the client may retry once on its own).
    server.closeNext(kGet, kOrders, FakeShopServer::kAlways);
    error = apiErrorOf(client().requestJson(kGet, kOrders));
    EXPECT_EQ(error.code(), ApiError::kOffline);
    server.clearFaults();
    // With the fault removed the same request works, so an offline error leaves nothing behind
    // that blocks later ones.
    EXPECT_NO_THROW(runTask(client().requestJson(kGet, kOrders)));
}

TEST_F(ApiClientTest, ADelayedAnswerWithinTheTimeOutArrives) {
    signInOwner();
    // The counterpart of the time-outs above: a late answer is still an answer and must not turn
    // into an offline error.
    server.delayNext(kGet, kOrders, std::chrono::milliseconds(100));
    const Json answer = runTask(client().requestJson(kGet, kOrders));
    EXPECT_TRUE(answer.contains("data"));
}

TEST_F(ApiClientTest, RefusedCertificateIs400WithoutStatus) {
    signInOwner();
    HttpOptions untrusting = options();
    // Without the extra CA file the client has no issuer to check the fake server's certificate
    // against, so the handshake fails.
    untrusting.extraCaCertPath.clear();
    ApiError error = apiErrorOf(ApiClient(untrusting).requestJson(kGet, kOrders));
    // This 400 is the client's own code, not an answer from the server; hasStatus() being false is
    // what tells the two apart. It also differs from kOffline, which a refused connection gives.
    EXPECT_EQ(error.code(), 400);
    EXPECT_FALSE(error.hasStatus());
    EXPECT_FALSE(error.message().isEmpty());
    EXPECT_TRUE(server.requests().isEmpty()) << "nothing may reach a server the client does not trust";

    // A client that trusts the certificate is not held back by the refused one.
    EXPECT_NO_THROW(runTask(client().requestJson(kGet, kOrders)));
}

TEST_F(ApiClientTest, CancelledRequestIs400WithoutStatus) {
    signInOwner();
    // One named client for the whole test, because cancelAll() has to be called on the object that
    // started the request.
    ApiClient api = client();
    server.holdNext(kGet, kOrders);
    auto pending = api.requestJson(kGet, kOrders);
    // Makes sure the request has reached the server, so that the cancel hits one that is truly
    // under way and not one still waiting to be sent.
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    api.cancelAll();
    ApiError error = apiErrorOf(std::move(pending));
    EXPECT_EQ(error.code(), 400);
    EXPECT_FALSE(error.hasStatus());
    EXPECT_FALSE(error.message().isEmpty());
}

// The drain waits for a request's body to be with the network before it goes on with
// other work: the wait ends once the body is taken, before any answer, and ends too when
// the body never goes (nothing listens, the request is cancelled, there is none).
TEST_F(ApiClientTest, TheWaitForABodyEndsWhenTheNetworkHasItOrNeverWill) {
    signInOwner();
    const QString post = QStringLiteral("POST");
    RequestOptions withBody;
    withBody.body = Json{{"name", "Ama"}, {"phone", "0240000002"}};

    ApiClient api = client();
    // The held answer keeps the two moments apart: the body can be taken, but the request cannot
    // finish until releaseHeld().
    server.holdNext(post, kCustomers);
    auto held = api.requestJson(post, kCustomers, withBody);
    runTask(api.bodiesTaken());
    EXPECT_FALSE(held.isReady()) << "the wait ended with the answer, not with the body";
    // The body having left the client does not mean that the server has recorded it yet, so the
    // test waits before it reads the recording.
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    EXPECT_EQ(Json::parse(server.requestsTo(post, kCustomers).last().body.toStdString()), *withBody.body);
    server.releaseHeld();
    EXPECT_NO_THROW(runTask(std::move(held)));

    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    HttpOptions refused = options();
    refused.baseUrl = QUrl(QStringLiteral("https://127.0.0.1:") + QString::number(probe.serverPort()));
    // The port was read into the URL before this close; from here on nothing listens there, and
    // the body of the next request can never be taken.
    probe.close();
    ApiClient unreachable(refused);
    auto lost = unreachable.requestJson(post, kCustomers, withBody);
    {
        // With deletions put off, as an event loop puts off those queued inside it
        // until it returns.
        HoldDeletions deletionsHeld;
        // The wait has to end on the failure itself. If it hung on the destruction of a network
        // object, it would never return here, since those deletions are held until the block ends.
        runTask(unreachable.bodiesTaken());
    }
    EXPECT_EQ(apiErrorOf(std::move(lost)).code(), ApiError::kOffline);

    auto cancelled = api.requestJson(post, kCustomers, withBody);
    // Called straight after the request was started, with no event loop run in between, so the
    // wait has to cope with a body that was cancelled before it went.
    api.cancelAll();
    runTask(api.bodiesTaken());
    EXPECT_THROW(runTask(std::move(cancelled)), ApiError);

    auto bodiless = api.requestJson(kGet, kOrders);
    auto none = api.bodiesTaken();
    // A GET without a body adds nothing to wait for, so the task is ready at once, without the
    // event loop running.
    EXPECT_TRUE(none.isReady());
    EXPECT_NO_THROW(runTask(std::move(bodiless)));
}

// A server on this machine at the build's own address (a demo one, say) must never answer
// a test that forgot to name its fake server.
TEST(ApiClientDefaults, TheTestBuildsOwnAddressReachesNoServer) {
    // The address is the one a client built without options uses, and 443 stands in when the URL
    // names no port.
    const QUrl address(AppConfig::serverBaseUrl());
    QTcpServer bystander;
    // Listens on all interfaces, so a connection counts whichever of the machine's addresses it
    // was made to.
    bystander.listen(QHostAddress::Any, quint16(address.port(443)));
    int reached = 0;
    QObject::connect(&bystander, &QTcpServer::newConnection, [&] { ++reached; });
    const ApiError error = apiErrorOf(ApiClient().requestJson(kGet, kOrders));
    EXPECT_EQ(error.code(), ApiError::kOffline) << error.message().toStdString();
    EXPECT_EQ(reached, 0) << "a request of a test went to " << address.toString().toStdString();
}

TEST_F(ApiClientTest, A401OutsideSignInEndsTheSessionFirst) {
    signInOwner();
    runTask(AuthTokenStore().writeOfflineCredential(QStringLiteral("{\"phone\":\"0240000001\"}")));
    // Created after the sign-in, so that the counters raised by signing in are not in the list.
    CounterLog counters;
    server.failNext(kGet, kOrders, 401, Json{{"message", "Token expired"}});
    const ApiError error = apiErrorOf(client().requestJson(kGet, kOrders));
    EXPECT_EQ(error.code(), 401);
    EXPECT_TRUE(error.hasStatus());
    EXPECT_EQ(error.message(), QStringLiteral("Token expired"));
    // Comparing the whole list checks count as well as order: each counter rises exactly once,
    // "changed" before "invalidated".
    EXPECT_EQ(counters.events, QStringList({QStringLiteral("changed"), QStringLiteral("invalidated")}));
    EXPECT_FALSE(storedToken());
    EXPECT_TRUE(runTask(AuthTokenStore().readOfflineCredential())) << "offline sign-in stays possible";
}

// A request sent while nobody was signed in, refused after the next sign-in: the refusal
// was of no token, so the new session stays.
TEST_F(ApiClientTest, A401ToARequestWithoutATokenLeavesALaterSessionAlone) {
    server.holdNext(kGet, kOrders);
    auto sent = client().requestJson(kGet, kOrders);
    // The sign-in below must come after the request has left without a token; otherwise the
    // request could pick up the new token and the refusal would rightly end the session.
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    EXPECT_FALSE(server.requestsTo(kGet, kOrders).last().header("Authorization"));
    const QString token = signInOwner();
    CounterLog counters;
    server.failHeld(401, Json{{"message", "Full authentication is required"}});
    EXPECT_EQ(apiErrorOf(std::move(sent)).code(), 401);
    EXPECT_TRUE(counters.events.isEmpty());
    EXPECT_EQ(storedToken(), token);
}

TEST_F(ApiClientTest, A401FromSignInLeavesTheSessionAlone) {
    const QString token = signInOwner();
    CounterLog counters;
    RequestOptions options;
    options.body = Json{{"username", "0240000001"}, {"password", "wrong"}};
    // The same status as for an expired token, but on the sign-in path it speaks of the password
    // typed, not of the stored token, so the session and both counters stay as they were.
    const ApiError error = apiErrorOf(client().requestJson(QStringLiteral("POST"), kLogIn, options));
    EXPECT_EQ(error.code(), 401);
    EXPECT_EQ(error.message(), QStringLiteral("Invalid phone number or password."));
    EXPECT_TRUE(counters.events.isEmpty());
    EXPECT_EQ(storedToken(), token);
}

TEST_F(ApiClientTest, ValidationFailuresCarryFieldErrorsInOrder) {
    signInOwner();
    server.failNext(kGet, kOrders, 422, jsonOf(R"({"message": "Bad", "data": {"phone": "Taken", "name": 3}})"));
    const ApiError error = apiErrorOf(client().requestJson(kGet, kOrders));
    EXPECT_EQ(error.code(), 422);
    EXPECT_EQ(error.message(), QStringLiteral("Bad"));
    // The fields keep the order of the answer, "phone" before "name", which is not alphabetical,
    // and the number 3 becomes the text "3".
    EXPECT_EQ(error.data(), (FieldErrors{{QStringLiteral("phone"), QStringLiteral("Taken")},
                                         {QStringLiteral("name"), QStringLiteral("3")}}));
    // The text of the first field error wins over the general message "Bad".
    EXPECT_EQ(apiErrorMessage(error), QStringLiteral("Taken"));

    // The server's own validation, through sign-up.
    RequestOptions signUp;
    signUp.body = Json{{"phoneNumber", "0240000009"}};
    const ApiError refused = apiErrorOf(client().requestJson(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/sign-up"), signUp));
    EXPECT_EQ(refused.code(), 422);
    // Fatal on purpose: front() on an empty list is undefined, so the test must stop here if no
    // field came back.
    ASSERT_FALSE(refused.data().empty());
    EXPECT_EQ(refused.data().front().first, QStringLiteral("password"));
}

TEST_F(ApiClientTest, AnAnswerForAnotherShopOrUserIsRefused) {
    struct Case {
        const char *name;
        std::function<void(ServerTest &)> change;
        int status;
    };
    // The status decides how the held request ends: 200 releases it with the server's normal
    // answer, anything else fails it. The last case shows that the shop check comes before the
    // server's own error, as a 500 is reported as kShopChanged too.
    const Case cases[] = {
        {"bound shop switched", [](ServerTest &) { AppData::setCacheOwner(QStringLiteral("shop-other")); }, 200},
        {"signed out", [](ServerTest &) { runTask(AuthTokenStore().clear()); }, 200},
        {"another user of the shop",
         [](ServerTest &t) {
             // Same tenant but another user id, so comparing shops alone would let this answer
             // through.
             FakeUser other = t.owner;
             other.id = 999;
             runTask(AuthTokenStore().writeTokens(t.server.tokenFor(t.tenant, other)));
         },
         200},
        {"signed out, then the server fails", [](ServerTest &) { runTask(AuthTokenStore().clear()); }, 500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Signs in anew in each round, because the previous case cleared or replaced the session.
        signInOwner();
        ApiClient api = client();
        server.holdNext(kGet, kOrders);
        auto pending = api.requestJson(kGet, kOrders);
        // The change counts only if it falls between sending and answering, so it waits until the
        // server holds the request.
        ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
        c.change(*this);
        if (c.status == 200)
            server.releaseHeld();
        else
            server.failHeld(c.status);
        const ApiError error = apiErrorOf(std::move(pending));
        EXPECT_EQ(error.code(), ApiError::kShopChanged);
        EXPECT_EQ(error.message(), QStringLiteral("Shop changed while loading data."));
    }
}

TEST_F(ApiClientTest, ShopChangeDuringSignInIsNotChecked) {
    signInOwner();
    server.holdNext(QStringLiteral("POST"), kLogIn);
    RequestOptions options;
    options.body = Json{{"username", "0240000001"}, {"password", "pass-1234"}};
    ApiClient api = client();
    auto pending = api.requestJson(QStringLiteral("POST"), kLogIn, options);
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    // The same switch that makes an order request fail with kShopChanged. A sign-in answer has to
    // pass, since signing in is how the session itself changes.
    AppData::setCacheOwner(QStringLiteral("shop-other"));
    server.releaseHeld();
    const Json answer = runTask(std::move(pending));
    EXPECT_TRUE(answer["token"].is_string());
}

TEST_F(ApiClientTest, NoAuthorizationWithoutAUsableToken) {
    struct Case {
        const char *name;
        std::optional<QString> token;
    };
    // Three ways to have nothing usable: no stored token, one that ran out 60 seconds ago, and one
    // without an expiry, which counts as unusable and not as valid for good.
    const Case cases[] = {
        {"no token", std::nullopt},
        {"expired", server.tokenFor(tenant, owner, std::chrono::seconds(-60))},
        {"no expiry", server.mintToken(Json{{"tenant", tenant.toStdString()}, {"id", 1}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resetFolders();
        if (c.token) runTask(AuthTokenStore().writeTokens(*c.token));
        // Empties the recording so that the single request expected below is the one of this
        // round.
        server.clearRequests();
        server.respondNext(kGet, kOrders, 200, R"({"data": {}})");
        // Nothing to compare the answer with, so it passes the shop check.
        EXPECT_NO_THROW(runTask(client().requestJson(kGet, kOrders)));
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_FALSE(server.requests().first().header("Authorization"));
        EXPECT_FALSE(runTask(client().hasOnlineSession()));
    }
    // The positive check: with a valid token hasOnlineSession() turns true, so the false results
    // above come from the tokens and not from the method.
    signInOwner();
    EXPECT_TRUE(runTask(client().hasOnlineSession()));
}

TEST_F(ApiClientTest, TheTokenNeverFollowsARedirectToAnotherHost) {
    signInOwner();
    // A second server with a port of its own, so the redirect leaves the origin the token was sent
    // to. Its recording shows which headers really arrived there.
    FakeShopServer elsewhere;
    ASSERT_NE(elsewhere.start(), 0);
    elsewhere.respondNext(kGet, kOrders, 200, R"({"data": "moved"})");
    server.redirectNext(kGet, kOrders,
                        QUrl(QStringLiteral("https://localhost:") + QString::number(elsewhere.port()) + kOrders));
    const Json answer = runTask(client().requestJson(kGet, kOrders));
    EXPECT_EQ(answer["data"], "moved");
    ASSERT_EQ(elsewhere.requests().size(), 1);
    EXPECT_FALSE(elsewhere.requests().first().header("Authorization"));

    // Within the same origin the token goes along.
    server.clearRequests();
    server.redirectNext(kGet, kOrders, QUrl(server.baseUrl().toString() + QStringLiteral("/api/v1/session")), 307);
    EXPECT_NO_THROW(runTask(client().requestJson(kGet, kOrders)));
    // The first request and the redirected one were both recorded by the same server; last() is
    // the redirected one.
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(server.requests().last().header("Authorization"));
}

TEST_F(ApiClientTest, TheLogNeverShowsCredentialsOrBodies) {
    const QString token = signInOwner();
    const QString path = QStringLiteral("/api/v1/shop/customers");
    // Each planted text names the place it sits in, so a failure below shows at once which part
    // leaked. X-Trace is a harmless header that has to stay readable.
    server.respondNext(QStringLiteral("POST"), path, 201, R"({"data": {"id": "answer-body-secret"}})",
                       {{"Set-Cookie", "session=cookie-secret"},
                        {"X-Auth-Token", "header-secret"},
                        {"X-Trace", "trace-visible"}});
    RequestOptions options;
    options.body = Json{{"name", "request-body-secret"}};
    options.idempotencyKey = QStringLiteral("OP-KEYSECRET");
    runTask(client().requestJson(QStringLiteral("POST"), path, options));

    // A failed request is logged as well, so the body of an error answer needs its own check.
    server.failNext(kGet, kOrders, 500, Json{{"message", "error-body-secret"}});
    apiErrorOf(client().requestJson(kGet, kOrders));

    const QString text = log();
    // "Bearer" is in the list too: the value of the Authorization header must be missing as a
    // whole, not just its token.
    for (const QString &secret : {token, QStringLiteral("Bearer"), QStringLiteral("request-body-secret"),
                                  QStringLiteral("answer-body-secret"), QStringLiteral("cookie-secret"),
                                  QStringLiteral("header-secret"), QStringLiteral("OP-KEYSECRET"),
                                  QStringLiteral("error-body-secret")})
        EXPECT_FALSE(text.contains(secret)) << secret.toStdString();
    // These prove that requests, statuses and headers are logged at all; with an empty log the
    // checks above would pass without showing anything.
    EXPECT_TRUE(text.contains(QStringLiteral("trace-visible")));
    EXPECT_TRUE(text.contains(QStringLiteral("statusCode: 201")));
    EXPECT_TRUE(text.contains(QStringLiteral("POST")));
    EXPECT_TRUE(text.contains(QStringLiteral("tenant: ") + tenant));
}

TEST_F(ApiClientTest, ARepeatedIdempotencyKeyIsAppliedOnce) {
    signInOwner();
    const QString path = QStringLiteral("/api/v1/shop/customers");
    RequestOptions options;
    options.body = Json{{"publicId", nullptr}, {"name", "Ama"}};
    options.idempotencyKey = QStringLiteral("OP-1");

    // The answer is lost after the change was applied (also for the client's own resend);
    // the later retry gets that first answer.
    server.dropAnswerNext(QStringLiteral("POST"), path, FakeShopServer::kAlways);
    // To the client a lost answer looks like no connection, although the server has already
    // applied the change. That is why a retry must carry the same key.
    EXPECT_EQ(apiErrorOf(client().requestJson(QStringLiteral("POST"), path, options)).code(), ApiError::kOffline);
    server.clearFaults();
    const Json first = runTask(client().requestJson(QStringLiteral("POST"), path, options));
    const Json again = runTask(client().requestJson(QStringLiteral("POST"), path, options));
    EXPECT_EQ(first, again);
    // Three calls were made with OP-1, the lost one and two that were answered, and only one
    // customer exists.
    EXPECT_EQ(server.shop(tenant)->customers.size(), 1u);
    EXPECT_EQ(server.requestsTo(QStringLiteral("POST"), path).last().idempotencyKey, QStringLiteral("OP-1"));

    // The body stays the same and only the key changes, and a second customer appears: the key
    // decides what counts as a repeat, not the content.
    options.idempotencyKey = QStringLiteral("OP-2");
    runTask(client().requestJson(QStringLiteral("POST"), path, options));
    EXPECT_EQ(server.shop(tenant)->customers.size(), 2u);
}

TEST_F(ApiClientTest, SignUpThenSignInMintsAReadableToken) {
    ApiClient api = client();
    RequestOptions signUp;
    signUp.body = Json{{"email", "kofi@example.com"}, {"password", "pw-5678"}, {"companyName", "Kofi Wash"},
                       {"phoneNumber", "0240000077"}, {"ownerName", "Kofi"}, {"shopName", "Kofi Wash"},
                       {"location", "Accra"}, {"businessType", "laundry"}};
    runTask(api.requestJson(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/sign-up"), signUp));
    // A second sign-up with the same details is refused with 403.
    EXPECT_EQ(apiErrorOf(api.requestJson(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/sign-up"), signUp)).code(),
              403);

    RequestOptions logIn;
    logIn.body = Json{{"username", "0240000077"}, {"password", "pw-5678"}};
    const Json answer = runTask(api.requestJson(QStringLiteral("POST"), kLogIn, logIn));
    const QString token = QString::fromStdString(answer["token"].get<std::string>());
    EXPECT_TRUE(AuthTokenStore::tokenTenant(token));
    EXPECT_TRUE(AuthTokenStore::tokenUser(token));
    EXPECT_EQ(AuthTokenStore::tokenSubject(token), QStringLiteral("0240000077"));
    EXPECT_GT(*AuthTokenStore::tokenExpiry(token), QDateTime::currentDateTimeUtc());

    // The test stores the token itself, so that the session request below is sent with it.
    runTask(AuthTokenStore().writeTokens(token));
    const Json session = runTask(api.requestJson(kGet, QStringLiteral("/api/v1/session")));
    // Both sides are compared as text: the id the server reports for the session must be the user
    // id read from the token.
    EXPECT_EQ(json::anyToText(session["data"]["id"]), *AuthTokenStore::tokenUser(token));
}

TEST_F(ApiClientTest, APasswordWithBlanksAroundItSignsInAsItSignedUp) {
    ApiClient api = client();
    RequestOptions signUp;
    signUp.body = Json{{"password", "  pw 5678  "}, {"companyName", "Esi Wash"}, {"phoneNumber", "0240000078"},
                       {"ownerName", "Esi"}};
    runTask(api.requestJson(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/sign-up"), signUp));
    RequestOptions logIn;
    logIn.body = Json{{"username", "0240000078"}, {"password", "  pw 5678  "}};
    EXPECT_TRUE(runTask(api.requestJson(QStringLiteral("POST"), kLogIn, logIn))["token"].is_string());
    // Needed beside the check above: if blanks were trimmed both at sign-up and at sign-in, the
    // first password would still work, but so would this one. The 401 shows that they are kept.
    logIn.body = Json{{"username", "0240000078"}, {"password", "pw 5678"}};
    EXPECT_EQ(apiErrorOf(api.requestJson(QStringLiteral("POST"), kLogIn, logIn)).code(), 401);
}

} // namespace
