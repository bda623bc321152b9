/*
 * Drives the staff API as the shop's owner and then tries to log in as the member who was written,
 * against a fake server. Owner and member share one token store, so each log-in replaces the
 * owner's token, and asOwner signs the owner in again before every write. The tests follow one
 * member through creation, PIN changes, deactivation and removal, checking which PIN is accepted,
 * what the server stores, and whether a token issued earlier still works.
 */
#include "auth_fixture.h"

#include "features/staff/data/remote_staff_service.h"
#include "features/staff/models/staff_member.h"

#include <QCryptographicHash>

using namespace corvela;
using namespace corvela::test;

namespace {

// Staff added through the staff API sign in with their phone and PIN, as the team of a
// sign-up does; the server keeps the PIN as it keeps passwords.
class StaffSignInTest : public AuthTest {
protected:
    // The base has to be set up first, since signing the owner in needs the server and its shop.
    void SetUp() override {
        AuthTest::SetUp();
        signInOwner();
    }

    // Carries no PIN: that is a separate argument of create and update, where nullopt means none
    // was given.
    StaffMember member() const {
        StaffMember m;
        m.id = QStringLiteral("ST-1A2B3C4D");
        m.name = QStringLiteral("Kofi Boateng");
        m.role = StaffRole::manager;
        m.phone = kPhone;
        m.branchPublicId = QStringLiteral("BR-OSU");
        return m;
    }

    // The owner's write, whoever signed in last.
    template <typename Write> void asOwner(Write write) {
        signInOwner();
        RemoteStaffService staff(client());
        // Each write gets a key of its own, OP-1, OP-2 and so on, so that none is taken for a
        // repeat of an earlier one.
        runTask(write(staff, QStringLiteral("OP-%1").arg(++key_)));
    }

    LoginResult staffLogin(const QString &pin) { return login(kPhone, pin); }

    const QString kPhone = QStringLiteral("0209000111");
    // A wrong PIN, a missing PIN, a deactivated member and a deleted one must all give this same
    // result.
    const LoginResult kRefused = LoginResult::fail(AuthRepository::kWrongCredentials);

private:
    int key_ = 0;
};

TEST_F(StaffSignInTest, AMemberAddedWithAPinSignsInWithPhoneAndPin) {
    asOwner([&](RemoteStaffService &s, const QString &key) { return s.create(member(), key, QStringLiteral("482913")); });

    EXPECT_EQ(staffLogin(QStringLiteral("000000")), kRefused);
    EXPECT_EQ(staffLogin(QStringLiteral("482913")), LoginResult::ok());
    // Two log-ins were tried, so a single session shows that the refused one started none.
    ASSERT_EQ(recorder->sessions.size(), 1);
    const Json &session = recorder->sessions[0];
    EXPECT_EQ(session.value("role", ""), "manager");
    EXPECT_EQ(session.value("staffId", ""), "ST-1A2B3C4D");
    EXPECT_EQ(session.value("branchId", ""), "BR-OSU");
    ASSERT_EQ(recorder->binds.size(), 1);
    EXPECT_EQ(recorder->binds[0].tenant, tenant);
    EXPECT_TRUE(recorder->binds[0].admin) << "a staff user keeps a database of their own";

    // Salted and slow, as passwords are: neither the PIN nor its bare digest is kept.
    const QString hash = QString::fromStdString(server.shop(tenant)->staff[0].value("pinHash", ""));
    EXPECT_TRUE(passwordMatches(hash, QStringLiteral("482913")));
    EXPECT_FALSE(hash.contains(QStringLiteral("482913")));
    // A six-digit PIN has only 1,000,000 values, so a plain digest could be matched by trying them
    // all; hence the salt.
    EXPECT_FALSE(hash.contains(QString::fromLatin1(QCryptographicHash::hash("482913", QCryptographicHash::Sha256).toHex())));
    for (const FakeUser &user : server.shop(tenant)->users) EXPECT_NE(user.password, QStringLiteral("482913"));
}

TEST_F(StaffSignInTest, TheMembersLaterChangesDecideWhetherAndHowTheySignIn) {
    asOwner([&](RemoteStaffService &s, const QString &key) { return s.create(member(), key, std::nullopt); });
    EXPECT_EQ(staffLogin(QStringLiteral("482913")), kRefused) << "no PIN, no sign-in";

    // Captured by reference and changed by the steps, so each step builds on the ones before and
    // their order matters.
    StaffMember m = member();
    struct Step {
        const char *what;
        std::function<void()> change;
        // Must fail after the change. Once the PIN has been replaced this is the old one, 482913,
        // and after deactivation or deletion it is the PIN that worked until then.
        QString refusedPin;
        QString pin; // signs in, when not empty
    };
    const Step steps[] = {
        {"a first PIN", [&] { asOwner([&](auto &s, auto key) { return s.update(m, key, QStringLiteral("482913")); }); },
         QStringLiteral("111111"), QStringLiteral("482913")},
        {"an edit without a PIN keeps it",
         [&] {
             m.name = QStringLiteral("Kofi B.");
             asOwner([&](auto &s, auto key) { return s.update(m, key, std::nullopt); });
         },
         QStringLiteral("111111"), QStringLiteral("482913")},
        {"a new PIN", [&] { asOwner([&](auto &s, auto key) { return s.update(m, key, QStringLiteral("775533")); }); },
         QStringLiteral("482913"), QStringLiteral("775533")},
        {"deactivated",
         [&] {
             m.deactivated = true;
             asOwner([&](auto &s, auto key) { return s.update(m, key, std::nullopt); });
         },
         QStringLiteral("775533"), QString()},
        {"active again",
         [&] {
             // Sent without a PIN, yet 775533 works again afterwards: deactivation blocks the
             // sign-in but keeps the PIN.
             m.deactivated = false;
             asOwner([&](auto &s, auto key) { return s.update(m, key, std::nullopt); });
         },
         QStringLiteral("482913"), QStringLiteral("775533")},
        {"deleted", [&] { asOwner([&](auto &s, auto key) { return s.remove(m.id, key); }); }, QStringLiteral("775533"),
         QString()},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(staffLogin(step.refusedPin), kRefused);
        if (!step.pin.isEmpty()) EXPECT_EQ(staffLogin(step.pin), LoginResult::ok());
    }
}

// A new PIN, a deactivation or a removal also ends the sessions the member already has.
TEST_F(StaffSignInTest, SessionsEndWithTheCredentialsTheyWereMadeWith) {
    asOwner([&](RemoteStaffService &s, const QString &key) { return s.create(member(), key, QStringLiteral("482913")); });
    StaffMember m = member();
    struct Case {
        const char *what;
        std::function<void()> change;
        QString pinAfter;
    };
    const Case cases[] = {
        {"a new PIN", [&] { asOwner([&](auto &s, auto key) { return s.update(m, key, QStringLiteral("775533")); }); },
         QStringLiteral("775533")},
        {"deactivated",
         [&] {
             m.deactivated = true;
             asOwner([&](auto &s, auto key) { return s.update(m, key, std::nullopt); });
             // Active again before the old token is tried, so a 401 can only mean that the session
             // was ended, not that the member is currently barred.
             m.deactivated = false;
             asOwner([&](auto &s, auto key) { return s.update(m, key, std::nullopt); });
         },
         QStringLiteral("775533")},
    };
    QString pin = QStringLiteral("482913");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(staffLogin(pin), LoginResult::ok());
        // Copied now, because the owner's sign-in inside change() overwrites the stored token.
        const QString token = *storedToken();
        // Shows that the token works before the change; without this the later 401 would prove
        // little.
        EXPECT_EQ(runTask(RemoteStaffService(client()).get(m.id)).id, m.id);
        c.change();
        // Puts the member's earlier token back in place of the owner's, so the next request is
        // made with the old session.
        runTask(AuthTokenStore().writeTokens(token));
        EXPECT_EQ(apiErrorOf(RemoteStaffService(client()).get(m.id)).code(), 401);
        // The next case has to sign in with the PIN this one leaves behind.
        pin = c.pinAfter;
    }
}

} // namespace
