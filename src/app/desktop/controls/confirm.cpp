/*
 * Builds a dialog with a cancel and an accept button, runs it and turns its result into a bool.
 */
#include "desktop/controls/confirm.h"

#include "desktop/controls/content_dialog.h"

#include <QPushButton>

namespace corvela::desk {

QCoro::Task<bool> confirm(QWidget *context, QString title, QString message, QString confirmLabel, bool destructive) {
    auto *dialog = new ContentDialog(context, title, message);
    dialog->setMaximumWidth(368);
    dialog->setFixedWidth(368);
    dialog->addButton(QStringLiteral("Cancel"), QDialog::Rejected)->setObjectName(QStringLiteral("confirmCancel"));
    QPushButton *yes = dialog->addButton(confirmLabel, QDialog::Accepted, true);
    yes->setObjectName(QStringLiteral("confirmAccept"));
    yes->setProperty("destructive", destructive);
    auto task = dialog->run();
    const int result = co_await task;
    // Cancel, Esc and a dialog destroyed while open all give Rejected, hence false.
    co_return result == QDialog::Accepted;
}

} // namespace corvela::desk
