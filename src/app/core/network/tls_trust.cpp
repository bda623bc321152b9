#include "core/network/tls_trust.h"

#include <QList>
#include <QLoggingCategory>
#include <QSslCertificate>
#include <QSslSocket>

namespace corvela {

Q_LOGGING_CATEGORY(lcTls, "corvela.tls")

QSslConfiguration trustedTlsConfiguration(const QString &extraCaCertPath) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!extraCaCertPath.isEmpty()) {
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(extraCaCertPath, QSsl::Pem);
        if (certificates.isEmpty()) qCWarning(lcTls) << "no CA certificate could be read from" << extraCaCertPath;
        ssl.addCaCertificates(certificates);
    }
    return ssl;
}

} // namespace corvela
