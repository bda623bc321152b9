#pragma once

#include "features/auth/models/signup_data.h"
#include "features/auth/views/auth_page.h"

class QPushButton;
class QVBoxLayout;

namespace corvela {
class PhoneButton;
}

namespace corvela::auth {

class AuthPrimaryButton;
class TeamMemberForm;

// "/signupTeam", step 3: the staff members to register with the shop, each with a role
// and a temporary PIN; or none. The PINs live only in the record's shared PIN map.
class SignupTeamView : public AuthPage {
    Q_OBJECT
public:
    static const QString kDefaultWorkLocation; // "Main Distribution Center"

    explicit SignupTeamView(SignupData data, QWidget *parent = nullptr);

    const QList<StaffMember> &team() const { return team_; }
    const SignupData &received() const { return data_; }
    TeamMemberForm *memberForm() const { return form_; }
    bool formOpen() const;
    PhoneButton *openFormButton() const { return openForm_; }
    AuthPrimaryButton *continueButton() const { return continue_; }
    QPushButton *skipButton() const { return skip_; }
    // The member rows, in the order added.
    QList<QWidget *> memberRows() const;

    void openForm();
    // False, with the form's messages shown, when a rule fails.
    bool addMember();
    void removeMember(const QString &id);
    // "Continue": a member typed into the open form joins the team first; a form with
    // something missing says what and keeps the step.
    void proceed();
    // "Skip for now": the team as it stands goes to the review, without the open form.
    void next();

private:
    void showTeam();

    SignupData data_;
    QList<StaffMember> team_;
    QVBoxLayout *rows_;
    TeamMemberForm *form_;
    PhoneButton *openForm_;
    AuthPrimaryButton *continue_;
    QPushButton *skip_;
};

} // namespace corvela::auth
