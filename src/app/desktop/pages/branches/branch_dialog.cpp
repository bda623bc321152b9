#include "desktop/pages/branches/branch_dialog.h"

#include "core/clock.h"
#include "desktop/controls/content_dialog.h"
#include "desktop/controls/field.h"
#include "desktop/pages/branches/branch_rules.h"
#include "desktop/pages/form_dialog.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace corvela::desk {

namespace {

QLineEdit *textBox(const QString &name, const QString &text) {
    auto *box = new QLineEdit(text);
    box->setObjectName(name);
    return box;
}

} // namespace

QCoro::Task<std::optional<Branch>> showBranchDialog(QWidget *context, std::optional<Branch> branch) {
    const QString title = branch ? QStringLiteral("Edit ") + branch->name : QStringLiteral("Add branch");
    auto *dialog = new ContentDialog(context, title);
    dialog->setObjectName(QStringLiteral("branchDialog"));
    dialog->setMaximumWidth(520);
    dialog->setFixedWidth(520);

    QLineEdit *name = textBox(QStringLiteral("branchName"), branch ? branch->name : QString());
    QLineEdit *address = textBox(QStringLiteral("branchAddress"), branch ? branch->address : QString());
    QLineEdit *phone = textBox(QStringLiteral("branchPhone"), branch ? branch->phone : QString());
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    QLineEdit *manager = textBox(QStringLiteral("branchManager"), branch ? branch->manager : QString());
    QLineEdit *hours = textBox(QStringLiteral("branchHours"), branch ? branch->operatingHours : kDefaultOpeningHours);
    QVBoxLayout *content = dialog->contentLayout();
    content->addWidget(new Field(QStringLiteral("Branch name"), name));
    content->addWidget(new Field(QStringLiteral("Address"), address));
    auto *pair = new QHBoxLayout;
    pair->setSpacing(12);
    pair->addWidget(new Field(QStringLiteral("Phone"), phone), 1);
    pair->addWidget(new Field(QStringLiteral("Manager"), manager), 1);
    content->addLayout(pair);
    content->addWidget(new Field(QStringLiteral("Opening hours"), hours));

    auto result = std::make_shared<std::optional<Branch>>();
    auto submit = [=] {
        const BranchInput input{name->text(), address->text(), phone->text(), manager->text(), hours->text()};
        auto checked = checkBranchInput(input, branch, Clock::now().toLocalTime().date());
        if (const QString *error = std::get_if<QString>(&checked)) {
            setFormError(dialog, *error);
            return;
        }
        *result = std::get<Branch>(checked);
        dialog->done(QDialog::Accepted);
    };
    addFormButtons(dialog, branch ? QStringLiteral("Save") : QStringLiteral("Add branch"), submit);
    QTimer::singleShot(0, name, [name] { name->setFocus(Qt::OtherFocusReason); });

    auto run = dialog->run();
    const int outcome = co_await run;
    if (outcome != QDialog::Accepted) co_return std::nullopt;
    co_return *result;
}

} // namespace corvela::desk
