// Sudmarin on Linux: the host's start-up with a Qt window; the application library is
// loaded from the data folder beside the executable.

#include "host_main.h"
#include "qt/qt_host_platform.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication::setApplicationName(QStringLiteral("Corvela"));
    QApplication::setOrganizationName(QStringLiteral("Corvela"));
    QApplication application(argc, argv);
    corvela::QtHostPlatform platform(QCoreApplication::applicationDirPath());
    return corvela::hostMain(platform);
}
