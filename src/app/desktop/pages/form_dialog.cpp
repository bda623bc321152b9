/*
 * Holds the steps that form dialogs share. A caller adds the buttons, then awaits runForm(); the
 * submit callback checks the input and either shows an error, which leaves the dialog open, or
 * calls acceptForm(), which ends the wait with true.
 */
#include "desktop/pages/form_dialog.h"

#include "desktop/controls/content_dialog.h"

#include <QCoreApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace corvela::desk {

void setFormError(ContentDialog *dialog, const QString &error) {
    dialog->showWarning(error, QStringLiteral("Check the details"));
    // The bar's wrapped text needs room the open dialog does not take by itself.
    if (!dialog->isVisible()) return;
    // One pass for the bar's own layout, one for the dialog's.
    for (int pass = 0; pass < 2; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The centre is taken before resizing so that the dialog grows both ways: from 400 to 460
    // high, its top moves up by about 30.
    const QPoint centre = dialog->geometry().center();
    // heightForWidth() is -1 when the layout's height does not depend on its width; the minimum
    // height then decides.
    const int height = std::max(dialog->heightForWidth(dialog->width()), dialog->minimumSizeHint().height());
    dialog->resize(dialog->width(), height);
    dialog->move(centre.x() - dialog->width() / 2, centre.y() - dialog->height() / 2);
}

QLineEdit *formTextBox(const QString &name, const QString &text) {
    auto *box = new QLineEdit(text);
    box->setObjectName(name);
    return box;
}

QCoro::Task<bool> runForm(ContentDialog *dialog, QWidget *firstField) {
    // The timer fires once the event loop runs again, after run() has been started below. The
    // field is the context, so the call is dropped if it is destroyed first.
    QTimer::singleShot(0, firstField, [firstField] { firstField->setFocus(Qt::OtherFocusReason); });
    auto run = dialog->run();
    const int outcome = co_await run;
    // Any other way of closing, such as Cancel, gives false.
    co_return outcome == QDialog::Accepted;
}

void acceptForm(ContentDialog *dialog) { dialog->done(QDialog::Accepted); }

QPushButton *addFormButtons(ContentDialog *dialog, const QString &submitText, std::function<void()> submit) {
    QPushButton *cancel = dialog->addButton(QStringLiteral("Cancel"), QDialog::Rejected);
    cancel->setObjectName(QStringLiteral("formCancel"));
    cancel->setAutoDefault(false);
    QPushButton *ok = dialog->addButton(submitText, QDialog::Accepted, true);
    ok->setObjectName(QStringLiteral("formSubmit"));
    // The button checks the input first instead of closing at once.
    ok->disconnect(dialog);
    // Must come after the disconnect, which would remove this connection too, since the dialog is
    // its context.
    QObject::connect(ok, &QPushButton::clicked, dialog, [submit = std::move(submit)] { submit(); });
    // Both flags are cleared because a dialog presses a default or auto-default button on Enter.
    ok->setDefault(false);
    ok->setAutoDefault(false);
    return ok;
}

} // namespace corvela::desk
