#include "core/formatters/phone_number.h"

#include <QRegularExpression>
#include <QVarLengthArray>

namespace corvela {

namespace {

// Long enough for any number a form accepts; a longer text spills to the heap.
using Chars = QVarLengthArray<char16_t, 32>;

// ASCII only, so that a UTF-8 text gives the same key as its UTF-16 copy.
bool isSeparator(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r') || c == u'-'; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool allDigits(QStringView text) {
    for (QChar c : text)
        if (!isDigit(c.unicode())) return false;
    return true;
}

// The nine national digits of a number in a usual form, written without separators;
// a null view otherwise.
QStringView nationalDigits(QStringView compact) {
    QStringView rest = compact;
    if (rest.size() == 13 && rest.startsWith(u"+233")) rest = rest.sliced(4);
    else if (rest.size() == 12 && rest.startsWith(u"233")) rest = rest.sliced(3);
    else if (rest.size() == 10 && rest.startsWith(u'0')) rest = rest.sliced(1);
    return rest.size() == 9 && allDigits(rest) ? rest : QStringView();
}

// A UTF-8 text is taken byte by byte: its keys compare with those of other UTF-8 texts.
char16_t unitOf(QChar c) { return c.unicode(); }
char16_t unitOf(char c) { return uchar(c); }

// The key of `phone`, as a view into `buffer`.
template <typename View> QStringView keyOf(View phone, Chars &buffer) {
    buffer.clear();
    for (auto c : phone) {
        const char16_t unit = unitOf(c);
        if (!isSeparator(unit)) buffer.append(unit);
    }
    const QStringView compact(buffer.constData(), buffer.size());
    const QStringView national = nationalDigits(compact);
    return national.isNull() ? compact : national;
}

template <typename View> bool sameNumber(View a, View b) {
    Chars first, second;
    const QStringView left = keyOf(a, first);
    return !left.isEmpty() && left == keyOf(b, second);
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
    Chars buffer;
    const QStringView national = nationalDigits(keyOf(phone, buffer));
    if (national.isNull()) {
        Chars digits;
        for (QChar c : phone)
            if (isDigit(c.unicode())) digits.append(c.unicode());
        return QStringView(digits.constData(), digits.size()).contains(digits_);
    }
    // Found in the number as written at home or abroad: "020 1" and "+233 20 1" alike.
    Chars written{u'2', u'3', u'3'};
    written.append(national.utf16(), national.size());
    if (QStringView(written.constData(), written.size()).contains(digits_)) return true;
    written.remove(0, 2);
    written[0] = u'0';
    return QStringView(written.constData(), written.size()).contains(digits_);
}

} // namespace corvela
