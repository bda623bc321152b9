#pragma once

#include <QSslConfiguration>
#include <QString>

namespace corvela {

// The one trust setting of every connection to the shop's server: the system's CAs plus,
// in test and demo builds, one extra CA certificate (PEM); the peer is always verified.
QSslConfiguration trustedTlsConfiguration(const QString &extraCaCertPath);

} // namespace corvela
