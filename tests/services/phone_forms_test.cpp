// The shop server takes one Ghanaian number in its usual forms as one number, at sign-up
// and at sign-in, for owners and staff alike; the client sends the number as typed.

#include "auth_fixture.h"

using namespace corvela;
using namespace corvela::test;

namespace {

class PhoneFormsTest : public AuthTest {
protected:
    // The answer's status to a sign-up with this number.
    int signUp(const QString &phone) {
        RequestOptions request;
        request.body = Json{{"phoneNumber", phone.toStdString()}, {"password", kOwnerPassword.toStdString()},
                            {"ownerName", "Ama Owusu"},           {"companyName", "Fresh Folds"}};
        try {
            runTask(client().requestJson(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/sign-up"), request));
            return 201;
        } catch (const ApiError &e) {
            return e.code();
        }
    }

    const QString kOwnerPassword = QStringLiteral("fold-2026");
    const QString kPin = QStringLiteral("482913");
};

TEST_F(PhoneFormsTest, OneGhanaianNumberInItsUsualFormsIsOneAccount) {
    // The phone signs up with the country code apart: the nine digits alone reach the server.
    ASSERT_EQ(signUp(QStringLiteral("241234567")), 201);
    server.addStaffUser(tenant, QStringLiteral("0551234567"), kPin, QStringLiteral("sales"));

    struct Case {
        const char *typed;
        QString password;
        bool signsIn;
    };
    const Case cases[] = {
        {"241234567", kOwnerPassword, true},
        {"0241234567", kOwnerPassword, true},
        {"+233241234567", kOwnerPassword, true},
        {"233241234567", kOwnerPassword, true},
        {"+233 24 123 4567", kOwnerPassword, true},
        {"024 123 4567", kOwnerPassword, true},
        {"+233241234567", QStringLiteral("fold-2025"), false},
        {"0241234568", kOwnerPassword, false},
        {"2241234567", kOwnerPassword, false},
        {"+44241234567", kOwnerPassword, false},
        {"0551234567", kPin, true},
        {"+233551234567", kPin, true},
        {"233 55 123 4567", kPin, true},
        {"551234567", kPin, true},
        {"+233551234567", QStringLiteral("000000"), false},
    };
    for (const Case &c : cases) {
        const LoginResult result = login(QString::fromLatin1(c.typed), c.password);
        EXPECT_EQ(!result.message, c.signsIn) << c.typed << " " << result.message.value_or(QString()).toStdString();
    }

    // A second registration of a number already known, in any form, is a duplicate.
    for (const char *again : {"241234567", "0241234567", "+233241234567", "233 24 123 4567", "+233551234567",
                              "+233 24 000 0001"})
        EXPECT_EQ(signUp(QString::fromLatin1(again)), 403) << again;
    EXPECT_EQ(signUp(QStringLiteral("+233241234568")), 201) << "another number is another shop";
}

} // namespace
