/*
 * Rewrites one certificate file several times and asks after each change whether a new TLS
 * configuration includes its certificate. The order of the writes is the test: empty, valid, then
 * without a certificate, so each answer must differ from the one remembered before.
 */
#include "core/network/tls_trust.h"
#include "fake_shop_server.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSslCertificate>
#include <QTemporaryDir>

using namespace corvela;

namespace {

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Builds a new configuration on each call, so any memory between calls lies in
// trustedTlsConfiguration.
bool trusts(const QString &path, const QString &host, const QSslCertificate &certificate) {
    return trustedTlsConfiguration(path, host).caCertificates().contains(certificate);
}

// The certificate is kept between clients, but never past a change of its file: a
// file that could not be read is tried again, and one that changed is read again.
TEST(TlsTrustTest, TheExtraCertificateFollowsItsFile) {
    QFile source(test::FakeShopServer::defaultCertificatePath());
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray pem = source.readAll();
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(pem, QSsl::Pem);
    ASSERT_FALSE(certificates.isEmpty());
    const QSslCertificate &certificate = certificates.first();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("extra.pem"));
    const QString loopback = QStringLiteral("127.0.0.1");
    writeFile(path, QByteArray());
    EXPECT_FALSE(trusts(path, loopback, certificate));
    writeFile(path, pem);
    EXPECT_TRUE(trusts(path, loopback, certificate)) << "a file that could not be read is read again";
    // Same file, unchanged: the repeated request must give the same answer.
    EXPECT_TRUE(trusts(path, loopback, certificate));
    EXPECT_FALSE(trusts(path, QStringLiteral("shop.example.com"), certificate)) << "only for this machine";
    // A lone newline is readable but holds no certificate, so the earlier one must be dropped.
    writeFile(path, QByteArray("\n"));
    EXPECT_FALSE(trusts(path, loopback, certificate)) << "a changed file is read again";
    // Peer verification stays on even when the extra file yields nothing.
    EXPECT_EQ(trustedTlsConfiguration(path, loopback).peerVerifyMode(), QSslSocket::VerifyPeer);
}

} // namespace
