#pragma once

#include <QString>

#include <functional>

class QPushButton;

namespace corvela::desk {

class ContentDialog;

// Pieces shared by the record dialogs of the pages: the input error bar at the top and
// the filled button that checks the input before it closes the dialog.

// Shows the "Check the details" warning with the error; an empty error hides it.
void setFormError(ContentDialog *dialog, const QString &error);

// Adds "Cancel" and the filled submit button. The submit button runs `submit`, which
// closes the dialog itself when the input is good. Enter presses neither button.
QPushButton *addFormButtons(ContentDialog *dialog, const QString &submitText, std::function<void()> submit);

} // namespace corvela::desk
