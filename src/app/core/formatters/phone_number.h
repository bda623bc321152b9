#pragma once

#include <QString>
#include <QStringView>
#include <QUtf8StringView>

namespace corvela {

// One Ghanaian number in any of its usual forms is one number: "020 111 2233",
// "0201112233", "+233 20 111 2233", "233201112233" and "201112233" alike. Blanks and
// hyphens between the digits do not count. The customer lists and the check for a known
// customer go by this rule, as the shop's server does at sign-in and for the customer an
// order names; what is stored stays as typed.

// Whether two phones are one number by that rule: the same nine national digits, or
// for a number in no such form the same text without its blanks and hyphens. A phone of
// blanks alone is nobody's.
bool samePhone(QStringView a, QStringView b);
// The same of two UTF-8 texts, without a copy of either.
bool samePhone(QUtf8StringView a, QUtf8StringView b);

// A trimmed search text that reads as a phone number rather than a name: a "+" or a
// digit, then only digits, blanks and hyphens.
bool looksLikePhone(const QString &text);

// A typed search text as it finds phones: the same number in another form, or a run of
// a number's digits ("111 22" finds "020 111 2233"). Made once per search, so that each
// phone it is tried on costs no more than a pass over its characters.
class PhoneSearch {
public:
    explicit PhoneSearch(const QString &typed);
    // False for every phone when the text does not read as a phone number.
    bool matches(QStringView phone) const;

private:
    QString digits_;
};

} // namespace corvela
