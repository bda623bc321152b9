/*
 * Checks typed phone numbers and names, and words the hint that states the name limit.
 */
#include "core/formatters/typed_input.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace corvela {

bool isPhoneNumber(const QString &trimmed) {
    // ASCII digits only: without Unicode properties "\d" and "\s" stay ASCII.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("\\+?[0-9\\s-]{7,20}")));
    return pattern.match(trimmed).hasMatch();
}

bool nameTooLong(const QString &trimmed) {
    // A visible character takes at least one UTF-16 unit, so 80 units or fewer cannot exceed the
    // limit and skip the slower walk. Fifty two-unit emoji make 100 units but count as 50 and
    // pass.
    if (trimmed.size() <= kMaxNameLength) return false;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    int count = 0;
    while (graphemes.toNextBoundary() != -1)
        if (++count > kMaxNameLength) return true;
    return false;
}

QString nameTooLongHint() { return QStringLiteral("Keep the name to %1 characters or fewer").arg(kMaxNameLength); }

QString nameTooLongSentence() { return nameTooLongHint() + QLatin1Char('.'); }

} // namespace corvela
