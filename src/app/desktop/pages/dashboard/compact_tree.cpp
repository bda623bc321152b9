/*
 * Turns a QTreeWidget into a flat table with one shared look. It sets the column heads, switches
 * off the tree and selection features, fixes how the header behaves and installs a style sheet
 * built from the desktop colours.
 */
#include "desktop/pages/dashboard/compact_tree.h"

#include "desktop/desktop_colors.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace corvela::desk {

void setUpCompactTree(QTreeWidget *view, const QStringList &heads) {
    view->setColumnCount(int(heads.size()));
    view->setHeaderLabels(heads);
    view->setRootIsDecorated(false);
    // The view then measures one row and uses its height for the rest, so rows must not differ in
    // height.
    view->setUniformRowHeights(true);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With no stretching, no resizing by the user and no sideways scrolling, the caller must
    // choose column widths that fit the view.
    view->header()->setStretchLastSection(false);
    view->header()->setSectionResizeMode(QHeaderView::Fixed);
    view->header()->setHighlightSections(false);
    // The line colour fills both uses of %1, under the rows and under the heads; %2 is the colour
    // of the head text.
    view->setStyleSheet(QStringLiteral("QTreeView { background: transparent; outline: none; }"
                                       "QTreeView::item { padding-left: 8px; padding-right: 8px;"
                                       " border-bottom: 1px solid %1; }"
                                       "QHeaderView { background: transparent; border: none; }"
                                       "QHeaderView::section { background: transparent; border: none;"
                                       " border-bottom: 1px solid %1; color: %2; font-size: 12px;"
                                       " font-weight: 700; padding: 6px 8px; }"
                                       // Right-aligned heads keep their text clear of the sort arrow.
                                       "QHeaderView::up-arrow, QHeaderView::down-arrow {"
                                       " subcontrol-position: center left; width: 10px; }")
                            .arg(kLine.name(), kTextSecondary.name()));
}

} // namespace corvela::desk
