#include "phone_widgets/my_app.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace corvela {

const QString MyApp::kKey = QStringLiteral("phone");

MyApp::MyApp(QWidget *parent) : QWidget(parent) {
    setObjectName(kKey);
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    auto *label = new QLabel(QStringLiteral("Corvela"), this);
    label->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
}

} // namespace corvela
