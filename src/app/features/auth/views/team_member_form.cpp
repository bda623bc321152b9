/*
 * Builds the card for one new staff member and offers the checks on it, without creating the
 * member itself. The add button only emits addRequested; whoever listens calls validate(), reads
 * the fields and then calls clearInputs(). The four text inputs are handled together, always
 * listed in their order on the screen. The role stands apart in selectedRole_, which always holds
 * a value and so takes no part in checking or clearing.
 */
#include "features/auth/views/team_member_form.h"

#include "features/auth/data/auth_rules.h"
#include "features/auth/views/auth_palette.h"
#include "features/auth/views/auth_text_field.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_drop_down.h"
#include "phone_widgets/phone_style.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvela::auth {

namespace {
constexpr char16_t kAdd = 0xE145;
// The order fixes the positions in the drop-down: 0 is manager, 1 sales, 2 auditing. The labels
// are built from this list and a chosen index is turned back into a role through it.
const QList<StaffRole> kRoles{StaffRole::manager, StaffRole::sales, StaffRole::auditing};

} // namespace

TeamMemberForm::TeamMemberForm(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("teamMemberForm"));
    setStyleSheet(QStringLiteral("#teamMemberForm { background-color: #FFFFFF; border: 1px solid %1;"
                                 " border-radius: 18px; }")
                      .arg(kAuthBorder.name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 18, 16, 18);
    column->setSpacing(14);
    auto *title = new QLabel(QStringLiteral("New Team Member"), this);
    title->setObjectName(QStringLiteral("teamFormTitle"));
    title->setFont(phoneFont(17, 800));
    column->addWidget(title);

    name_ = new AuthTextField(
        AuthTextField::plain(QStringLiteral("Full Name"), QStringLiteral("e.g. Ama Owusu"), authRules::memberName), this);
    name_->setObjectName(QStringLiteral("memberName"));
    column->addWidget(name_);

    auto *roleColumn = new QVBoxLayout;
    roleColumn->setSpacing(8);
    auto *roleLabel = new QLabel(QStringLiteral("Role"), this);
    roleLabel->setFont(phoneFont(14, 700));
    roleColumn->addWidget(roleLabel);
    QStringList labels;
    for (StaffRole role : kRoles) labels << staffRoleLabel(role);
    role_ = new PhoneDropDown(labels, this);
    role_->setObjectName(QStringLiteral("memberRole"));
    role_->setPlaceholderText(QStringLiteral("Select role"));
    // With sales as the starting role this selects index 1. It runs before the handler below is
    // connected, so it does not call it.
    role_->setCurrentIndex(int(kRoles.indexOf(selectedRole_)));
    roleLabel->setBuddy(role_);
    roleColumn->addWidget(role_);
    column->addLayout(roleColumn);

    phone_ = new AuthTextField(AuthTextField::plain(QStringLiteral("Phone Number"), QStringLiteral("024 000 0000"),
                                                    authRules::memberPhone, KeyboardAction::next,
                                                    Qt::ImhDialableCharactersOnly),
                               this);
    phone_->setObjectName(QStringLiteral("memberPhone"));
    column->addWidget(phone_);
    email_ = new AuthTextField(AuthTextField::plain(QStringLiteral("Email Address"), QStringLiteral("ama@yourshop.com"),
                                                    authRules::memberEmail, KeyboardAction::next,
                                                    Qt::ImhEmailCharactersOnly),
                               this);
    email_->setObjectName(QStringLiteral("memberEmail"));
    column->addWidget(email_);
    AuthTextField::Options pin =
        AuthTextField::plain(QStringLiteral("Temporary Login PIN"), QStringLiteral("6-digit security code"),
                             authRules::memberPin, KeyboardAction::done, Qt::ImhDigitsOnly);
    // The PIN starts from the same options as the other fields and is then adjusted: hidden while
    // typed and limited to 6 characters, as the note under it says.
    pin.password = true;
    pin.maxLength = 6;
    pin.spaced = true;
    pin.eyeShowsAction = true;
    pin_ = new AuthTextField(std::move(pin), this);
    pin_->setObjectName(QStringLiteral("memberPin"));
    column->addWidget(pin_);

    auto *note = new QLabel(QStringLiteral("6-digit PIN for first-time login. Staff will change it later."), this);
    note->setObjectName(QStringLiteral("memberPinNote"));
    note->setFont(phoneFont(12, 500));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(kAuthGrey.name()));
    column->addWidget(note);

    add_ = new PhoneButton(QStringLiteral("Add Team Member"), PhoneButton::Kind::Filled, this);
    add_->setObjectName(QStringLiteral("memberAdd"));
    add_->setIcon(glyphIcon(kAdd, Qt::white, 20));
    column->addWidget(add_);

    connect(role_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A cleared choice keeps the role chosen before.
        if (index >= 0 && index < kRoles.size()) selectedRole_ = kRoles[index];
    });
    // Passes the click on without checking anything, so the listener has to call validate() before
    // it uses the inputs.
    connect(add_, &QPushButton::clicked, this, &TeamMemberForm::addRequested);
}

bool TeamMemberForm::validate() { return AuthTextField::validateAll({name_, phone_, email_, pin_}); }

// Three spaces alone count as empty, while a single digit in the PIN counts as input. The role is
// left out, because it is set even in an untouched form.
bool TeamMemberForm::hasInput() const {
    for (const AuthTextField *field : {name_, phone_, email_, pin_})
        if (!field->text().trimmed().isEmpty()) return true;
    return false;
}

// Checks no rule itself but reads the messages already showing, so it is of use only after
// validate().
AuthTextField *TeamMemberForm::firstFailing() const {
    for (AuthTextField *field : {name_, phone_, email_, pin_})
        if (field->error()) return field;
    return nullptr;
}

// Afterwards hasInput() is false and firstFailing() gives null; selectedRole_ is left as it was.
void TeamMemberForm::clearInputs() {
    for (AuthTextField *field : {name_, phone_, email_, pin_}) {
        field->setText(QString());
        field->clearError();
    }
}

} // namespace corvela::auth
