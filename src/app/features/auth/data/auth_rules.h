#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace corvela::authRules {

// A field rule: the text as typed in, the message to show under the field out (none
// when the text passes).
using Rule = std::function<std::optional<QString>(const QString &text)>;

// Sign-in.
std::optional<QString> loginPhone(const QString &text);
std::optional<QString> loginPassword(const QString &text);

// The owner's account.
std::optional<QString> fullName(const QString &text);
std::optional<QString> email(const QString &text);
std::optional<QString> newPassword(const QString &text);
// Compares with the password field's text at the time the form is checked.
Rule confirmPassword(std::function<QString()> password);

// The shop.
std::optional<QString> shopName(const QString &text);
std::optional<QString> shopPhone(const QString &text);
std::optional<QString> shopLocation(const QString &text);

// A team member added during sign-up.
std::optional<QString> memberName(const QString &text);
std::optional<QString> memberPhone(const QString &text);
std::optional<QString> memberEmail(const QString &text);
std::optional<QString> memberPin(const QString &text);
// A staff member's sign-in number, once it is known not to be empty.
std::optional<QString> staffPhone(const QString &text);

// Something, one "@", something, a dot, something; no blanks.
bool isEmailAddress(const QString &text);
// Exactly six digits 0 to 9.
bool isSixDigitPin(const QString &text);

} // namespace corvela::authRules
