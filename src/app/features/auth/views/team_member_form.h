#pragma once

#include "features/staff/models/staff_role.h"

#include <QFrame>

namespace corvela {
class PhoneButton;
class PhoneDropDown;
} // namespace corvela

namespace corvela::auth {

class AuthTextField;

// The "New Team Member" card of the team step: name, role, phone, e-mail and the
// temporary PIN. The role and whether the PIN shows stay from one member to the next.
class TeamMemberForm : public QFrame {
    Q_OBJECT
public:
    explicit TeamMemberForm(QWidget *parent = nullptr);

    AuthTextField *nameField() const { return name_; }
    PhoneDropDown *roleBox() const { return role_; }
    AuthTextField *phoneField() const { return phone_; }
    AuthTextField *emailField() const { return email_; }
    AuthTextField *pinField() const { return pin_; }
    PhoneButton *addButton() const { return add_; }
    StaffRole selectedRole() const { return selectedRole_; }

    // Checks every rule, each field showing its own message; true when all pass.
    bool validate();
    // Whether anything but blanks is typed in one of the four inputs.
    bool hasInput() const;
    // The first input, top down, that shows a rule's message; null when none does.
    AuthTextField *firstFailing() const;
    // Empties the four inputs and their messages.
    void clearInputs();

signals:
    void addRequested();

private:
    AuthTextField *name_;
    PhoneDropDown *role_;
    AuthTextField *phone_;
    AuthTextField *email_;
    AuthTextField *pin_;
    PhoneButton *add_;
    StaffRole selectedRole_ = StaffRole::sales;
};

} // namespace corvela::auth
