// Stands in for the application library in the host's tests: records what the entry got.
#include <QMainWindow>
#include <QStringList>

extern "C" __attribute__((visibility("default"))) void corvela_app_entry(QMainWindow *window, int argc,
                                                                          const char *const *argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromUtf8(argv[i]);
    window->setProperty("entryArguments", arguments);
    window->setProperty("visibleAtEntry", window->isVisible());
}
