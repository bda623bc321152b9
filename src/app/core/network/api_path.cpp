/*
 * Lets an identifier into a path only after refusing three values; the rest is percent-encoded, so
 * "a/b" becomes "a%2Fb".
 */
#include "core/network/api_path.h"

#include "core/network/api_error.h"

#include <QUrl>

namespace corvela {

QString pathId(const QString &id) {
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        throw ApiError(400, QStringLiteral("This record's identifier cannot be sent to the server."));
    return QString::fromLatin1(QUrl::toPercentEncoding(id, QByteArrayLiteral("!~*'()")));
}

} // namespace corvela
