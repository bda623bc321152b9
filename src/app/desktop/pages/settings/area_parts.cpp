/*
 * Assembles the pieces that several settings areas have in common and adds them to the end of the
 * caller's layout.
 */
#include "desktop/pages/settings/area_parts.h"

#include "desktop/controls/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvela::desk {

FlowLayout *addIntroAndRow(QVBoxLayout *layout, const QString &intro, QWidget *area) {
    auto *text = new QLabel(intro, area);
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addSpacing(12);
    // The flow layout needs a widget of its own. Callers get that widget back through the returned
    // layout's parentWidget() and use it as parent for the controls they add.
    auto *row = new QWidget(area);
    auto *flow = new FlowLayout(row, 12, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row);
    return flow;
}

QPushButton *addActionButton(QVBoxLayout *layout, const QString &text, const QString &objectName, QWidget *area) {
    auto *button = new QPushButton(text, area);
    button->setObjectName(objectName);
    button->setProperty("role", QStringLiteral("filled"));
    auto *actions = new QHBoxLayout;
    // The stretch takes the spare width and so pushes the button to the right edge.
    actions->addStretch(1);
    actions->addWidget(button);
    layout->addLayout(actions);
    return button;
}

} // namespace corvela::desk
