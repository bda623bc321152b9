#pragma once

#include <QStringList>

class QTreeWidget;

namespace corvela::desk {

// A plain list of rows with column heads in the quiet table style: no selection, no
// frame, no tree lines, heads in small secondary text over a line.
void setUpCompactTree(QTreeWidget *view, const QStringList &heads);

} // namespace corvela::desk
