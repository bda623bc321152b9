#include "core/network/tls_trust.h"

#include <QList>
#include <QLoggingCategory>
#include <QSslCertificate>
#include <QSslSocket>

namespace corvela {

Q_LOGGING_CATEGORY(lcTls, "corvela.tls")

bool isLoopbackHost(const QString &host) {
    return host.compare(QLatin1String("127.0.0.1")) == 0 || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

QSslConfiguration trustedTlsConfiguration(const QString &extraCaCertPath, const QString &host) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!extraCaCertPath.isEmpty() && isLoopbackHost(host)) {
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(extraCaCertPath, QSsl::Pem);
        if (certificates.isEmpty()) qCWarning(lcTls) << "no certificate could be read from" << extraCaCertPath;
        ssl.addCaCertificates(certificates);
    }
    return ssl;
}

} // namespace corvela
