/*
 * Holds the selected tab index and lets widgets below its owner find it by walking up the parents.
 */
#include "features/home/views/navigation_cubit.h"

#include <QVariant>
#include <QWidget>

namespace corvela {

void NavigationCubit::setIndex(int index) {
    if (index == index_) return;
    index_ = index;
    emit indexChanged(index_);
}

NavigationCubit *NavigationCubit::of(const QWidget *place) {
    // Starts at place itself; at each level a cubit nested deeper than a direct child is passed
    // over.
    for (const QWidget *w = place; w; w = w->parentWidget())
        if (auto *cubit = w->findChild<NavigationCubit *>(QString(), Qt::FindDirectChildrenOnly)) return cubit;
    return nullptr;
}

} // namespace corvela
