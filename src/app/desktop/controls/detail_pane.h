#pragma once

#include "desktop/controls/card.h"

#include <QList>

#include <functional>

class QAbstractButton;
class QPushButton;
class QVBoxLayout;

namespace corvela::desk {

// A 400 px card at the right of a page: header with title, subtitle and a close button,
// the actions (wrapping), a divider and the children in a scrolling column. It binds no
// key; the page binds Esc to the same action as onClose.
class DetailPane : public Card {
    Q_OBJECT
public:
    DetailPane(const QString &title, const QString &subtitle, std::function<void()> onClose,
               const QList<QAbstractButton *> &actions, const QList<QWidget *> &children, QWidget *parent = nullptr,
               int width = 400);

    static const QString kCloseTooltip; // "Close (Esc)"
};

// One of the pane's action buttons: text with a glyph, named for tests.
QPushButton *paneButton(const QString &text, char16_t icon, const QString &name);

} // namespace corvela::desk
