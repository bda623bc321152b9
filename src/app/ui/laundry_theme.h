#pragma once

#include "core/theme/laundry_colors.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <memory>

class QWidget;

namespace corvela {

// Falls back to the bundled DejaVu Sans for what Manrope cannot draw (the cedi sign).
inline const QString kSymbolFontFamily = QStringLiteral("LaundrySymbols");

// The colour roles of the phone theme, before they are spread over QPalette and the
// style sheet (Qt has no slot for several of them).
struct LaundryColorScheme {
    QColor primary, onPrimary;
    QColor secondary, onSecondary;
    QColor tertiary, onTertiary;
    QColor error, onError;
    QColor surface, onSurface;
    QColor background, onBackground;
    QColor outline;
};

// The light theme of the phone interface, built from the shop's colours.
//
// Style-sheet contract for the phone controls. Roles go in the dynamic property
// `laundryRole` (set it before the widget is shown, or re-polish):
//   QPushButton                  filled/raised action button (the default look)
//   QPushButton "outlined"       outlined button
//   QPushButton "fab"            floating action button
//   "appBar"                     top app bar container; its QLabel/QToolButton take its foreground
//   QLabel "appBarTitle"         app bar title; letter spacing is not expressible in a style
//                                sheet, so the control also sets `appBarTitleFont`
//   QLineEdit/QTextEdit/QPlainTextEdit/QComboBox/QSpinBox/QDoubleSpinBox/QDateEdit
//                                text fields; hints come from the palette's placeholder role
//   QLabel "fieldLabel"          the label above a text field
//   QFrame "card"                card
//   QDialog, "dialog"            dialog surface
//   "bottomSheet", "dragHandle"  bottom sheet and its drag handle
//   "divider"                    1 px rule in the outline colour
//   "screen"                     screen background (plain QWidgets need WA_StyledBackground)
// Every widget of the subtree, child windows included, gets the theme's palette when it
// is added; a control that wants other palette roles sets them after it has its parent.
struct LaundryTheme {
    LaundryColors colors;
    LaundryColorScheme scheme;
    QColor scaffoldBackground;
    QPalette palette;
    QFont font;
    QFont appBarTitleFont;
    QString styleSheet;

    // Makes this theme the one in force on root and everything below it, including
    // children added later; MainAppColors::of finds its colours from any of them.
    void applyTo(QWidget *root) const;
};

LaundryTheme laundryTheme(const ShopAppearance &appearance);

// Keeps the last theme, keyed by the appearance object's identity: the same object
// gives the same theme, any other object (even with equal colours) a fresh one. A null
// appearance stands for the default palette. GUI thread only.
std::shared_ptr<const LaundryTheme> cachedLaundryTheme(const std::shared_ptr<const ShopAppearance> &appearance);

} // namespace corvela
