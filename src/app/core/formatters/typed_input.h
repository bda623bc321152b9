#pragma once

#include <QString>

namespace corvela {

// Rules shared by every form where a person, shop or branch is named or a phone
// number is typed, so that one screen does not accept what another refuses.

// A trimmed, non-empty phone number: an optional "+", then 7 to 20 digits, blanks and
// hyphens.
bool isPhoneNumber(const QString &trimmed);

// Longer names break one-line layouts and receipts; lists and headings still elide
// names stored before the limit.
inline constexpr int kMaxNameLength = 80;
// Counted in characters as a person sees them, so an emoji counts once.
bool nameTooLong(const QString &trimmed);
// "Keep the name to 80 characters or fewer." for the desktop's sentences; the phone's
// field messages go without the full stop.
QString nameTooLongSentence();
QString nameTooLongHint();

} // namespace corvela
