#pragma once

#include <QString>

class QPushButton;
class QVBoxLayout;
class QWidget;

namespace corvela::desk {

class FlowLayout;

// Pieces the settings areas share.

// The area's explaining text, then 12 px, then a wrapping row of controls (12 px apart,
// lines 8 px apart) added to `layout`; the row's layout is returned.
FlowLayout *addIntroAndRow(QVBoxLayout *layout, const QString &intro, QWidget *area);

// The area's filled action button at the right, under its fields.
QPushButton *addActionButton(QVBoxLayout *layout, const QString &text, const QString &objectName, QWidget *area);

} // namespace corvela::desk
