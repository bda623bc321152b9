/*
 * Builds a form for one branch, filled from the branch being edited or with defaults, and suspends
 * until the user is done. On submit the raw field texts go through checkBranchInput, and
 * finishForm receives the verdict together with a shared result. The coroutine reads that result
 * only after runForm reports acceptance.
 */
#include "desktop/pages/branches/branch_dialog.h"

#include "core/clock.h"
#include "desktop/controls/content_dialog.h"
#include "desktop/controls/field.h"
#include "desktop/pages/branches/branch_rules.h"
#include "desktop/pages/form_dialog.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

namespace corvela::desk {

QCoro::Task<std::optional<Branch>> showBranchDialog(QWidget *context, std::optional<Branch> branch) {
    const QString title = branch ? QStringLiteral("Edit ") + branch->name : QStringLiteral("Add branch");
    auto *dialog = new ContentDialog(context, title);
    dialog->setObjectName(QStringLiteral("branchDialog"));
    dialog->setMaximumWidth(520);
    dialog->setFixedWidth(520);

    QLineEdit *name = formTextBox(QStringLiteral("branchName"), branch ? branch->name : QString());
    QLineEdit *address = formTextBox(QStringLiteral("branchAddress"), branch ? branch->address : QString());
    QLineEdit *phone = formTextBox(QStringLiteral("branchPhone"), branch ? branch->phone : QString());
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    QLineEdit *manager = formTextBox(QStringLiteral("branchManager"), branch ? branch->manager : QString());
    QLineEdit *hours = formTextBox(QStringLiteral("branchHours"), branch ? branch->operatingHours : kDefaultOpeningHours);
    QVBoxLayout *content = dialog->contentLayout();
    content->addWidget(new Field(QStringLiteral("Branch name"), name));
    content->addWidget(new Field(QStringLiteral("Address"), address));
    auto *pair = new QHBoxLayout;
    pair->setSpacing(12);
    pair->addWidget(new Field(QStringLiteral("Phone"), phone), 1);
    pair->addWidget(new Field(QStringLiteral("Manager"), manager), 1);
    content->addLayout(pair);
    content->addWidget(new Field(QStringLiteral("Opening hours"), hours));

    // Shared ownership keeps the result alive for both the submit callback and the suspended
    // coroutine, whichever of them ends last.
    auto result = std::make_shared<std::optional<Branch>>();
    // Captures by value, so `branch` is the copy from when the dialog opened: a save starts from
    // the fields it had then.
    auto submit = [=] {
        const BranchInput input{name->text(), address->text(), phone->text(), manager->text(), hours->text()};
        // The date is read at submit, in local time, so a form left open past midnight gives a new
        // branch the later day.
        auto checked = checkBranchInput(input, branch, Clock::now().toLocalTime().date());
        finishForm(dialog, std::move(checked), *result);
    };
    addFormButtons(dialog, branch ? QStringLiteral("Save") : QStringLiteral("Add branch"), submit);
    auto run = runForm(dialog, name);
    const bool accepted = co_await run;
    if (!accepted) co_return std::nullopt;
    co_return *result;
}

} // namespace corvela::desk
