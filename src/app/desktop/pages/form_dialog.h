#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

class QLineEdit;
class QPushButton;
class QWidget;

namespace corvela::desk {

class ContentDialog;

// Pieces shared by the record dialogs of the pages: the input error bar at the top and
// the filled button that checks the input before it closes the dialog.

// Shows the "Check the details" warning with the error; an empty error hides it.
void setFormError(ContentDialog *dialog, const QString &error);

// Adds "Cancel" and the filled submit button. The submit button runs `submit`, which
// closes the dialog itself when the input is good. Enter presses neither button.
QPushButton *addFormButtons(ContentDialog *dialog, const QString &submitText, std::function<void()> submit);

// Opens the dialog with the keyboard in its first field; true once it closes accepted.
QCoro::Task<bool> runForm(ContentDialog *dialog, QWidget *firstField);

// A text box of a form, found by its object name.
QLineEdit *formTextBox(const QString &name, const QString &text);

// Closes the dialog as accepted.
void acceptForm(ContentDialog *dialog);

// The end of a submit: shows the check's error, or keeps its value and closes.
template <typename T>
void finishForm(ContentDialog *dialog, std::variant<QString, T> checked, std::optional<T> &out) {
    if (const QString *error = std::get_if<QString>(&checked)) {
        setFormError(dialog, *error);
        return;
    }
    out = std::move(std::get<T>(checked));
    acceptForm(dialog);
}

} // namespace corvela::desk
