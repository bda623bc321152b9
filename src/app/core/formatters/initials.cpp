#include "core/formatters/initials.h"

#include <QRegularExpression>
#include <QStringList>

namespace corvela {

QString personInitials(const QString &name) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList words = name.trimmed().split(space, Qt::SkipEmptyParts);
    if (words.isEmpty()) return QStringLiteral("?");
    // A character outside the basic plane is two code units; keep it whole.
    const auto first = [](const QString &word) { return word.left(word.at(0).isHighSurrogate() ? 2 : 1); };
    QString out = first(words.first());
    if (words.size() >= 2) out += first(words.last());
    return out.toUpper();
}

} // namespace corvela
