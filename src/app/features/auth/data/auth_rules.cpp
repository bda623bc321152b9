/*
 * Checks the text of form fields, one function per field: none means the text is accepted,
 * anything else is the message to show. Rules with several conditions test for a missing value
 * first, so a blank field gets its own message rather than one about format or length. The rules
 * only judge the text and never change it; whoever stores an accepted value still has to trim it
 * where blanks do not belong.
 */
#include "features/auth/data/auth_rules.h"

#include "core/formatters/typed_input.h"

#include <QRegularExpression>

namespace corvela::authRules {

namespace {

// Text made only of blanks counts as missing.
std::optional<QString> required(const QString &text, const char *message) {
    if (text.trimmed().isEmpty()) return QString::fromUtf8(message);
    return std::nullopt;
}

} // namespace

std::optional<QString> loginPhone(const QString &text) { return required(text, "Please enter your phone number"); }

std::optional<QString> loginPassword(const QString &text) {
    // A staff PIN of six digits passes; blanks count, as the server compares them too.
    if (text.size() < 6) return QStringLiteral("Password must be at least 6 characters");
    return std::nullopt;
}

std::optional<QString> fullName(const QString &text) {
    if (auto missing = required(text, "Please enter your full name")) return missing;
    // The length is judged without surrounding blanks, so spaces typed around a name do not push
    // it over the limit.
    if (nameTooLong(text.trimmed())) return nameTooLongHint();
    return std::nullopt;
}

std::optional<QString> email(const QString &text) {
    if (auto missing = required(text, "Please enter your email address")) return missing;
    if (!isEmailAddress(text.trimmed())) return QStringLiteral("Enter a valid email address");
    return std::nullopt;
}

// Blanks count as characters here, unlike in the rules built on required: eight spaces pass.
std::optional<QString> newPassword(const QString &text) {
    if (text.isEmpty()) return QStringLiteral("Password cannot be empty");
    if (text.size() < 8) return QStringLiteral("Use at least 8 characters");
    return std::nullopt;
}

// Takes a function rather than a text so that each check reads the password as it stands at that
// moment. A copy made when the rule is built would go stale as soon as the first field is edited.
Rule confirmPassword(std::function<QString()> password) {
    return [password = std::move(password)](const QString &text) -> std::optional<QString> {
        if (text.isEmpty()) return QStringLiteral("Field cannot be empty");
        if (text != password()) return QStringLiteral("Passwords must match");
        return std::nullopt;
    };
}

std::optional<QString> shopName(const QString &text) {
    if (auto missing = required(text, "Please enter your shop name")) return missing;
    if (nameTooLong(text.trimmed())) return nameTooLongHint();
    return std::nullopt;
}
std::optional<QString> shopPhone(const QString &text) { return required(text, "Please enter a phone number"); }
std::optional<QString> shopLocation(const QString &text) { return required(text, "Please enter your shop location"); }

std::optional<QString> memberName(const QString &text) {
    if (auto missing = required(text, "Please enter the member's name")) return missing;
    if (nameTooLong(text.trimmed())) return nameTooLongHint();
    return std::nullopt;
}

// Adds a message for a blank field, then leaves the format to staffPhone, so both rules accept the
// same numbers.
std::optional<QString> memberPhone(const QString &text) {
    if (auto missing = required(text, "Phone number is required")) return missing;
    return staffPhone(text);
}

std::optional<QString> staffPhone(const QString &text) {
    // The member signs in with it: at least the check a customer's number gets.
    if (!isPhoneNumber(text.trimmed())) return QStringLiteral("Enter a valid phone number");
    return std::nullopt;
}

std::optional<QString> memberEmail(const QString &text) {
    if (auto missing = required(text, "Email address is required")) return missing;
    if (!text.contains(QLatin1Char('@'))) return QStringLiteral("Enter a valid email address");
    return std::nullopt;
}

// Blanks around the code are ignored: " 123456 " passes, while "12345" and "12 3456" do not.
std::optional<QString> memberPin(const QString &text) {
    if (!isSixDigitPin(text.trimmed())) return QStringLiteral("Enter a 6-digit security code");
    return std::nullopt;
}

bool isEmailAddress(const QString &text) {
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[^@\\s]+@[^@\\s]+\\.[^@\\s]+")));
    return pattern.match(text).hasMatch();
}

bool isSixDigitPin(const QString &text) {
    // Anchored: "$" alone would let a trailing line break through.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{6}")));
    return pattern.match(text).hasMatch();
}

} // namespace corvela::authRules
