#include "desktop/pages/form_dialog.h"

#include "desktop/controls/content_dialog.h"
#include "desktop/controls/info_bar.h"

#include <QPushButton>

namespace corvela::desk {

void setFormError(ContentDialog *dialog, const QString &error) {
    dialog->showWarning(error);
    if (!error.isEmpty()) dialog->warningBar()->set(InfoBarSeverity::Warning, QStringLiteral("Check the details"), error);
}

QPushButton *addFormButtons(ContentDialog *dialog, const QString &submitText, std::function<void()> submit) {
    QPushButton *cancel = dialog->addButton(QStringLiteral("Cancel"), QDialog::Rejected);
    cancel->setObjectName(QStringLiteral("formCancel"));
    cancel->setAutoDefault(false);
    QPushButton *ok = dialog->addButton(submitText, QDialog::Accepted, true);
    ok->setObjectName(QStringLiteral("formSubmit"));
    // The button checks the input first instead of closing at once.
    ok->disconnect(dialog);
    QObject::connect(ok, &QPushButton::clicked, dialog, [submit = std::move(submit)] { submit(); });
    ok->setDefault(false);
    ok->setAutoDefault(false);
    return ok;
}

} // namespace corvela::desk
