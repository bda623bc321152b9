#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace corvela {

// A checkable filter pill with an icon: filled with the shop's primary colour, white and
// bold while checked; transparent with a light grey border and grey text otherwise.
QPushButton *makeFilterPill(const QString &text, char16_t icon, QWidget *parent);

} // namespace corvela
