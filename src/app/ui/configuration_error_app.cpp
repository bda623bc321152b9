/*
 * Builds the start-up error screen from two labels, with all its text fixed at construction. The
 * constructor without a title delegates to the other one with kTitle, so both give the same
 * layout.
 */
#include "ui/configuration_error_app.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace corvela {

const QString ConfigurationErrorApp::kTitle = QStringLiteral("App setup required");
const QString ConfigurationErrorApp::kStartupFailedTitle = QStringLiteral("Corvela could not start");

ConfigurationErrorApp::ConfigurationErrorApp(const QString &message, QWidget *parent)
    : ConfigurationErrorApp(kTitle, message, parent) {}

ConfigurationErrorApp::ConfigurationErrorApp(const QString &titleText, const QString &message, QWidget *parent)
    : QWidget(parent), message_(message) {
    setObjectName(QStringLiteral("configurationErrorApp"));
    // A fixed locale keeps the screen independent of the system's language settings.
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));

    auto *title = new QLabel(titleText, this);
    title->setObjectName(QStringLiteral("title"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(24);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);

    auto *body = new QLabel(message, this);
    body->setObjectName(QStringLiteral("message"));
    body->setAlignment(Qt::AlignCenter);
    // Without wrapping, a long message would ask for a window as wide as its longest line.
    body->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    // This stretch and its equal below the message share the spare height, which keeps the pair in
    // the middle.
    layout->addStretch(1);
    layout->addWidget(title);
    layout->addSpacing(12);
    layout->addWidget(body);
    layout->addStretch(1);
}

} // namespace corvela
