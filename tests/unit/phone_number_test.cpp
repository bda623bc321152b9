/*
 * Pins when two written phone numbers count as one, and when typed text finds a stored number.
 * samePhone compares whole numbers, while PhoneSearch also accepts a part of one. Both see through
 * the usual ways of writing a number, with a leading 0, with 233 or +233, or with neither.
 */
#include "core/formatters/phone_number.h"

#include <gtest/gtest.h>

using namespace corvela;

namespace {

const char *const kStored = "020 111 2233";

// The accepted forms share the same nine digits: 020 111 2233 and +233 20 111 2233 both come down
// to 201112233. Prefixes do not combine, so 233 followed by 0201112233 is no match, and neither is
// +0. Any leftover letter also rules a number out.
TEST(PhoneNumber, OneNumberInItsUsualFormsIsOneNumber) {
    struct Case {
        const char *other;
        bool same;
    };
    const Case cases[] = {
        {"020 111 2233", true},
        {"0201112233", true},
        {"+233 20 111 2233", true},
        {"+233201112233", true},
        {"233201112233", true},
        {"233 20 111 2233", true},
        {"201112233", true},
        {"  0201112233 ", true},
        {"020-111-2233", true},
        {"020\t111\t2233", true},
        {"0201112234", false},       // another number
        {"1112233", false},          // a run of its digits is not the number
        {"01112233", false},
        {"20111223", false},         // eight of the nine digits
        {"00201112233", false},      // a digit too many
        {"+0201112233", false},      // no such form
        {"+44 20 111 2233", false},  // the same digits in another country
        {"233 0201112233", false},
        {"020 111 2233 x", false},
        {"", false},
        {"   ", false},
    };
    for (const Case &c : cases) {
        const QString other = QString::fromUtf8(c.other);
        EXPECT_EQ(samePhone(QString::fromUtf8(kStored), other), c.same) << c.other;
        // The order of the arguments must not matter, and the overload for UTF-8 views must agree
        // with the one for QString.
        EXPECT_EQ(samePhone(other, QString::fromUtf8(kStored)), c.same) << c.other << ", either way round";
        EXPECT_EQ(samePhone(QUtf8StringView(c.other), QUtf8StringView(kStored)), c.same) << c.other << ", as UTF-8";
    }
}

TEST(PhoneNumber, NumbersInNoUsualFormAreTheSameOnlyWrittenAlike) {
    struct Case {
        const char *a;
        const char *b;
        bool same;
    };
    // Outside the usual forms only blanks are ignored. An apostrophe counts, so Kofi's and Kofis
    // differ, and a foreign number does not match its local spelling. Two empty texts are not the
    // same phone.
    const Case cases[] = {
        {"+44 20 7946 0958", "+442079460958", true},
        {"+44 20 7946 0958", "020 7946 0958", false},
        {"0301", " 0301 ", true},
        {"0301", "0302", false},
        {"Kofi's cousin", "Kofis cousin", false},
        {"Kofi's cousin", "Kofi's  cousin", true},
        {"", "", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(samePhone(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(samePhone(QUtf8StringView(c.a), QUtf8StringView(c.b)), c.same) << c.a << " / " << c.b << ", UTF-8";
    }
}

TEST(PhoneNumber, ASearchFindsTheNumberInAnyFormAndByARunOfItsDigits) {
    struct Case {
        const char *typed;
        const char *phone;
        bool found;
    };
    // A run of digits may start anywhere in the number, and the prefixes may differ: 020 1 finds
    // +233 20 111 2233. The run must be contiguous and cannot wrap round the end, so 2233 0 finds
    // nothing. Text with letters or a leading dash is not taken as a phone, and empty input on
    // either side matches nothing.
    const Case cases[] = {
        {"0201112233", "020 111 2233", true},
        {"+233 20 111 2233", "020 111 2233", true},
        {"233201112233", "020 111 2233", true},
        {"201112233", "020 111 2233", true},
        {"020 111 2233", "+233201112233", true},
        {"0201112233", "233 20 111 2233", true},
        {"111 22", "020 111 2233", true},
        {"1112233", "020 111 2233", true},
        {"020 1", "+233 20 111 2233", true},
        {"+233 20", "020 111 2233", true},
        {"  0201112233  ", "020-111-2233", true},
        {"7946 09", "+44 20 7946 0958", true},
        {"0201112234", "020 111 2233", false},  // another number
        {"02011122334", "020 111 2233", false}, // a digit too many
        {"2233 0", "020 111 2233", false},
        {"+233 21", "020 111 2233", false},
        {"020", "", false},
        {"Akua 020", "020 111 2233", false}, // a name with digits is no phone
        {"-020", "020 111 2233", false},
        {"", "020 111 2233", false},
    };
    // The quotes in the message make leading and trailing blanks visible.
    for (const Case &c : cases)
        EXPECT_EQ(PhoneSearch(QString::fromUtf8(c.typed)).matches(QString::fromUtf8(c.phone)), c.found)
            << "'" << c.typed << "' in '" << c.phone << "'";
}

} // namespace
