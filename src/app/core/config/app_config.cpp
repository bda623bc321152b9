/*
 * Turns the build's settings into strings and checks the server address and the support contact.
 * The address is checked first, so when both are wrong only the server message comes back; an
 * empty result means that both passed.
 */
#include "core/config/app_config.h"

#include "build_config.h"

#include <QRegularExpression>
#include <QUrl>

namespace corvela {

const QString AppConfig::kServerMessage = QStringLiteral(
    "This app needs a secure server address. Please contact support for a correctly configured build.");
const QString AppConfig::kSupportMessage = QStringLiteral(
    "This build needs a verified support contact. Please contact your shop owner.");

QString AppConfig::serverBaseUrl() { return QString::fromUtf8(build::kServerBaseUrl); }
QString AppConfig::supportEmail() { return QString::fromUtf8(build::kSupportEmail); }
QString AppConfig::extraCaCertPath() { return QString::fromUtf8(build::kExtraCaCertPath); }

std::optional<QString> AppConfig::configurationError() {
    return configurationErrorFor(serverBaseUrl(), supportEmail());
}

std::optional<QString> AppConfig::configurationErrorFor(const QString &serverBaseUrl,
                                                        const QString &supportEmail) {
    // Strict mode reports malformed input as invalid, where the default tolerant mode would try to
    // repair it.
    const QUrl url(serverBaseUrl, QUrl::StrictMode);
    if (!url.isValid()) return kServerMessage;
    // A user name or password in front of the host is refused even when the scheme is https.
    if (url.scheme().toLower() != QLatin1String("https") || url.host().isEmpty() ||
        !url.userInfo().isEmpty())
        return kServerMessage;
    // "?" or "#" with nothing after them still count as a query or a fragment.
    if (url.hasQuery() || url.hasFragment()) return kServerMessage;

    // Unicode-aware \s and \z anchoring, so a trailing newline cannot slip through.
    static const QRegularExpression support(
        QRegularExpression::anchoredPattern(QStringLiteral("[^\\s@]+@[^\\s@]+\\.[^\\s@]+")),
        QRegularExpression::UseUnicodePropertiesOption);
    if (!support.match(supportEmail).hasMatch()) return kSupportMessage;
    return std::nullopt;
}

} // namespace corvela
