#pragma once

class QComboBox;
class QWidget;

namespace corvela {

// Windows that float over the interface (menus, suggestion lists, dialogs) are painted
// as rounded panels. Their corners must show what lies behind them: translucent where
// a compositor blends windows, and cut away by a mask where none does (a bare X
// server paints a translucent window's clear corners black).
void keepRoundedMask(QWidget *window, int radius);

// A drop-down's list window as a rounded panel of this radius. Its style sheet should
// open it as a plain list below the box ("combobox-popup: 0"), which has no scroll strips
// above and below the items, and draw the list with the same radius.
void finishDropDownList(QComboBox *box, int radius);

// Every menu of the application, the standard ones of text boxes included, and every
// drop-down's list gets a translucent background and a rounded mask before its window
// is made. Idempotent.
void finishPopupMenus();

} // namespace corvela
