/*
 * Exercises sign-in, offline unlock, sign-up, session restore and sign-out through AuthRepository
 * against a fake server. A test usually arranges server faults or stored tokens, runs one
 * repository call to its end, then checks the returned result, the recorded binds and sessions,
 * and what the token store holds. Offline tests depend on order: a credential must be stored, by
 * an online sign-in or by hand, before the network is cut. Recorder lists grow across calls within
 * a test, so they are cleared where only later binds should count.
 */
#include "api_paths.h"
#include "auth_fixture.h"

#include "core/clock.h"

#include <QRegularExpression>
#include <QUuid>

using namespace corvela;
using namespace corvela::test;

namespace {

const QString kPost = QStringLiteral("POST");
const QString kSignUp = QStringLiteral("/api/v1/auth/sign-up");
const QString kSession = QStringLiteral("/api/v1/session");

// Keys come in iteration order, so comparing them with a literal list checks the order of the
// fields as well as their presence, and an extra field fails the check.
QStringList keysOf(const Json &object) {
    QStringList keys;
    for (const auto &[key, value] : object.items()) keys << QString::fromStdString(key);
    return keys;
}

// A missing key and a value that is not text both give a null QString, so a wrong type shows up as
// a failed comparison instead of an exception.
QString textOf(const Json &object, const char *key) {
    return object.contains(key) && object[key].is_string() ? QString::fromStdString(object[key].get<std::string>())
                                                            : QString();
}

} // namespace

// The phone is typed with spaces around it, yet the request, the bind and the credential must all
// carry the trimmed form. The bind has no user because this account is the shop's owner.
TEST_F(AuthTest, SignInBindsTheShopAndKeepsTokenAndCredential) {
    const LoginResult result = login(QStringLiteral("  ") + ownerPhone + QStringLiteral(" "), ownerPassword);
    EXPECT_EQ(result, LoginResult::ok());
    EXPECT_EQ(recorder->binds, (QList<BindCall>{{tenant, ownerPhone, std::nullopt}}));
    EXPECT_EQ(AuthTokenStore::tokenTenant(storedToken()), tenant);
    EXPECT_TRUE(server.requestsTo(QStringLiteral("GET"), kSession).isEmpty()) << "no staff session for an owner";

    const QList<RecordedRequest> sent = server.requestsTo(kPost, kLogIn);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(textOf(sent[0].json(), "username"), ownerPhone);
    EXPECT_EQ(textOf(sent[0].json(), "password"), ownerPassword);
    EXPECT_FALSE(sent[0].header("Idempotency-Key"));

    const Json credential = credentialJson();
    EXPECT_EQ(keysOf(credential), (QStringList{"version", "tenant", "user", "role", "phone", "salt", "hash"}));
    EXPECT_EQ(credential["version"], 2);
    EXPECT_EQ(textOf(credential, "tenant"), tenant);
    EXPECT_EQ(textOf(credential, "user"), json::anyToText(owner.id));
    EXPECT_EQ(textOf(credential, "role"), QStringLiteral("OWNER"));
    EXPECT_EQ(textOf(credential, "phone"), ownerPhone);
    const QString salt = textOf(credential, "salt");
    // 36 characters is a UUID written without braces: 32 hex digits and 4 hyphens. With braces it
    // would be 38.
    EXPECT_EQ(salt.size(), 36);
    EXPECT_EQ(QUuid::fromString(salt).version(), QUuid::Random);
    const QString hash = textOf(credential, "hash");
    // A SHA-256 digest has 32 bytes, hence 64 hex digits, and lower case matters because the hash
    // is compared as text.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(hash).hasMatch()) << hash.toStdString();
    EXPECT_EQ(hash, AuthRepository::credentialHash(ownerPhone, salt, ownerPassword));
    EXPECT_FALSE(storedCredential()->contains(ownerPassword));
    EXPECT_FALSE(log().contains(ownerPassword)) << "the password never reaches the log";

    // The same account again: the bind is the facade's no-op, the salt is new.
    EXPECT_EQ(login(ownerPhone, ownerPassword), LoginResult::ok());
    EXPECT_EQ(recorder->binds.size(), 2);
    EXPECT_EQ(recorder->binds[1], recorder->binds[0]);
    EXPECT_NE(textOf(credentialJson(), "salt"), salt);
}

// The first three comparisons change one part each from the base of "024", "s" and "pw". The
// password with a trailing space must hash differently, since sign-in trims the phone but not the
// password.
TEST_F(AuthTest, CredentialHashCoversEveryPartAndKeepsThePasswordUntrimmed) {
    const QString base = AuthRepository::credentialHash(QStringLiteral("024"), QStringLiteral("s"), QStringLiteral("pw"));
    EXPECT_NE(base, AuthRepository::credentialHash(QStringLiteral("025"), QStringLiteral("s"), QStringLiteral("pw")));
    EXPECT_NE(base, AuthRepository::credentialHash(QStringLiteral("024"), QStringLiteral("t"), QStringLiteral("pw")));
    EXPECT_NE(base, AuthRepository::credentialHash(QStringLiteral("024"), QStringLiteral("s"), QStringLiteral("pw ")));
    // The separators keep the parts apart.
    EXPECT_NE(base, AuthRepository::credentialHash(QStringLiteral("024:s"), QString(), QStringLiteral("pw")));
    // A bare SHA-256 without the prefix is not the credential's hash.
    EXPECT_NE(base, QString::fromLatin1(QCryptographicHash::hash("024:s:pw", QCryptographicHash::Sha256).toHex()));
}

// A staff sign-in differs from an owner's in two ways: the bind carries the user id, and the
// session is fetched and handed on. The session holds the staff role "sales", while the credential
// stores the account role "ADMIN", which an offline sign-in later uses to bind the user.
TEST_F(AuthTest, StaffAdminSignInBindsTheUserAndLoadsTheStaffSession) {
    const FakeUser staff = server.addStaffUser(tenant, QStringLiteral("0209000111"), QStringLiteral("4321"), QStringLiteral("sales"));
    EXPECT_EQ(login(staff.phone, QStringLiteral("4321")), LoginResult::ok());
    const QString user = json::anyToText(staff.id);
    EXPECT_EQ(recorder->binds, (QList<BindCall>{{tenant, staff.phone, user}}));
    ASSERT_EQ(recorder->sessions.size(), 1);
    const Json &session = recorder->sessions[0];
    EXPECT_EQ(textOf(session, "id"), user);
    EXPECT_EQ(textOf(session, "branchId"), QStringLiteral("BR-MAIN"));
    EXPECT_EQ(textOf(session, "role"), QStringLiteral("sales"));
    EXPECT_EQ(textOf(session, "staffId"), staff.staffId);
    EXPECT_EQ(textOf(credentialJson(), "role"), QStringLiteral("ADMIN"));
}

// Each refusal must leave no bind, no token and no credential. A status of 0 in a row means no
// canned answer, so the fake server judges the password itself.
TEST_F(AuthTest, RefusedSignInsWriteNothing) {
    Json noTenant = Json::object();
    noTenant["id"] = 1;
    // The expiry lies an hour ahead, so the missing tenant is the reason for the refusal and not
    // an expired token.
    noTenant["exp"] = QDateTime::currentSecsSinceEpoch() + 3600;
    Json answerWithoutTenant = Json::object();
    answerWithoutTenant["token"] = server.mintToken(noTenant).toStdString();
    struct Case {
        const char *name;
        int status;
        QByteArray body;
        QString password;
        QString expected;
    };
    const Case cases[] = {
        {"wrong password", 0, {}, QStringLiteral("nope"), AuthRepository::kWrongCredentials},
        {"no token", 200, R"({"message":"ok"})", ownerPassword, AuthRepository::kLoginFailed},
        {"empty token", 200, R"({"token":""})", ownerPassword, AuthRepository::kLoginFailed},
        {"token without shop", 200, QByteArray::fromStdString(answerWithoutTenant.dump()), ownerPassword,
         AuthRepository::kMissingShopIdentity},
        {"server error", 500, R"({"message":"Server is down"})", ownerPassword, QStringLiteral("Server is down")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.status != 0) server.respondNext(kPost, kLogIn, c.status, c.body);
        EXPECT_EQ(login(ownerPhone, c.password), LoginResult::fail(c.expected));
        // The recorder is not cleared between rows, so a bind made by an earlier row would also
        // fail here.
        EXPECT_TRUE(recorder->binds.isEmpty());
        EXPECT_FALSE(storedToken());
        EXPECT_FALSE(storedCredential());
    }
}

// Shows the order of a staff sign-in: the token is stored before the session is requested, and the
// credential is written only after the session has loaded. A failure in between therefore leaves a
// token but no way to unlock offline, and the session's own message becomes the sign-in error.
TEST_F(AuthTest, AFailedStaffSessionKeepsTheStoredTokenButNoCredential) {
    const FakeUser staff = server.addStaffUser(tenant, QStringLiteral("0209000111"), QStringLiteral("4321"));
    Json body = Json::object();
    body["message"] = "Session unavailable";
    server.failNext(QStringLiteral("GET"), kSession, 503, body);
    EXPECT_EQ(login(staff.phone, QStringLiteral("4321")), LoginResult::fail(QStringLiteral("Session unavailable")));
    EXPECT_EQ(AuthTokenStore::tokenUser(storedToken()), json::anyToText(staff.id));
    EXPECT_FALSE(storedCredential());
}

TEST_F(AuthTest, OfflineSignInMatchesTheTrimmedPhoneAndThePassword) {
    ASSERT_EQ(login(ownerPhone, ownerPassword), LoginResult::ok());
    const QString token = *storedToken();
    // Drops the bind of the online sign-in, so the list checked at the end holds only what the
    // offline attempts add.
    recorder->binds.clear();
    goOffline();
    struct Case {
        QString phone;
        QString password;
        LoginResult expected;
    };
    // Only outer spaces of the phone are forgiven: " 0240000001  " matches, while "024 000 0001"
    // keeps its inner spaces and is refused. The password must match exactly, so one extra digit
    // or a trailing space is refused.
    const Case cases[] = {
        {QStringLiteral(" 0240000001  "), ownerPassword, LoginResult::ok(true)},
        {QStringLiteral("024 000 0001"), ownerPassword, LoginResult::fail(AuthRepository::kOfflineRefused)},
        {ownerPhone, QStringLiteral("pass-12345"), LoginResult::fail(AuthRepository::kOfflineRefused)},
        {ownerPhone, ownerPassword + QLatin1Char(' '), LoginResult::fail(AuthRepository::kOfflineRefused)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.phone.toStdString() + " / " + c.password.toStdString());
        EXPECT_EQ(login(c.phone, c.password), c.expected);
    }
    // Four attempts leave one bind, from the single row that succeeds; the refused ones must not
    // bind.
    EXPECT_EQ(recorder->binds, (QList<BindCall>{{tenant, ownerPhone, std::nullopt}}));
    EXPECT_EQ(storedToken(), token) << "an offline unlock writes no token";
    EXPECT_TRUE(recorder->sessions.isEmpty());
}

// A 401 removes the token but leaves the credential, so the same person can still unlock offline.
// A sign-out removes the credential too, after which the same phone and password are refused.
TEST_F(AuthTest, OfflineSignInSurvivesA401ButNotASignOut) {
    ASSERT_EQ(login(ownerPhone, ownerPassword), LoginResult::ok());
    server.failNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/orders"), 401);
    apiErrorOf(client().requestJson(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/orders")));
    EXPECT_FALSE(storedToken()) << "the 401 ended the session";

    goOffline();
    EXPECT_EQ(login(ownerPhone, ownerPassword), LoginResult::ok(true));

    // Read just before the sign-out because the earlier 401 may already have moved the counter;
    // only the step of one is checked.
    const int invalidated = AuthTokenStore::sessionInvalidated().value();
    runTask(repository().logout());
    EXPECT_EQ(AuthTokenStore::sessionInvalidated().value(), invalidated + 1);
    EXPECT_EQ(recorder->flushes, 1);
    EXPECT_FALSE(storedCredential());
    EXPECT_EQ(login(ownerPhone, ownerPassword), LoginResult::fail(AuthRepository::kOfflineRefused));
}

// Covers where the shop comes from when the credential's tenant is null: first the stored token,
// then the shop already bound on the device. The credential still has to match the phone and
// password.
TEST_F(AuthTest, OfflineSignInFindsTheShopWhenTheCredentialNamesNone) {
    ASSERT_EQ(login(ownerPhone, ownerPassword), LoginResult::ok());
    Json credential = credentialJson();
    credential["tenant"] = nullptr;
    writeCredential(credential);
    goOffline();

    // From the stored token, expired or not.
    recorder->binds.clear();
    // A token that expired a day ago is enough here because it is only read for its tenant.
    // Restoring a session, by contrast, refuses an expired token.
    runTask(AuthTokenStore().writeTokens(tokenExpiringAt(QDateTime::currentDateTimeUtc().addDays(-1), owner)));
    EXPECT_EQ(login(ownerPhone, ownerPassword), LoginResult::ok(true));
    EXPECT_EQ(recorder->binds, (QList<BindCall>{{tenant, ownerPhone, std::nullopt}}));

    // Without a token: the bound shop, only when its stored profile has this phone.
    runTask(AuthTokenStore().invalidateSession());
    recorder->owner = QStringLiteral("shop-bound");
    // The password is right but the bound shop's phone is another one, so the refusal asks to
    // identify the shop online instead of giving the general offline refusal. Without this check
    // the user could be bound to a shop that is not theirs.
    recorder->shopPhone = QStringLiteral("0249999999");
    EXPECT_EQ(login(ownerPhone, ownerPassword), LoginResult::fail(AuthRepository::kIdentifyShopOnline));
    // The profile's phone is compared after trimming, so " 0240000001 " matches the owner's
    // number.
    recorder->shopPhone = QStringLiteral(" 0240000001 ");
    recorder->binds.clear();
    EXPECT_EQ(login(ownerPhone, ownerPassword), LoginResult::ok(true));
    EXPECT_EQ(recorder->binds, (QList<BindCall>{{QStringLiteral("shop-bound"), ownerPhone, std::nullopt}}));
}

// Goes offline before any credential exists, so the first attempt covers the empty store. The
// later ones write credentials by hand, with no online sign-in involved.
TEST_F(AuthTest, OfflineSignInRefusesDamagedCredentialsAndBindsAdminUsers) {
    goOffline();
    EXPECT_EQ(login(ownerPhone, ownerPassword), LoginResult::fail(AuthRepository::kOfflineRefused)) << "none stored";

    const QString salt = QStringLiteral("0b8f5b7e-2d7e-4b8e-9a55-0d7c1c6a4f11");
    // A complete credential that does unlock, as the last sign-in of this test proves. Each row
    // replaces one field of it, so a refusal can be traced to that field alone.
    Json good = Json::object();
    good["version"] = 2;
    good["tenant"] = tenant.toStdString();
    good["user"] = "USR-1";
    good["role"] = "ADMIN";
    good["phone"] = ownerPhone.toStdString();
    good["salt"] = salt.toStdString();
    good["hash"] = AuthRepository::credentialHash(ownerPhone, salt, ownerPassword).toStdString();
    struct Case {
        const char *name;
        const char *key;
        Json value;
    };
    // A tenant of 12 is refused outright, unlike a null tenant, which makes the sign-in look for
    // the shop elsewhere. The phone row stores null under the key rather than removing the key.
    const Case cases[] = {
        {"old version", "version", 1},
        {"salt not text", "salt", 5},
        {"hash of another password", "hash",
         AuthRepository::credentialHash(ownerPhone, salt, QStringLiteral("other")).toStdString()},
        {"tenant not text", "tenant", 12},
        {"phone missing", "phone", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a fresh copy each time, so the damage of one row does not carry into the
        // next.
        Json damaged = good;
        damaged[c.key] = c.value;
        writeCredential(damaged);
        EXPECT_EQ(login(ownerPhone, ownerPassword), LoginResult::fail(AuthRepository::kOfflineRefused));
    }
    // Text that cannot be parsed must end in the ordinary refusal, not in an exception out of the
    // sign-in.
    runTask(AuthTokenStore().writeOfflineCredential(QStringLiteral("{not json")));
    EXPECT_EQ(login(ownerPhone, ownerPassword), LoginResult::fail(AuthRepository::kOfflineRefused));
    EXPECT_TRUE(recorder->binds.isEmpty());

    writeCredential(good);
    EXPECT_EQ(login(ownerPhone, ownerPassword), LoginResult::ok(true));
    // The role "ADMIN" makes the offline bind carry the credential's user; an owner's credential
    // binds without one.
    EXPECT_EQ(recorder->binds, (QList<BindCall>{{tenant, ownerPhone, QStringLiteral("USR-1")}}));
}

// Follows a sign-up from the request body to the bind of the new shop. Optional parts are left out
// of the body instead of being sent empty: the PIN of a member without one, and the whole team
// when there is none.
TEST_F(AuthTest, SignUpSendsTheShopAndTeamThenSignsIn) {
    ShopProfile profile;
    profile.ownerName = QStringLiteral("Esi Owusu");
    profile.email = QStringLiteral("esi@example.com");
    profile.phone = QStringLiteral(" 0241111111 ");
    profile.location = QStringLiteral("Osu");
    profile.businessType = QStringLiteral("Laundry");
    StaffMember withPin;
    withPin.id = QStringLiteral("ST-1");
    withPin.name = QStringLiteral("Kofi");
    withPin.role = StaffRole::manager;
    withPin.phone = QStringLiteral("0202222222");
    StaffMember withoutPin = withPin;
    withoutPin.id = QStringLiteral("ST-2");
    withoutPin.phone = QStringLiteral("0203333333");
    SignupData data(profile, QStringLiteral("secret-1"), {withPin, withoutPin});
    // PINs are keyed by staff id and kept apart from the members. The first member's "1234" is
    // sent as tempPin, while the second's empty PIN must produce no tempPin key.
    data.teamPins->insert(QStringLiteral("ST-1"), QStringLiteral("1234"));
    data.teamPins->insert(QStringLiteral("ST-2"), QString());

    // An empty optional means success; a failed sign-up returns the message to show.
    EXPECT_EQ(runTask(repository().signUpAndLogin(data)), std::nullopt);
    const QList<RecordedRequest> sent = server.requestsTo(kPost, kSignUp);
    ASSERT_EQ(sent.size(), 1);
    const Json body = sent[0].json();
    EXPECT_EQ(keysOf(body), (QStringList{"email", "password", "companyName", "phoneNumber", "ownerName", "shopName",
                                         "location", "businessType", "team"}));
    EXPECT_EQ(textOf(body, "companyName"), profile.ownerName) << "no shop name: the owner's";
    EXPECT_FALSE(sent[0].header("Idempotency-Key"));
    ASSERT_EQ(body["team"].size(), 2u);
    EXPECT_EQ(keysOf(body["team"][0]), (QStringList{"name", "role", "phone", "email", "tempPin"}));
    EXPECT_EQ(textOf(body["team"][0], "role"), QStringLiteral("manager"));
    EXPECT_EQ(textOf(body["team"][0], "tempPin"), QStringLiteral("1234"));
    EXPECT_FALSE(body["team"][1].contains("tempPin"));

    ASSERT_EQ(recorder->binds.size(), 1);
    // The bind must name the newly created shop, not the one the fixture set up.
    EXPECT_NE(recorder->binds[0].tenant, tenant);
    EXPECT_EQ(recorder->binds[0].phone, QStringLiteral("0241111111"));
    EXPECT_TRUE(storedToken());

    // Uses another phone because the first number is now registered. With a shop name set,
    // companyName takes "Fresh Fold" instead of falling back to the owner's name.
    SignupData soloShop(profile, QStringLiteral("secret-2"));
    soloShop.profile.phone = QStringLiteral("0245555555");
    soloShop.profile.shopName = QStringLiteral("Fresh Fold");
    EXPECT_EQ(runTask(repository().signUpAndLogin(soloShop)), std::nullopt);
    // The server keeps the earlier sign-up request as well, so the last one is the one to inspect.
    const Json solo = server.requestsTo(kPost, kSignUp).last().json();
    EXPECT_EQ(textOf(solo, "companyName"), QStringLiteral("Fresh Fold"));
    EXPECT_FALSE(solo.contains("team"));
}

// Each kind of refusal has its own source for the text: a fixed message for 403, a field error for
// 422 ahead of the general "Validation failed", the server's message for 400, and the offline
// message when the connection drops.
TEST_F(AuthTest, SignUpRefusalsGiveTheirMessages) {
    ShopProfile profile;
    profile.ownerName = QStringLiteral("Esi Owusu");
    profile.shopName = QStringLiteral("Fresh Fold");
    profile.phone = ownerPhone;
    const SignupData data(profile, QStringLiteral("secret-1"));

    EXPECT_EQ(runTask(repository().signUpAndLogin(data)), AuthRepository::kAlreadyRegistered) << "403 from the server";

    server.respondNext(kPost, kSignUp, 422,
                       R"({"message":"Validation failed","data":{"email":"Email is invalid","phoneNumber":"Too short"}})");
    EXPECT_EQ(runTask(repository().signUpAndLogin(data)), QStringLiteral("Email is invalid"));
    server.respondNext(kPost, kSignUp, 400, R"({"message":"Bad request"})");
    EXPECT_EQ(runTask(repository().signUpAndLogin(data)), QStringLiteral("Bad request"));
    server.closeNext(kPost, kSignUp, FakeShopServer::kAlways);
    EXPECT_EQ(runTask(repository().signUpAndLogin(data)), ApiClient::kOfflineMessage);
    server.clearFaults();
    // Checked once after all four refusals: none of them may go on to the sign-in step or bind a
    // shop.
    EXPECT_TRUE(server.requestsTo(kPost, kLogIn).isEmpty());
    EXPECT_TRUE(recorder->binds.isEmpty());
}

// A token that expired five seconds ago restores nothing and binds nothing. A valid one binds the
// owner without a password being asked for.
TEST_F(AuthTest, RestoreBindsAUsableTokenOnly) {
    runTask(AuthTokenStore().writeTokens(tokenExpiringAt(QDateTime::currentDateTimeUtc().addSecs(-5), owner)));
    EXPECT_FALSE(runTask(repository().restoreSession()));
    EXPECT_TRUE(recorder->binds.isEmpty());

    runTask(AuthTokenStore().writeTokens(server.tokenFor(tenant, owner)));
    EXPECT_TRUE(runTask(repository().restoreSession()));
    EXPECT_EQ(recorder->binds, (QList<BindCall>{{tenant, ownerPhone, std::nullopt}}));
}

// Separates an unreachable server from one that refuses. Without a network the restore succeeds on
// stored data and records no new session, so the count stays at 1; a 500 answer makes it fail,
// although the bind has already been made and is kept.
TEST_F(AuthTest, RestoreOfAStaffSessionOpensOfflineButNotWhenRefused) {
    const FakeUser staff = server.addStaffUser(tenant, QStringLiteral("0209000111"), QStringLiteral("4321"));
    runTask(AuthTokenStore().writeTokens(server.tokenFor(tenant, staff)));
    const QString user = json::anyToText(staff.id);

    EXPECT_TRUE(runTask(repository().restoreSession()));
    EXPECT_EQ(recorder->sessions.size(), 1);

    server.closeNext(QStringLiteral("GET"), kSession, FakeShopServer::kAlways);
    EXPECT_TRUE(runTask(repository().restoreSession())) << "no network: opens on what is stored";
    EXPECT_EQ(recorder->sessions.size(), 1);
    // Lifts the standing connection drop so that the next request can receive the 500.
    server.clearFaults();

    server.failNext(QStringLiteral("GET"), kSession, 500);
    EXPECT_FALSE(runTask(repository().restoreSession()));
    EXPECT_EQ(recorder->binds.last(), (BindCall{tenant, staff.phone, user})) << "the data stays bound";
}

// The flush comes before anything is removed, and its exception leaves the sign-out at once. Token
// and credential therefore stay, and the user remains signed in with the unsaved data instead of
// losing it.
TEST_F(AuthTest, SignOutStopsAtAFailedFlush) {
    ASSERT_EQ(login(ownerPhone, ownerPassword), LoginResult::ok());
    recorder->failFlush = true;
    EXPECT_THROW(runTask(repository().logout()), StateError);
    EXPECT_TRUE(storedToken());
    EXPECT_TRUE(storedCredential());
}

// Leaves out the binding argument, so the calls reach AppData itself rather than the recorder.
// AppData is initialised first because the sign-in writes to it, and the owner and user are then
// read back from there.
TEST_F(AuthTest, TheDefaultBindingGoesToTheApplicationData) {
    runTask(AppData::init());
    const FakeUser staff = server.addStaffUser(tenant, QStringLiteral("0209000111"), QStringLiteral("4321"));
    AuthRepository real(client(), AuthTokenStore());
    EXPECT_EQ(runTask(real.login(staff.phone, QStringLiteral("4321"))), LoginResult::ok());
    EXPECT_EQ(AppData::cacheOwner(), tenant);
    EXPECT_EQ(AppData::cacheUser(), json::anyToText(staff.id));
    EXPECT_EQ(server.requestsTo(QStringLiteral("GET"), kSession).size(), 1);
}
