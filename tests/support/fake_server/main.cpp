// The fake shop server as a program, for demos: prints its port, then serves until killed.
// With --state it keeps its shops in that file between runs.

#include "fake_shop_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port (0 picks a free one)."),
                                  QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption cert(QStringLiteral("cert"), QStringLiteral("Certificate (PEM)."), QStringLiteral("file"),
                                  corvela::test::FakeShopServer::defaultCertificatePath());
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("Private key (PEM)."), QStringLiteral("file"),
                                 corvela::test::FakeShopServer::defaultKeyPath());
    const QCommandLineOption state(QStringLiteral("state"),
                                   QStringLiteral("Keeps the shops in this file between runs (JSON)."),
                                   QStringLiteral("file"));
    parser.addOptions({port, cert, key, state});
    parser.process(app);

    corvela::test::FakeShopServer server;
    // Someone trying the application sees a notice arrive when they create an order.
    server.setNoticeOnNewOrder(true);
    if (parser.isSet(state))
        if (const std::optional<QString> problem = server.keepStateIn(parser.value(state)))
            std::fprintf(stderr, "%s\n", qPrintable(*problem));
    const quint16 bound = server.start(quint16(parser.value(port).toUInt()), parser.value(cert), parser.value(key));
    if (bound == 0) {
        std::fprintf(stderr, "fake_shop_server: cannot listen\n");
        return 1;
    }
    std::printf("%u\n", unsigned(bound));
    std::fflush(stdout);
    return app.exec();
}
