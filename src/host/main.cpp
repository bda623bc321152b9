// Sudmarin: the host. Creates the main window and starts the application in it.

#include "app_export.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv) {
    QApplication::setApplicationName(QStringLiteral("Corvela"));
    QApplication::setOrganizationName(QStringLiteral("Corvela"));
    QApplication application(argc, argv);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Corvela"));
    window.setMinimumSize(1000, 640);
    window.setGeometry(10, 10, 1280, 800);
    corvela_app_entry(&window, argc > 0 ? argc - 1 : 0, argc > 0 ? argv + 1 : argv);
    window.show();
    return QApplication::exec();
}
