/*
 * Lets the owner add and remove staff members before the review step. The page edits its own list,
 * team_, while the PINs go into the map that data_ shares with the other records, keyed by member
 * id; a member and its PIN are therefore added and removed together. Each change ends in
 * showTeam(), which rebuilds the rows from team_. "Continue" passes through proceed(), which may
 * add the open form's member first, while "Skip for now" goes straight to next().
 */
#include "features/auth/views/signup_team_view.h"

#include "core/clock.h"
#include "core/navigations/route_request.h"
#include "features/auth/views/auth_palette.h"
#include "features/auth/views/auth_primary_button.h"
#include "features/auth/views/auth_text_field.h"
#include "features/auth/views/team_member_form.h"
#include "features/staff/models/shift_rules.h"
#include "phone_widgets/icon_button.h"
#include "phone_widgets/initials_avatar.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvela::auth {

const QString SignupTeamView::kDefaultWorkLocation = QStringLiteral("Main Distribution Center");

namespace {

constexpr char16_t kPerson = 0xE7FE; // person_add
constexpr char16_t kClose = 0xE5CD;

QWidget *memberRow(const StaffMember &member, QWidget *parent, std::function<void()> remove) {
    auto *row = new QFrame(parent);
    row->setObjectName(QStringLiteral("teamMemberRow"));
    row->setProperty("memberId", member.id);
    row->setStyleSheet(QStringLiteral("#teamMemberRow { background-color: #FFFFFF; border: 1px solid %1;"
                                      " border-radius: 16px; }")
                           .arg(kAuthBorder.name()));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 10, 6, 10);
    layout->setSpacing(12);
    layout->addWidget(new InitialsAvatar(member.name, 40, row));
    auto *words = new QVBoxLayout;
    words->setSpacing(2);
    auto *name = new QLabel(member.name, row);
    name->setObjectName(QStringLiteral("teamMemberName"));
    name->setFont(phoneFont(15, 700));
    auto *line = new QLabel(staffRoleLabel(member.role) + QStringLiteral(" \u2022 ") + member.phone, row);
    line->setObjectName(QStringLiteral("teamMemberLine"));
    line->setFont(phoneFont(13, 500));
    line->setStyleSheet(QStringLiteral("color: %1;").arg(kAuthGrey.name()));
    words->addWidget(name);
    words->addWidget(line);
    layout->addLayout(words, 1);
    auto *close = new IconButton(kClose, QStringLiteral("Remove ") + member.name, row);
    close->setObjectName(QStringLiteral("teamMemberRemove"));
    close->setGlyphColor(kAuthGrey);
    // The callback is stored in the connection, which has the row as its context, so it goes away
    // with the row.
    QObject::connect(close, &QAbstractButton::clicked, row, [remove = std::move(remove)] { remove(); });
    layout->addWidget(close);
    return row;
}

} // namespace

// team_ is copied from data_, not from the parameter, which has been moved from by then. This
// relies on data_ being declared before team_ in the class.
SignupTeamView::SignupTeamView(SignupData data, QWidget *parent)
    : AuthPage(QStringLiteral("SignupTeamView"), parent), data_(std::move(data)), team_(data_.team) {
    QVBoxLayout *c = column();
    addStepTop(OnboardingStep::team, QStringLiteral("Add Your Team"),
               QStringLiteral("Step 3 of 3 \u2014 Optional, add now or later"));

    // The rows get a widget of their own so that showTeam() can hide the list as a whole, reaching
    // it through rows_->parentWidget().
    auto *rowsHolder = new QWidget(this);
    rows_ = new QVBoxLayout(rowsHolder);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(10);
    c->addWidget(rowsHolder);
    c->addSpacing(16);

    form_ = new TeamMemberForm(this);
    form_->hide();
    c->addWidget(form_);
    openForm_ = new PhoneButton(QStringLiteral("Add Team Member"), PhoneButton::Kind::Outlined, this);
    openForm_->setObjectName(QStringLiteral("teamOpenForm"));
    c->addWidget(openForm_);
    c->addSpacing(28);

    continue_ = new AuthPrimaryButton(QStringLiteral("Continue"), this);
    continue_->setObjectName(QStringLiteral("teamContinue"));
    c->addWidget(continue_);
    c->addSpacing(8);
    skip_ = new PhoneButton(QStringLiteral("Skip for now"), PhoneButton::Kind::Text, this);
    skip_->setObjectName(QStringLiteral("teamSkip"));
    c->addWidget(skip_, 0, Qt::AlignHCenter);
    c->addStretch(1);

    openForm_->setIcon(glyphIcon(kPerson, MainAppColors::of(this).kPrimaryColor(), 20));
    connect(openForm_, &QPushButton::clicked, this, &SignupTeamView::openForm);
    connect(form_, &TeamMemberForm::addRequested, this, &SignupTeamView::addMember);
    connect(continue_, &QAbstractButton::clicked, this, &SignupTeamView::proceed);
    connect(skip_, &QPushButton::clicked, this, &SignupTeamView::next);
    showTeam();
}

// Asks isHidden() because isVisible() would also be false for an open form while the page itself
// is not on the screen.
bool SignupTeamView::formOpen() const { return !form_->isHidden(); }

QList<QWidget *> SignupTeamView::memberRows() const {
    QList<QWidget *> out;
    for (int i = 0; i < rows_->count(); ++i)
        if (QWidget *w = rows_->itemAt(i)->widget()) out << w;
    return out;
}

// The form and the button that opens it take turns: one is shown while the other is hidden, and
// addMember() swaps them back.
void SignupTeamView::openForm() {
    form_->show();
    openForm_->hide();
    form_->nameField()->edit()->setFocus(Qt::OtherFocusReason);
}

bool SignupTeamView::addMember() {
    if (!form_->validate()) return false;
    // The id comes with the new member; the PIN is stored under it and removeMember() finds the
    // member by it.
    StaffMember member = newStaffMember(Clock::now());
    member.name = form_->nameField()->text().trimmed();
    member.role = form_->selectedRole();
    member.email = form_->emailField()->text().trimmed();
    member.phone = form_->phoneField()->text().trimmed();
    // A shop location of "Accra - Osu" becomes the member's work location; an empty one gives the
    // default instead.
    member.workLocation = data_.profile.location.isEmpty() ? kDefaultWorkLocation : data_.profile.location;
    const QString pin = form_->pinField()->text().trimmed();
    team_.append(member);
    // The PIN goes only into the shared map, never into the member.
    data_.teamPins->insert(member.id, pin);
    // Comes after all inputs have been read. Emptying them also makes hasInput() false, so a later
    // "Continue" does not add the same member again.
    form_->clearInputs();
    form_->hide();
    openForm_->show();
    showTeam();
    return true;
}

void SignupTeamView::removeMember(const QString &id) {
    // Without this the shared map would keep a PIN for a member who is no longer in the team.
    data_.teamPins->remove(id);
    team_.removeIf([&id](const StaffMember &m) { return m.id == id; });
    showTeam();
}

// Rebuilds the rows from scratch. takeAt() hands over the layout item, and deleting that item
// leaves its widget alive, so each has to be disposed of separately.
void SignupTeamView::showTeam() {
    while (QLayoutItem *item = rows_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            // Deferred because a row's own remove button can be what led here: deleting the row at
            // once would destroy the button and its callback, with the id in use, during the
            // click. Hiding it first takes it off the screen meanwhile.
            w->deleteLater();
        }
        delete item;
    }
    // Each callback copies the id, as the loop's reference ends long before a click.
    for (const StaffMember &member : std::as_const(team_))
        rows_->addWidget(memberRow(member, this, [this, id = member.id] { removeMember(id); }));
    rows_->parentWidget()->setVisible(!team_.isEmpty());
}

void SignupTeamView::proceed() {
    // An owner who typed a member and pressed "Continue" means to have them.
    if (formOpen() && form_->hasInput() && !addMember()) {
        if (AuthTextField *missing = form_->firstFailing()) scrollArea()->ensureWidgetVisible(missing, 0, 24);
        return;
    }
    next();
}

void SignupTeamView::next() {
    // A skip leaves out what is typed in an open form and not added.
    SignupData next(data_.profile, data_.password, team_, data_.teamPins);
    if (PhoneNavigator *nav = navigator()) nav->open(RouteRequests::signupDone(std::move(next)));
}

} // namespace corvela::auth
