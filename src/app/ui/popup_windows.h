#pragma once

#include <QRect>

class QComboBox;
class QWidget;

namespace corvela {

// Windows that float over the interface (menus, suggestion lists, dialogs) are painted
// as rounded panels. Their corners must show what lies behind them: translucent where
// a compositor blends windows, and cut away by a mask where none does (a bare X
// server paints a translucent window's clear corners black).
void keepRoundedMask(QWidget *window, int radius);

// A drop-down's list window as a rounded panel of this radius, kept inside the box's
// window when it opens. Its style sheet should
// open it as a plain list below the box ("combobox-popup: 0"), which has no scroll strips
// above and below the items, and draw the list with the same radius.
void finishDropDownList(QComboBox *box, int radius);

// Where a popup of this size that opens from `anchor` (both in global coordinates) lies
// within the window `within`: below the anchor when it fits there, else above it, else
// as low as the window lets it; never taller than the window, and within it sideways.
QRect placeInsideWindow(const QRect &popup, const QRect &anchor, const QWidget *within);

// Every menu of the application, the standard ones of text boxes included, and every
// drop-down's list gets a translucent background and a rounded mask before its window
// is made. Idempotent.
void finishPopupMenus();

} // namespace corvela
