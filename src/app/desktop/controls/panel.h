#pragma once

#include "desktop/controls/card.h"

namespace corvela::desk {

// A card with a strong title row (and an optional trailing control) above its child.
class Panel : public Card {
    Q_OBJECT
public:
    Panel(const QString &title, QWidget *child, QWidget *trailing = nullptr, QWidget *parent = nullptr,
          int padding = 20);
};

} // namespace corvela::desk
