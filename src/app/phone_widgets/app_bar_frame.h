#pragma once

#include <QString>

class QHBoxLayout;
class QWidget;

namespace corvela {

class ElidedLabel;

// 124 px plus twice what the text scale adds to a 30-point text.
int appBarHeight(double textScale);

// The large one-line title of both app bars.
ElidedLabel *appBarTitle(QWidget *bar, const QString &text);
// Makes bar an app bar: its role, the height rule (followed as the text scale
// changes), the top row over the title.
void frameAppBar(QWidget *bar, QHBoxLayout *row, QWidget *title);

} // namespace corvela
