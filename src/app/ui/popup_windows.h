#pragma once

class QWidget;

namespace corvela {

// Windows that float over the interface (menus, suggestion lists, dialogs) are painted
// as rounded panels. Their corners must show what lies behind them: translucent where
// a compositor blends windows, and cut away by a mask where none does (a bare X
// server paints a translucent window's clear corners black).
void keepRoundedMask(QWidget *window, int radius);

// Every menu of the application, the standard ones of text boxes included, gets a
// translucent background and a rounded mask before its window is made. Idempotent.
void finishPopupMenus();

} // namespace corvela
