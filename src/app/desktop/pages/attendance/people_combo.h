#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

class QComboBox;

namespace corvela::desk {

// Gives a person chooser these (identifier, name) items and selects `current` (no
// item without it), without signals. Unchanged items are left alone, so an open
// drop-down survives a rebuild.
void syncPeopleCombo(QComboBox *box, const QList<std::pair<QString, QString>> &items, int current);

} // namespace corvela::desk
