/*
 * Stacks a title row above the child in a vertical layout, on top of whatever Card provides. The
 * constructor does all the work: the layouts hand the trailing control and the child to the panel
 * as their Qt parent.
 */
#include "desktop/controls/panel.h"

#include "desktop/desktop_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvela::desk {

Panel::Panel(const QString &title, QWidget *child, QWidget *trailing, QWidget *parent, int padding)
    : Card(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(12);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("panelTitle"));
    titleLabel->setFont(desktopTextStyles().strongBody.font());
    // The title takes the spare width, which pushes the trailing control to the far end.
    row->addWidget(titleLabel, 1);
    if (trailing) row->addWidget(trailing, 0, Qt::AlignRight | Qt::AlignVCenter);
    layout->addLayout(row);
    if (child) layout->addWidget(child);
    // Maximum caps the height at the size hint, so spare vertical space in the page does not
    // stretch the card.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

} // namespace corvela::desk
