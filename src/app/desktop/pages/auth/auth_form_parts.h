#pragma once

#include <QString>


class QLabel;
class QPushButton;
class QWidget;

namespace corvela::desk {

// Pieces that both forms of the sign-in page share.
QLabel *authHeading(const QString &text, QWidget *parent);
QLabel *authLead(const QString &text, QWidget *parent);
// A borderless button in the accent colour, as a hyperlink reads.
QPushButton *authLinkButton(const QString &text, QWidget *parent);
class InfoBar;

// The form's error bar ("title" and the error text) in a box that keeps the gap below
// it; hidden until an error is shown.
QWidget *authErrorBox(const QString &title, QWidget *parent, InfoBar **bar);
// Shows the message in the bar, or hides the box for an empty one.
void showAuthError(QWidget *box, InfoBar *bar, const QString &message);

} // namespace corvela::desk
