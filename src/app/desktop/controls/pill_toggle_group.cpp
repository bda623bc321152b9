/*
 * Lays out one checkable button per label and leaves the exclusive choice to a QButtonGroup, whose
 * ids are the label indexes. The group holds the current choice, so there is no separate index to
 * keep in step. User clicks come out as currentChanged.
 */
#include "desktop/controls/pill_toggle_group.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

namespace corvela::desk {

PillToggleGroup::PillToggleGroup(const QStringList &labels, int current, QWidget *parent)
    : QWidget(parent), group_(new QButtonGroup(this)) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (int i = 0; i < labels.size(); ++i) {
        auto *b = new QPushButton(labels[i], this);
        b->setProperty("role", QStringLiteral("toggle"));
        b->setCheckable(true);
        // Keeps Enter in a dialog from pressing a toggle that happens to have focus.
        b->setAutoDefault(false);
        b->setChecked(i == current);
        group_->addButton(b, i);
        row->addWidget(b);
    }
    row->addStretch(1);
    // idClicked follows clicks, not setChecked, so setCurrentIndex changes the choice without
    // emitting. Clicking the button already checked emits again.
    connect(group_, &QButtonGroup::idClicked, this, &PillToggleGroup::currentChanged);
}

// Gives -1 when no button is checked, as after a start index outside the labels.
int PillToggleGroup::currentIndex() const { return group_->checkedId(); }

void PillToggleGroup::setCurrentIndex(int index) {
    if (auto *b = group_->button(index)) b->setChecked(true);
}

QPushButton *PillToggleGroup::button(int index) const { return qobject_cast<QPushButton *>(group_->button(index)); }

void PillToggleGroup::setLabels(const QStringList &labels) {
    // Labels beyond the last button are ignored; with fewer labels, the remaining buttons keep
    // their text.
    for (int i = 0; i < labels.size(); ++i)
        if (auto *b = button(i)) b->setText(labels[i]);
}

} // namespace corvela::desk
