/*
 * Collects a staff member's details for an add or an edit and hands them back to the caller.
 * showStaffDialog() opens a StaffDialog, filled from the given member or with defaults for a new
 * one, and waits for it to close. The accepting button goes through done() to submit(), which runs
 * staffInputError() on the typed values and, once they pass, puts the built member and the PIN
 * into a shared result. The coroutine reads that result only after an accepted close; any other
 * close yields nothing.
 */
#include "desktop/pages/staff/staff_dialog.h"

#include "core/clock.h"
#include "core/data/app_data.h"
#include "core/formatters/typed_input.h"
#include "desktop/controls/content_dialog.h"
#include "desktop/controls/field.h"
#include "desktop/controls/password_box.h"
#include "features/staff/models/shift_rules.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace corvela::desk {

namespace {

// Work location stored when the member's branch id matches none of the known branches.
const QString kMainBranchName = QStringLiteral("Main Branch");

// The dialog stays open on a failed check: done() refuses to close with Accepted.
class StaffDialog : public ContentDialog {
public:
    // The optional member decides the mode: title, PIN label, button text and starting values
    // differ between edit and add. member_ keeps a copy, because buildMember() starts from it on
    // submit.
    StaffDialog(QWidget *context, const std::optional<StaffMember> &member)
        : ContentDialog(context, member ? QStringLiteral("Edit ") + member->name : QStringLiteral("Add staff member")),
          member_(member) {
        setObjectName(QStringLiteral("staffDialog"));
        setMaximumWidth(520);
        setFixedWidth(520);

        name_ = new QLineEdit(this);
        name_->setObjectName(QStringLiteral("staffName"));
        contentLayout()->addWidget(new Field(QStringLiteral("Full name"), name_));

        role_ = new QComboBox(this);
        role_->setObjectName(QStringLiteral("staffRole"));
        // Each entry carries its enum value as an int, so the preselection below and buildMember()
        // match on the value and not on the label.
        for (StaffRole r : {StaffRole::manager, StaffRole::sales, StaffRole::auditing})
            role_->addItem(staffRoleLabel(r), static_cast<int>(r));
        branch_ = new QComboBox(this);
        branch_->setObjectName(QStringLiteral("staffBranch"));
        // Only active branches can be chosen. The branch id travels as item data and is what
        // buildMember() stores.
        for (const Branch &b : appdata::branches())
            if (b.status == BranchStatus::active) branch_->addItem(b.name, b.id);
        auto *workRow = new QHBoxLayout;
        workRow->setSpacing(16);
        workRow->addWidget(new Field(QStringLiteral("Role"), role_), 1);
        workRow->addWidget(new Field(QStringLiteral("Branch"), branch_), 1);
        contentLayout()->addLayout(workRow);

        phone_ = new QLineEdit(this);
        phone_->setObjectName(QStringLiteral("staffPhone"));
        phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        email_ = new QLineEdit(this);
        email_->setObjectName(QStringLiteral("staffEmail"));
        email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        auto *contactRow = new QHBoxLayout;
        contactRow->setSpacing(16);
        contactRow->addWidget(new Field(QStringLiteral("Phone"), phone_, QStringLiteral("Used to sign in.")), 1,
                              Qt::AlignTop);
        contactRow->addWidget(new Field(QStringLiteral("Email (optional)"), email_), 1, Qt::AlignTop);
        contentLayout()->addLayout(contactRow);

        pin_ = new PasswordBox(this);
        pin_->setObjectName(QStringLiteral("staffPin"));
        pin_->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
        // The box starts empty on an edit too, so a stored PIN is not shown; an empty box then
        // means no change.
        contentLayout()->addWidget(
            member ? new Field(QStringLiteral("New PIN (leave empty to keep the current one)"), pin_,
                               QStringLiteral("Changing it signs them out everywhere."))
                   : new Field(QStringLiteral("Sign-in PIN (6 digits)"), pin_,
                               QStringLiteral("Leave empty if they will not use the app.")));

        addButton(QStringLiteral("Cancel"), QDialog::Rejected)->setObjectName(QStringLiteral("staffDialogCancel"));
        addButton(member ? QStringLiteral("Save") : QStringLiteral("Add staff member"), QDialog::Accepted, true)
            ->setObjectName(QStringLiteral("staffDialogSubmit"));

        const StaffRole role = member ? member->role : StaffRole::sales;
        role_->setCurrentIndex(role_->findData(static_cast<int>(role)));
        QString branchId = member ? member->branchPublicId : QStringLiteral("BR-MAIN");
        // findData() gives -1 for a branch that is not listed, and the first entry is chosen then.
        // With an empty list the index stays -1 all the same, which buildMember() takes as no
        // choice.
        const int at = branch_->findData(branchId);
        branch_->setCurrentIndex(at >= 0 ? at : 0);
        if (member) {
            name_->setText(member->name);
            phone_->setText(member->phone);
            email_->setText(member->email);
        }
        name_->setFocus(Qt::OtherFocusReason);
    }

    // Outlives the dialog, which deletes itself once closed.
    std::shared_ptr<std::optional<StaffDialogResult>> result = std::make_shared<std::optional<StaffDialogResult>>();

    // Only an accepting close runs the check, so Cancel works whatever has been typed. submit()
    // has to come before the base call, since it fills the result that the waiting coroutine reads
    // after the close.
    void done(int code) override {
        if (code == QDialog::Accepted && !submit()) return;
        ContentDialog::done(code);
    }

private:
    bool submit() {
        const QString error = staffInputError(name_->text(), phone_->text(), pin_->text(), email_->text());
        if (!error.isEmpty()) {
            showWarning(error, QStringLiteral("Check the details"));
            return false;
        }
        // Trimmed as staffInputError() trims it, so the value handed back is the one that was
        // checked. A box holding only spaces counts as no PIN.
        const QString pin = pin_->text().trimmed();
        *result = StaffDialogResult{buildMember(), pin.isEmpty() ? std::nullopt : std::optional<QString>(pin)};
        return true;
    }

    StaffMember buildMember() const {
        StaffMember m;
        if (member_) {
            // An edit starts from the whole existing record, so fields the dialog does not offer,
            // such as the deactivated flag, pass through unchanged.
            m = *member_;
        } else {
            m = newStaffMember(Clock::now());
        }
        m.name = name_->text().trimmed();
        m.role = static_cast<StaffRole>(role_->currentData().toInt());
        m.email = email_->text().trimmed();
        m.phone = phone_->text().trimmed();
        // Without an active branch to choose, the member keeps the branch it has.
        if (branch_->currentIndex() >= 0) m.branchPublicId = branch_->currentData().toString();
        // A default that the loop replaces once the id is found. The loop looks through all
        // branches, not just the active ones in the box.
        m.workLocation = kMainBranchName;
        for (const Branch &b : appdata::branches())
            if (b.id == m.branchPublicId) {
                m.workLocation = b.name;
                break;
            }
        return m;
    }

    std::optional<StaffMember> member_;
    QLineEdit *name_;
    QComboBox *role_;
    QComboBox *branch_;
    QLineEdit *phone_;
    QLineEdit *email_;
    PasswordBox *pin_;
};

} // namespace

// The first failing check wins, so the order decides what the user reads. PIN "12345" without a
// phone gets the message about six digits; "123456" without a phone gets past that check and is
// told to add a number.
QString staffInputError(const QString &name, const QString &phone, const QString &pin, const QString &email) {
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    const QString p = pin.trimmed();
    const QString e = email.trimmed();
    const QString ph = phone.trimmed();
    if (name.trimmed().isEmpty()) return QStringLiteral("Enter a name.");
    if (nameTooLong(name.trimmed())) return nameTooLongSentence();
    if (!p.isEmpty() && !sixDigits.match(p).hasMatch()) return QStringLiteral("The PIN must be exactly 6 digits.");
    if (!p.isEmpty() && ph.isEmpty())
        return QStringLiteral("Staff sign in with their phone number. Add one to give them a PIN.");
    // They sign in with this number, so it gets the check a customer's gets.
    if (!ph.isEmpty() && !isPhoneNumber(ph))
        return p.isEmpty() ? QStringLiteral("Enter a valid phone number or leave it empty.")
                           : QStringLiteral("Enter a valid phone number. Staff sign in with it.");
    // The only demand on an email is the @ sign: "a@b" passes, "ab" does not.
    if (!e.isEmpty() && !e.contains(QLatin1Char('@'))) return QStringLiteral("Enter a valid email or leave it empty.");
    return {};
}

QCoro::Task<std::optional<StaffDialogResult>> showStaffDialog(QWidget *context, std::optional<StaffMember> member) {
    auto *dialog = new StaffDialog(context, member);
    // Taken before the wait, because the dialog may no longer exist when the coroutine resumes.
    auto result = dialog->result;
    auto task = dialog->run();
    const int code = co_await task;
    if (code != QDialog::Accepted) co_return std::nullopt;
    co_return *result;
}

} // namespace corvela::desk
