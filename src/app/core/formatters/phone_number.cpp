#include "core/formatters/phone_number.h"

#include <QRegularExpression>

#include <algorithm>

namespace corvela {

namespace {

// More digits than any number has; a longer run is no number.
constexpr qsizetype kMaxDigits = 32;

// ASCII only, so that a UTF-8 text reads as its UTF-16 copy.
bool isSeparator(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r') || c == u'-'; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A UTF-8 text is taken byte by byte: anything beyond ASCII is neither digit nor separator.
char16_t unitOf(QChar c) { return c.unicode(); }
char16_t unitOf(char c) { return uchar(c); }

// One pass over a phone, with no copy made on the heap.
struct Reading {
    char16_t digits[kMaxDigits];
    qsizetype count = 0;
    bool plus = false;  // a "+" before everything else
    bool other = false; // anything but digits, separators and that "+"

    // Its digits, whatever else it holds.
    QStringView allDigits() const { return QStringView(digits, count); }
    // The nine national digits of a number in a usual form; a null view otherwise.
    QStringView national() const {
        if (other) return {};
        const QStringView d(digits, count);
        if (count == 12 && d.startsWith(u"233")) return d.sliced(3);
        if (plus) return {};
        if (count == 10 && d[0] == u'0') return d.sliced(1);
        return count == 9 ? d : QStringView();
    }
};

template <typename View> Reading read(View phone) {
    Reading r;
    bool started = false;
    for (auto c : phone) {
        const char16_t unit = unitOf(c);
        if (isSeparator(unit)) continue;
        if (isDigit(unit) && r.count < kMaxDigits) r.digits[r.count++] = unit;
        else if (unit == u'+' && !started) r.plus = true;
        else r.other = true;
        started = true;
    }
    return r;
}

// The two texts without their separators are alike, and not empty.
template <typename View> bool sameCompact(View a, View b) {
    auto i = a.begin(), j = b.begin();
    bool any = false;
    for (;;) {
        while (i != a.end() && isSeparator(unitOf(*i))) ++i;
        while (j != b.end() && isSeparator(unitOf(*j))) ++j;
        if (i == a.end() || j == b.end()) return any && i == a.end() && j == b.end();
        if (unitOf(*i) != unitOf(*j)) return false;
        any = true;
        ++i, ++j;
    }
}

template <typename View> bool sameNumber(View a, View b) {
    const Reading first = read(a), second = read(b);
    const QStringView national = first.national(), other = second.national();
    if (!national.isNull() || !other.isNull()) return national == other;
    return sameCompact(a, b);
}

} // namespace

bool samePhone(QStringView a, QStringView b) { return sameNumber(a, b); }
bool samePhone(QUtf8StringView a, QUtf8StringView b) { return sameNumber(a, b); }

bool looksLikePhone(const QString &text) {
    static const QRegularExpression phone(QStringLiteral("^[+\\d][\\d\\s-]*$"));
    return phone.match(text).hasMatch();
}

PhoneSearch::PhoneSearch(const QString &typed) {
    const QString trimmed = typed.trimmed();
    if (!looksLikePhone(trimmed)) return;
    for (QChar c : trimmed)
        if (isDigit(c.unicode())) digits_.append(c);
}

bool PhoneSearch::matches(QStringView phone) const {
    if (digits_.isEmpty()) return false;
    const Reading r = read(phone);
    const QStringView national = r.national();
    if (national.isNull()) return r.allDigits().contains(digits_);
    // Found in the number as written at home or abroad: "020 1" and "+233 20 1" alike.
    char16_t written[12] = {u'2', u'3', u'3'};
    std::copy(national.utf16(), national.utf16() + national.size(), written + 3);
    if (QStringView(written, 12).contains(digits_)) return true;
    written[2] = u'0';
    return QStringView(written + 2, 10).contains(digits_);
}

} // namespace corvela
