#include "core/network/tls_trust.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QSslCertificate>
#include <QSslSocket>

namespace corvela {

Q_LOGGING_CATEGORY(lcTls, "corvela.tls")

bool isLoopbackHost(const QString &host) {
    return host.compare(QLatin1String("127.0.0.1")) == 0 || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

namespace {

// The extra certificate as last read, kept while its file is unchanged: parsing it for
// every client costs more than the request it serves, and a configuration built afresh
// each time also keeps the network manager from treating the requests as alike.
struct ExtraTrust {
    QDateTime modified;
    qint64 size = -1;
    QSslConfiguration ssl;
};

QSslConfiguration withExtraCertificate(const QString &path) {
    static QMutex lock;
    static QHash<QString, ExtraTrust> cache;
    const QMutexLocker locked(&lock);
    const QFileInfo file(path);
    const QDateTime modified = file.lastModified();
    const qint64 size = file.size();
    const auto known = cache.constFind(path);
    if (known != cache.cend() && known->size == size && known->modified == modified) return known->ssl;
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(path, QSsl::Pem);
    if (certificates.isEmpty()) qCWarning(lcTls) << "no certificate could be read from" << path;
    ssl.addCaCertificates(certificates);
    // A file that could not be read is tried again next time.
    if (!certificates.isEmpty()) cache.insert(path, ExtraTrust{modified, size, ssl});
    return ssl;
}

} // namespace

QSslConfiguration trustedTlsConfiguration(const QString &extraCaCertPath, const QString &host) {
    if (!extraCaCertPath.isEmpty() && isLoopbackHost(host)) return withExtraCertificate(extraCaCertPath);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return ssl;
}

} // namespace corvela
