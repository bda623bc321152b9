#include "desktop/desktop_app.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace corvela {

const QString DesktopApp::kKey = QStringLiteral("desktop");
const QString DesktopApp::kTitle = QStringLiteral("Corvela");

DesktopApp::DesktopApp(QWidget *parent) : QWidget(parent) {
    setObjectName(kKey);
    setWindowTitle(kTitle);
    setLocale(QLocale(QLocale::English));
    auto *label = new QLabel(kTitle, this);
    label->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
}

} // namespace corvela
