#pragma once

#include <QSslConfiguration>
#include <QString>

namespace corvela {

bool isLoopbackHost(const QString &host);

// The one trust setting of every connection to the shop's server: the system's CAs, the
// peer always verified. The extra certificate of test and demo builds (PEM) vouches for
// this machine only, so it is added only for a loopback host: a stray one can never
// stand in for the shop's real server.
QSslConfiguration trustedTlsConfiguration(const QString &extraCaCertPath, const QString &host);

} // namespace corvela
