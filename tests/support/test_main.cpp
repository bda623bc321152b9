// GoogleTest main for every test executable: a private home, a fixed time zone and a
// QApplication on the offscreen platform.

#include "test_env.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char **argv) {
    corvela::test::prepareProcess();
    QApplication::setApplicationName(QStringLiteral("Corvela"));
    QApplication::setOrganizationName(QStringLiteral("Corvela"));
    QApplication app(argc, argv);
    if (!corvela::test::isChildProcess()) corvela::test::resetFolders();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
