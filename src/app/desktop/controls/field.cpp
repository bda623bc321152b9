/*
 * Stacks a caption, the caller's input and an optional help line in one column, and keeps the
 * input's pointer for input() to hand back.
 */
#include "desktop/controls/field.h"

#include "desktop/desktop_theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvela::desk {

Field::Field(const QString &label, QWidget *input, const QString &help, QWidget *parent)
    : QWidget(parent), input_(input) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *caption = new QLabel(label, this);
    caption->setFont(desktopFont(14, 600));
    // With a buddy, an & shortcut in the label moves the focus to the input.
    caption->setBuddy(input);
    layout->addWidget(caption);
    // Adding the input to the layout makes this field its parent, so it is deleted with the field.
    layout->addWidget(input);
    if (!help.isEmpty()) {
        auto *helpLabel = new QLabel(help, this);
        helpLabel->setObjectName(QStringLiteral("help"));
        helpLabel->setProperty("role", QStringLiteral("caption"));
        helpLabel->setWordWrap(true);
        layout->addWidget(helpLabel);
    }
    // A form never squeezes a field below its height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

} // namespace corvela::desk
