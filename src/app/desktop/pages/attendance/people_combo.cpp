/*
 * Compares a combo box's items with the wanted ones and refills it only when they differ, then
 * corrects the selection.
 */
#include "desktop/pages/attendance/people_combo.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace corvela::desk {

void syncPeopleCombo(QComboBox *box, const QList<std::pair<QString, QString>> &items, int current) {
    const QSignalBlocker block(box);
    bool same = items.size() == box->count();
    for (int i = 0; same && i < box->count(); ++i)
        same = box->itemData(i).toString() == items[i].first && box->itemText(i) == items[i].second;
    if (!same) {
        box->clear();
        for (const auto &[id, name] : items) box->addItem(name, id);
    }
    // clear() and the first addItem() can move the index themselves, so it is compared after the
    // refill.
    if (box->currentIndex() != current) box->setCurrentIndex(current);
}

} // namespace corvela::desk
