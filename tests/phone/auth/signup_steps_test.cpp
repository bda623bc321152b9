// The first three sign-up steps and the review's summary: field rules as tables, the
// record each step passes on, the team and its PINs. Nothing here talks to a server.

#include "phone_fixture.h"

#include "core/clock.h"
#include "features/auth/views/auth_page.h"
#include "features/auth/views/auth_phone_field.h"
#include "features/auth/views/auth_primary_button.h"
#include "features/auth/views/sign_up_view.h"
#include "features/auth/views/signup_business_view.h"
#include "features/auth/views/signup_done_view.h"
#include "features/auth/views/signup_image_upload.h"
#include "features/auth/views/signup_team_view.h"
#include "features/auth/views/team_member_form.h"
#include "phone_widgets/icon_button.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_drop_down.h"
#include "ui/main_app_colors.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

using namespace corvela;
using namespace corvela::auth;
using namespace corvela::test;

namespace {

// Brings its own helpers for tapping, typing and page lookup. Most tests open a step with a
// prepared record, fill its fields, tap its button and then read the record that the next page
// received.
class SignupStepsTest : public PhoneTest {
protected:
    // Gives null when the current page is of another type, so the null check after it also tests
    // which page is showing.
    template <typename T> T *page() const { return qobject_cast<T *>(nav()->currentPage()); }
    // The app is opened only if a test hasn't done so already, which lets one choose its own
    // window size first. Going to the request replaces the stack, so each round of a table starts
    // on a new page with nothing beneath it.
    void open(const RouteRequest &request) {
        if (!app) openApp();
        nav()->go(request);
        settle();
    }
    void push(const RouteRequest &request) {
        nav()->open(request);
        settle();
    }
    // Climbs the parents to the page that holds the widget and scrolls it into view with a
    // vertical margin of 24 pixels, because a click on something scrolled out of sight would miss.
    // A widget outside such a page is clicked where it is.
    static void tap(QWidget *w) {
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (auto *screen = qobject_cast<AuthPage *>(p)) {
                screen->scrollArea()->ensureWidgetVisible(w, 0, 24);
                break;
            }
        click(w);
    }
    // Clears the field first and then types as a user would. For an empty text the range check
    // holds trivially and nothing is typed, so the field just ends up empty. One character outside
    // ASCII sends the whole text through commitText.
    static void retype(AuthTextField *field, const QString &text) {
        field->edit()->selectAll();
        pressKey(field->edit(), Qt::Key_Backspace);
        tap(field->edit());
        // The keys type ASCII; anything else comes as an emoji picker commits it.
        const bool keys = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (keys) typeText(field->edit(), text);
        else commitText(field->edit(), text);
    }
    // Turns "no error" into an empty string, so the tables can write "" for a field that must stay
    // quiet.
    static QString messageOf(AuthTextField *field) { return field->error().value_or(QString()); }
    // An ASSERT here ends only this helper and not the test that called it, so the caller checks
    // the page it lands on by itself.
    void back() {
        auto *screen = qobject_cast<AuthPage *>(nav()->currentPage());
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen->backButton()->isVisible());
        click(screen->backButton());
        settle();
    }

    // The phone is written with blanks inside, which the later steps are expected to keep. Each
    // call builds a new record, so PINs added in one round don't appear in the next.
    static SignupData record(const QString &location = QStringLiteral("Accra - Osu")) {
        ShopProfile profile;
        profile.ownerName = QStringLiteral("Kwame Mensah");
        profile.email = QStringLiteral("kwame@freshfold.com");
        profile.phone = QStringLiteral("024 123 4567");
        profile.shopName = QStringLiteral("Fresh Fold");
        profile.location = location;
        return SignupData(profile, QStringLiteral("pass-1234"));
    }

    // Adds a member through the open team step's form; moves > 0 steps the role down
    // from the one shown, < 0 up.
    void addMember(SignupTeamView *team, const QString &name, const QString &phone, const QString &pin,
                   int moves = 0, const QString &email = QStringLiteral("staff@freshfold.com")) {
        // The form closes after each added member, so several calls in a row open it again each
        // time.
        if (!team->formOpen()) tap(team->openFormButton());
        TeamMemberForm *form = team->memberForm();
        retype(form->nameField(), name);
        // The role shown carries over from the member before. Starting from Sales, calls with -1,
        // 0 and 1 give Manager, Manager and Sales.
        for (int i = 0; i < std::abs(moves); ++i) pressKey(form->roleBox(), moves > 0 ? Qt::Key_Down : Qt::Key_Up);
        retype(form->phoneField(), phone);
        retype(form->emailField(), email);
        retype(form->pinField(), pin);
        // Nothing is checked here: the form may refuse the member, and a test that relies on the
        // addition has to look at the team itself.
        tap(form->addButton());
    }
};

TEST_F(SignupStepsTest, TheAccountStepsRulesAndTheRecordItBuilds) {
    struct Case {
        const char *name, *email, *password, *confirm;
        QStringList messages; // name, e-mail, password, confirmation
    };
    const QStringList none{"", "", "", ""};
    const Case cases[] = {
        {"Kwame", "kwame@freshfold", "pass-1234", "pass-1234", {"", "Enter a valid email address", "", ""}},
        {"Kwame", "kwame.freshfold.com", "pass-1234", "pass-1234", {"", "Enter a valid email address", "", ""}},
        {"Kwame", "@b.c", "pass-1234", "pass-1234", {"", "Enter a valid email address", "", ""}},
        {"Kwame", "a b@c.d", "pass-1234", "pass-1234", {"", "Enter a valid email address", "", ""}},
        {"   ", "   ", "", "", {"Please enter your full name", "Please enter your email address",
                                 "Password cannot be empty", "Field cannot be empty"}},
        {"Kwame", "a@b.c", "pass-12", "pass-12", {"", "", "Use at least 8 characters", ""}},
        {"Kwame", "a@b.c", "pass-1234", "pass-1234 ", {"", "", "", "Passwords must match"}},
        {"Kwame", "a@b.c", "pass-1234", "pass-1235", {"", "", "", "Passwords must match"}},
        // Passing: the e-mail with blanks around it, eight blanks as a password.
        {"  Kwame Mensah ", "  kwame@freshfold.com  ", "        ", "        ", none},
        {"Kwame", "a@b.c", "pass-1234", "pass-1234", none},
    };
    for (const Case &c : cases) {
        // Opens the step anew for each case, also after a case that passed and moved on to the
        // next page.
        open(RouteRequests::signup());
        auto *step = page<SignUpView>();
        ASSERT_NE(step, nullptr);
        retype(step->nameField(), QString::fromUtf8(c.name));
        retype(step->emailField(), QString::fromUtf8(c.email));
        retype(step->passwordField(), QString::fromUtf8(c.password));
        retype(step->confirmField(), QString::fromUtf8(c.confirm));
        tap(step->continueButton());
        // The four messages are compared as one list, so a case also fails when a field that
        // should be quiet shows something.
        const QStringList shown{messageOf(step->nameField()), messageOf(step->emailField()),
                                messageOf(step->passwordField()), messageOf(step->confirmField())};
        EXPECT_EQ(shown, c.messages) << c.email << " / " << c.password;
        // Cases with an expected message end here, as there is no next page to look at.
        if (c.messages != none) {
            EXPECT_EQ(path(), QStringLiteral("/signup"));
            continue;
        }
        settle();
        auto *next = page<SignupBusinessView>();
        ASSERT_NE(next, nullptr) << c.email;
        // A reference into the next page's own record, so it holds only as long as that page
        // exists.
        const SignupData &data = next->received();
        EXPECT_EQ(data.profile.ownerName, QString::fromUtf8(c.name).trimmed());
        EXPECT_EQ(data.profile.email, QString::fromUtf8(c.email).trimmed());
        // Unlike name and e-mail, the password keeps its blanks; trimming would turn the case of
        // eight blanks into an empty password.
        EXPECT_EQ(data.password, QString::fromUtf8(c.password)) << "as typed";
        // These belong to the business step, so the account step must hand them on empty.
        EXPECT_TRUE(data.profile.phone.isEmpty() && data.profile.shopName.isEmpty() && data.profile.location.isEmpty());
        EXPECT_EQ(data.profile.taxRate, 0);
        EXPECT_TRUE(data.team.isEmpty());
        // The PIN map is reached through a pointer that has to be set from the first step on, even
        // with no member yet.
        EXPECT_TRUE(data.teamPins->isEmpty());
        // Two entries and no login page beneath: open() started the stack at /signup, and the
        // button added one page.
        EXPECT_EQ(nav()->stackPaths(), (QStringList{"/signup", "/signupBusiness"})) << "pushed";
    }
}

TEST_F(SignupStepsTest, TheAccountStepsKeyboardMovesBetweenFieldsAndNeverContinues) {
    open(RouteRequests::signup());
    auto *step = page<SignUpView>();
    ASSERT_NE(step, nullptr);
    // A widget has keyboard focus only in an active window, and the focus checks below depend on
    // it.
    window->activateWindow();
    retype(step->nameField(), QStringLiteral("Kwame"));
    // The key goes to whatever has the focus, so each step of the chain also depends on the one
    // before having moved it correctly.
    pressKeyOnFocus(Qt::Key_Return);
    EXPECT_TRUE(step->emailField()->edit()->hasFocus());
    typeText(step->emailField()->edit(), QStringLiteral("a@b.c"));
    pressKeyOnFocus(Qt::Key_Return);
    EXPECT_TRUE(step->passwordField()->edit()->hasFocus());
    typeText(step->passwordField()->edit(), QStringLiteral("pass-1234"));
    pressKeyOnFocus(Qt::Key_Return);
    EXPECT_TRUE(step->confirmField()->edit()->hasFocus());
    typeText(step->confirmField()->edit(), QStringLiteral("pass-1234"));
    pressKeyOnFocus(Qt::Key_Return);
    settle();
    // Every field holds a valid value by now, so a Return that continued would have left this
    // page.
    EXPECT_EQ(path(), QStringLiteral("/signup"));
    EXPECT_FALSE(step->nameField()->error()) << "the form is not checked";
}

TEST_F(SignupStepsTest, TheBusinessStepsRulesAndTheRecordItPassesOn) {
    // The three fields this step asks for are emptied, which gives the record the shape in which
    // the account step passes it on.
    SignupData received = record();
    received.profile.phone.clear();
    received.profile.shopName.clear();
    received.profile.location.clear();
    // An entry that belongs to no member of the team, put in so that the map isn't empty when it
    // is passed on.
    received.teamPins->insert(QStringLiteral("ST-OLD00001"), QStringLiteral("111111"));
    open(RouteRequests::signupBusiness(received));
    auto *step = page<SignupBusinessView>();
    ASSERT_NE(step, nullptr);
    EXPECT_TRUE(step->shopNameField()->text().isEmpty()) << "the fields start empty";

    tap(step->upload());
    settle();
    EXPECT_EQ(path(), QStringLiteral("/signupBusiness")) << "the tile changes nothing";

    tap(step->continueButton());
    // A single tap reports all three fields together, not only the first one that is missing.
    EXPECT_EQ((QStringList{messageOf(step->shopNameField()), messageOf(step->phoneField()),
                           messageOf(step->locationField())}),
              (QStringList{"Please enter your shop name", "Please enter a phone number",
                           "Please enter your shop location"}));
    retype(step->shopNameField(), QStringLiteral("  Fresh Fold "));
    // Blanks alone count as no phone number, while the other two fields are valid and leave this
    // one as the sole reason to stay.
    retype(step->phoneField(), QStringLiteral("   "));
    retype(step->locationField(), QStringLiteral(" Accra - Osu "));
    tap(step->continueButton());
    EXPECT_EQ(messageOf(step->phoneField()), QStringLiteral("Please enter a phone number"));
    EXPECT_EQ(path(), QStringLiteral("/signupBusiness"));

    retype(step->phoneField(), QStringLiteral(" 024 123 4567 "));
    tap(step->continueButton());
    settle();
    auto *team = page<SignupTeamView>();
    ASSERT_NE(team, nullptr);
    const SignupData &data = team->received();
    // The blanks at the ends are gone and those inside remain.
    EXPECT_EQ(data.profile.phone, QStringLiteral("024 123 4567")) << "spaces kept, no \"+233\"";
    EXPECT_EQ(data.profile.shopName, QStringLiteral("Fresh Fold"));
    EXPECT_EQ(data.profile.location, QStringLiteral("Accra - Osu"));
    EXPECT_EQ(data.profile.ownerName, received.profile.ownerName);
    EXPECT_EQ(data.profile.email, received.profile.email);
    EXPECT_EQ(data.password, received.password);
    // Compares the addresses, not the contents. The steps share a single map, so a PIN added or
    // removed on a later page is seen through the earlier records too; a copy would break that
    // link.
    EXPECT_EQ(data.teamPins.get(), received.teamPins.get()) << "the same map, not a copy";
}

TEST_F(SignupStepsTest, GoingBackToTheAccountStepAndContinuingAgainStartsTheBusinessStepEmptyWithTheNewName) {
    open(RouteRequests::signup());
    auto *account = page<SignUpView>();
    ASSERT_NE(account, nullptr);
    retype(account->nameField(), QStringLiteral("Kwame"));
    retype(account->emailField(), QStringLiteral("kwame@freshfold.com"));
    retype(account->passwordField(), QStringLiteral("pass-1234"));
    retype(account->confirmField(), QStringLiteral("pass-1234"));
    tap(account->continueButton());
    settle();
    auto *business = page<SignupBusinessView>();
    ASSERT_NE(business, nullptr);
    retype(business->shopNameField(), QStringLiteral("Fresh Fold"));
    // Going back drops the business page, so the pointer to it must not be used until it is
    // assigned again below.
    back();
    // Comparing pointers shows that the account page was kept and not rebuilt, which is why its
    // inputs survive and the old pointer stays usable.
    ASSERT_EQ(page<SignUpView>(), account);
    EXPECT_EQ(account->nameField()->text(), QStringLiteral("Kwame")) << "what was typed is still there";
    retype(account->nameField(), QStringLiteral("Ama Owusu"));
    tap(account->continueButton());
    settle();
    business = page<SignupBusinessView>();
    ASSERT_NE(business, nullptr);
    // The shop name typed on the first visit was on the page that was dropped and isn't carried
    // into the new one.
    EXPECT_TRUE(business->shopNameField()->text().isEmpty());
    EXPECT_EQ(business->received().profile.ownerName, QStringLiteral("Ama Owusu"));
    // Two entries and not three: the first business page didn't stay on the stack.
    EXPECT_EQ(nav()->stackPaths(), (QStringList{"/signup", "/signupBusiness"}));
}

TEST_F(SignupStepsTest, AMembersFormRulesAddNothingUntilTheyAllPass) {
    open(RouteRequests::signupTeam(record()));
    auto *team = page<SignupTeamView>();
    ASSERT_NE(team, nullptr);
    EXPECT_FALSE(team->formOpen());
    tap(team->openFormButton());
    EXPECT_TRUE(team->formOpen());
    TeamMemberForm *form = team->memberForm();
    struct Case {
        const char *name, *phone, *email, *pin;
        QStringList messages; // name, phone, e-mail, PIN
    };
    // One message covers each kind of bad PIN in the table: empty, too short, with a letter or
    // with a blank.
    const QString badPin = QStringLiteral("Enter a 6-digit security code");
    // "12345a" and "12 456" are both six characters long and fail for not being all digits. A
    // phone is refused with 4 digits, with none and with 18. The long name counts 82 characters
    // against a limit of 80. The e-mail rule is looser than in the account step: "ama@x" passes
    // although it has no dot.
    const Case cases[] = {
        {"", " ", "", "", {"Please enter the member's name", "Phone number is required", "Email address is required", badPin}},
        {"Ama", "0241112222", "ama.freshfold.com", "123456", {"", "", "Enter a valid email address", ""}},
        {"Ama", "0241112222", "ama@x", "12345", {"", "", "", badPin}},
        {"Ama", "0241112222", "ama@x", "12345a", {"", "", "", badPin}},
        {"Ama", "0241112222", "ama@x", "12 456", {"", "", "", badPin}},
        // The member signs in with this number: it gets the customer's check.
        {"Ama", "0244", "ama@x", "123456", {"", "Enter a valid phone number", "", ""}},
        {"Ama", "abcdefgh", "ama@x", "123456", {"", "Enter a valid phone number", "", ""}},
        {"Ama", "+233 24 111 2222 3333 44", "ama@x", "123456", {"", "Enter a valid phone number", "", ""}},
        {"Ama 🧺 Serwaa Asantewaa Boakye-Mensah Owusu-Ansah Nyarko Ofori-Atta Darkoa Amponsah",
         "0241112222", "ama@x", "123456", {"Keep the name to 80 characters or fewer", "", "", ""}},
    };
    // The same form is refilled for each case, so messages of the previous case must disappear
    // when their field becomes valid.
    for (const Case &c : cases) {
        retype(form->nameField(), QString::fromUtf8(c.name));
        retype(form->phoneField(), QString::fromUtf8(c.phone));
        retype(form->emailField(), QString::fromUtf8(c.email));
        retype(form->pinField(), QString::fromUtf8(c.pin));
        tap(form->addButton());
        EXPECT_EQ((QStringList{messageOf(form->nameField()), messageOf(form->phoneField()),
                               messageOf(form->emailField()), messageOf(form->pinField())}),
                  c.messages)
            << c.pin;
        EXPECT_TRUE(team->team().isEmpty());
        // The PIN is checked apart from the team, since it is stored in the shared map and a
        // refused member could otherwise leave one behind.
        EXPECT_TRUE(team->received().teamPins->isEmpty());
    }
    // The seventh digit is dropped while typing, so the rule never gets a PIN that is too long.
    retype(form->pinField(), QStringLiteral("1234567"));
    EXPECT_EQ(form->pinField()->text(), QStringLiteral("123456")) << "at most six characters";
}

// The form's "Add Team Member" is filled in the action colour with its label light on
// it: nothing the page paints around it may take its fill away.
TEST_F(SignupStepsTest, TheMemberFormsAddButtonIsDrawnFilledWithItsLabel) {
    open(RouteRequests::signupTeam(record()));
    auto *team = page<SignupTeamView>();
    ASSERT_NE(team, nullptr);
    tap(team->openFormButton());
    PhoneButton *add = team->memberForm()->addButton();
    ASSERT_TRUE(add->isVisible());
    // Scrolls the button into view before its picture is taken.
    team->scrollArea()->ensureWidgetVisible(add, 0, 24);
    settle();
    // Converted to plain RGB so that a pixel can be compared directly with the colour value.
    const QImage shown = add->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Taken from the button's own colours, so the test follows the theme and holds no colour of
    // its own.
    const QRgb action = MainAppColors::of(add).primary().rgb();
    int filled = 0, label = 0, middle = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb px = shown.pixel(x, y);
            // Counts exact matches only. Blended pixels at the edges and around the letters drop
            // out, which is why the limit below is a share and not the whole area.
            if (px == action) ++filled;
            // The middle third of the height and the middle three fifths of the width, where the
            // label is expected. For a button of 300 by 48 pixels that is rows 17 to 31 and
            // columns 61 to 239, 2685 pixels in all.
            const bool inMiddle = y > shown.height() / 3 && y < 2 * shown.height() / 3 && x > shown.width() / 5 &&
                                  x < 4 * shown.width() / 5;
            if (!inMiddle) continue;
            ++middle;
            // A pixel counts as light when each of its channels is above 200.
            if (qRed(px) > 200 && qGreen(px) > 200 && qBlue(px) > 200) ++label;
        }
    const int all = shown.width() * shown.height();
    // More than 60 percent must have the action colour: with 300 by 48 pixels, more than 8640 of
    // 14400.
    EXPECT_GT(filled, all * 6 / 10) << "the fill: " << filled << " of " << all << " pixels";
    EXPECT_GT(label, middle / 100) << "the label: " << label << " light pixels of " << middle;
    // The upper limit catches a button without its fill, whose light background would pass the
    // lower limit. With 2685 pixels in the middle, the label needs more than 26 and fewer than
    // 1342.
    EXPECT_LT(label, middle / 2) << "the label: " << label << " light pixels of " << middle;
}

TEST_F(SignupStepsTest, AnAddedMemberIsANewHireWhosePinLivesOnlyInTheSharedMap) {
    // Holds the time at 5 March 2026 while the test runs, which makes the joining date below
    // predictable.
    const ScopedFixedClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    // The second round has no shop location, which brings out the substitute name for the place of
    // work.
    for (const QString &location : {QStringLiteral("Accra - Osu"), QString()}) {
        open(RouteRequests::signupTeam(record(location)));
        auto *team = page<SignupTeamView>();
        ASSERT_NE(team, nullptr);
        tap(team->openFormButton());
        TeamMemberForm *form = team->memberForm();
        // Each round opens a new team step, so the role starts at Sales again although the round
        // before left it at Manager.
        EXPECT_EQ(form->roleBox()->currentText(), QStringLiteral("Sales"));
        EXPECT_TRUE(form->pinField()->obscured());
        // Makes the PIN readable before the member is added, so that the end of the round can tell
        // whether this setting survives.
        click(form->pinField()->visibilityButton());
        // One step up from Sales selects Manager. The blanks around name, phone and e-mail test
        // the trimming.
        addMember(team, QStringLiteral("  Ama Owusu "), QStringLiteral(" 0241112222 "), QStringLiteral("123456"), -1,
                  QStringLiteral(" ama@freshfold.com "));
        ASSERT_EQ(team->team().size(), 1);
        const StaffMember m = team->team().first();
        // The prefix "ST-" has 3 characters, which leaves 8 for the rest of the id.
        EXPECT_TRUE(m.id.startsWith(QStringLiteral("ST-")) && m.id.size() == 11) << m.id.toStdString();
        EXPECT_EQ(m.name, QStringLiteral("Ama Owusu"));
        EXPECT_EQ(m.role, StaffRole::manager);
        EXPECT_EQ(m.status, StaffStatus::active);
        EXPECT_EQ(m.email, QStringLiteral("ama@freshfold.com"));
        EXPECT_EQ(m.phone, QStringLiteral("0241112222"));
        EXPECT_EQ(m.workLocation, location.isEmpty() ? QStringLiteral("Main Distribution Center") : location);
        EXPECT_EQ(m.branchPublicId, QStringLiteral("BR-MAIN"));
        // Stored as finished text and not as a date, so the wording itself is part of the check.
        EXPECT_EQ(m.joinedDate, QStringLiteral("March 5, 2026"));
        EXPECT_EQ(m.performanceRating, 5.0);
        EXPECT_EQ(m.shiftReliability, 100);
        EXPECT_EQ(m.reliabilityLabel, QStringLiteral("New Hire"));
        EXPECT_EQ(m.reliabilityNote, QStringLiteral("Just onboarded"));
        EXPECT_EQ((QStringList{m.metric1Label, m.metric1Value, m.metric2Label, m.metric2Value}),
                  (QStringList{"Efficiency", "\u2014", "Hours", "0h"}));
        EXPECT_TRUE(m.shiftNote.isEmpty() && m.attendance.isEmpty() && !m.deactivated);
        // The whole map is compared, so the PIN must be there under the new member's id and
        // nothing else beside it.
        EXPECT_EQ(*team->received().teamPins, (SignupData::PinMap{{m.id, QStringLiteral("123456")}}));
        EXPECT_FALSE(team->formOpen()) << "the form closes";
        ASSERT_EQ(team->memberRows().size(), 1);
        EXPECT_EQ(team->memberRows().first()->findChild<QLabel *>(QStringLiteral("teamMemberLine"))->text(),
                  QStringLiteral("Manager \u2022 0241112222"));
        // The form is read through the pointer taken before it closed, so closing must hide it and
        // not delete it.
        tap(team->openFormButton());
        EXPECT_TRUE(form->nameField()->text().isEmpty() && form->pinField()->text().isEmpty());
        EXPECT_EQ(form->roleBox()->currentText(), QStringLiteral("Manager")) << "the role stays";
        EXPECT_FALSE(form->pinField()->obscured()) << "so does the PIN's visibility";
    }
}

TEST_F(SignupStepsTest, RemovingAMemberTakesItsPinAndSkipCarriesTheTeamAsContinueDoes) {
    for (const char *button : {"teamSkip", "teamContinue"}) {
        // This copy shares its PIN map with the page, so the checks below can read the PINs from
        // here.
        SignupData received = record();
        open(RouteRequests::signupTeam(received));
        auto *team = page<SignupTeamView>();
        ASSERT_NE(team, nullptr);
        // The roles carry over from one call to the next: Manager, again Manager without a move,
        // then one down to Sales.
        addMember(team, QStringLiteral("Ama Owusu"), QStringLiteral("0241112222"), QStringLiteral("111111"), -1);
        addMember(team, QStringLiteral("Yaw Boateng"), QStringLiteral("0243334444"), QStringLiteral("222222"));
        addMember(team, QStringLiteral("Esi Darko"), QStringLiteral("0245556666"), QStringLiteral("333333"), 1);
        ASSERT_EQ(team->team().size(), 3);
        // Taken before the removal, as afterwards the same position holds the next member.
        const QString yaw = team->team()[1].id;
        QWidget *row = team->memberRows()[1];
        tap(row->findChild<IconButton *>(QStringLiteral("teamMemberRemove")));
        // Lets work that the click left in the event queue run before team and rows are counted.
        QCoreApplication::processEvents();
        EXPECT_EQ(team->team().size(), 2);
        EXPECT_FALSE(received.teamPins->contains(yaw)) << "its PIN went with it";
        EXPECT_EQ(received.teamPins->size(), 2);
        EXPECT_EQ(team->memberRows().size(), 2);

        // Typed into an open form but not added: a skip leaves it out; "Continue" says
        // what is missing, and goes on once the form is empty again.
        tap(team->openFormButton());
        retype(team->memberForm()->nameField(), QStringLiteral("Not Added"));
        // Only "Continue" looks at the open form. The name without a phone holds it back; once the
        // name is emptied, the form counts as unused and the step can be left.
        if (qstrcmp(button, "teamContinue") == 0) {
            tap(team->continueButton());
            settle();
            EXPECT_EQ(path(), QStringLiteral("/signupTeam"));
            EXPECT_EQ(messageOf(team->memberForm()->phoneField()), QStringLiteral("Phone number is required"));
            retype(team->memberForm()->nameField(), QString());
        }
        tap(findByName<QWidget>(team, QString::fromLatin1(button)));
        settle();
        auto *review = page<SignupDoneView>();
        ASSERT_NE(review, nullptr) << button;
        // Three were added and one removed, and "Not Added" isn't counted by either button.
        EXPECT_EQ(review->rowValue(QStringLiteral("Team")), QStringLiteral("2 members"));
        EXPECT_EQ(review->createButton()->text(), QStringLiteral("Create Account"));
    }
}

// "Continue" with a member typed into the open form: a complete one joins the team with
// its PIN, one with something missing keeps the step and says what under each field, and
// a form holding nothing but blanks is no member.
TEST_F(SignupStepsTest, ContinueTakesTheMemberTypedIntoTheOpenFormOrSaysWhatIsMissing) {
    const QString badPin = QStringLiteral("Enter a 6-digit security code");
    // An empty list of messages marks a case that moves on to the review, unlike a list of four
    // empty strings.
    struct Case {
        const char *name, *phone, *email, *pin;
        QStringList messages; // name, phone, e-mail, PIN; empty when the member is taken
    };
    // The first case is complete, the last holds only blanks, and the five between lack something
    // or have one bad value. The expected messages appear only under the fields concerned, so a
    // valid phone stays quiet next to a missing name.
    const Case cases[] = {
        {"  Esi Darko ", "0245556666", "esi@freshfold.com", "333333", {}},
        {"Esi Darko", "", "", "", {"", "Phone number is required", "Email address is required", badPin}},
        {"", "0245556666", "", "", {"Please enter the member's name", "", "Email address is required", badPin}},
        {"", "", "", "333333", {"Please enter the member's name", "Phone number is required", "Email address is required", ""}},
        {"Esi Darko", "0245556666", "esi.freshfold.com", "333333", {"", "", "Enter a valid email address", ""}},
        {"Esi Darko", "0245556666", "esi@freshfold.com", "33333", {"", "", "", badPin}},
        {" ", "  ", "", "", {}},
    };
    // A short phone: scrolled down to "Continue", the form's top is out of view.
    openApp(QSize(375, 667));
    for (const Case &c : cases) {
        // Name and PIN together tell the cases apart in a failure message, as several share the
        // same name.
        const QString label = QString::fromUtf8(c.name) + QLatin1Char('/') + QString::fromUtf8(c.pin);
        SignupData received = record();
        open(RouteRequests::signupTeam(received));
        auto *team = page<SignupTeamView>();
        ASSERT_NE(team, nullptr);
        // One member is in the team beforehand, so the counts below are 1 if the form's content
        // wasn't taken and 2 if it was.
        addMember(team, QStringLiteral("Ama Owusu"), QStringLiteral("0241112222"), QStringLiteral("111111"));
        tap(team->openFormButton());
        TeamMemberForm *form = team->memberForm();
        retype(form->nameField(), QString::fromUtf8(c.name));
        retype(form->phoneField(), QString::fromUtf8(c.phone));
        retype(form->emailField(), QString::fromUtf8(c.email));
        retype(form->pinField(), QString::fromUtf8(c.pin));
        settle();
        // Scrolls to the very bottom, so that a field with an error has to be brought back into
        // view by the page and not by the test.
        team->scrollArea()->verticalScrollBar()->setValue(team->scrollArea()->verticalScrollBar()->maximum());
        tap(team->continueButton());
        settle();
        if (!c.messages.isEmpty()) {
            EXPECT_EQ(path(), QStringLiteral("/signupTeam")) << label.toStdString();
            EXPECT_EQ((QStringList{messageOf(form->nameField()), messageOf(form->phoneField()),
                                   messageOf(form->emailField()), messageOf(form->pinField())}),
                      c.messages)
                << label.toStdString();
            EXPECT_EQ(team->team().size(), 1) << label.toStdString();
            // A refused member must not leave a PIN in the shared map either.
            EXPECT_EQ(received.teamPins->size(), 1) << label.toStdString();
            EXPECT_TRUE(team->formOpen());
            EXPECT_EQ(form->nameField()->text(), QString::fromUtf8(c.name)) << "what was typed stays";
            // The first field that says what is missing is brought into view.
            for (AuthTextField *field : {form->nameField(), form->phoneField(), form->emailField(), form->pinField()})
                if (field->error()) {
                    QWidget *viewport = team->scrollArea()->viewport();
                    // The field's corner is converted to the viewport's coordinates, and the whole
                    // field has to lie inside, not just a part of it.
                    EXPECT_TRUE(viewport->rect().contains(QRect(field->mapTo(viewport, QPoint(0, 0)), field->size())))
                        << label.toStdString();
                    break;
                }
            continue;
        }
        auto *review = page<SignupDoneView>();
        ASSERT_NE(review, nullptr) << label.toStdString();
        // Separates the two cases that move on: the trimmed name is "Esi Darko" in one and empty
        // in the other.
        const bool typed = !QString::fromUtf8(c.name).trimmed().isEmpty();
        EXPECT_EQ(review->rowValue(QStringLiteral("Team")), typed ? QStringLiteral("2 members") : QStringLiteral("1 member"));
        ASSERT_EQ(review->received().team.size(), typed ? 2 : 1);
        if (!typed) continue;
        // The member from the form is added behind the one already there, so it is the last.
        const StaffMember esi = review->received().team.last();
        EXPECT_EQ(esi.name, QStringLiteral("Esi Darko"));
        // Nobody touched the role in this test, so it keeps the form's starting value.
        EXPECT_EQ(esi.role, StaffRole::sales);
        EXPECT_EQ(esi.email, QStringLiteral("esi@freshfold.com"));
        // value() gives an empty string for an unknown id, so a PIN stored under another key would
        // fail here.
        EXPECT_EQ(received.teamPins->value(esi.id), QStringLiteral("333333"));
        EXPECT_EQ(received.teamPins->size(), 2);
    }
}

TEST_F(SignupStepsTest, TheReviewSummarisesTheRecord) {
    struct Case {
        QString phone, location;
        int members;
        QString phoneShown, locationShown, teamShown;
    };
    // The prefix "+233 " goes in front of the phone as typed, leading zero included, but an empty
    // phone gets a dash without it. An empty location becomes "Your shop", and the team line has
    // separate wordings for none, one and several.
    const Case cases[] = {
        {QStringLiteral("024 123 4567"), QStringLiteral("Accra - Osu"), 0, QStringLiteral("+233 024 123 4567"),
         QStringLiteral("Accra - Osu"), QStringLiteral("Added later")},
        {QString(), QString(), 1, QStringLiteral("\u2014"), QStringLiteral("Your shop"), QStringLiteral("1 member")},
        {QStringLiteral("0241"), QStringLiteral("Kumasi"), 2, QStringLiteral("+233 0241"), QStringLiteral("Kumasi"),
         QStringLiteral("2 members")},
    };
    for (const Case &c : cases) {
        SignupData data = record(c.location);
        data.profile.phone = c.phone;
        // The members carry nothing but an id, which is enough because the summary is only checked
        // for their number.
        for (int i = 0; i < c.members; ++i) {
            StaffMember m;
            m.id = generateStaffId();
            data.team << m;
        }
        open(RouteRequests::signupDone(data));
        auto *review = page<SignupDoneView>();
        ASSERT_NE(review, nullptr);
        EXPECT_EQ(review->rowValue(QStringLiteral("Owner")), QStringLiteral("Kwame Mensah"));
        EXPECT_EQ(review->rowValue(QStringLiteral("Email")), QStringLiteral("kwame@freshfold.com"));
        EXPECT_EQ(review->rowValue(QStringLiteral("Phone")), c.phoneShown);
        EXPECT_EQ(review->rowValue(QStringLiteral("Team")), c.teamShown);
        // Location and shop name are found by their labels' object names, whereas the other values
        // are read through rowValue.
        EXPECT_EQ(findByName<QLabel>(review, QStringLiteral("summaryLocation"))->text(), c.locationShown);
        EXPECT_EQ(findByName<QLabel>(review, QStringLiteral("summaryShopName"))->text(), QStringLiteral("Fresh Fold"));
    }
}

} // namespace
