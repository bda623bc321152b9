// The sign-in and sign-up controls, driven with real taps and keys.

#include "phone_fixture.h"

#include "features/auth/views/auth_footer.h"
#include "features/auth/views/auth_header.h"
#include "features/auth/views/auth_phone_field.h"
#include "features/auth/views/auth_primary_button.h"
#include "features/auth/views/auth_text_field.h"
#include "features/auth/views/dotted_circle_painter.h"
#include "features/auth/views/onboarding_stepper.h"
#include "features/auth/views/signup_image_upload.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

using namespace corvela;
using namespace corvela::auth;
using namespace corvela::test;

namespace {

// Shows the sign-in and sign-up controls in a plain host widget instead of in their screens, and
// drives them through clicks and keys. Each test builds a control as a child of the host and
// passes it to add(), which places it in the column and waits until the window is exposed; only
// then can it be clicked or grabbed. Controls added earlier stay in the column, so one test can
// compare several or move the focus between them.
class AuthControlsTest : public PhoneTest {
protected:
    void SetUp() override {
        PhoneTest::SetUp();
        host = std::make_unique<QWidget>();
        host->resize(kPhoneSmall);
        column = new QVBoxLayout(host.get());
    }
    void TearDown() override {
        // The host is destroyed, and its controls with it, while the base fixture is still set up;
        // SetUp builds them in the reverse order.
        host.reset();
        PhoneTest::TearDown();
    }
    // Hands w back, so a test can create and add a control in one expression. The host owns the
    // widget from then on.
    template <typename T> T *add(T *w) {
        column->addWidget(w);
        w->show();
        host->show();
        // A window that is never exposed is reported here, but the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get(), kHangDeadlineMs));
        return w;
    }
    std::unique_ptr<QWidget> host;
    // Owned by the host it is installed on, so it must not be used once the host is reset.
    QVBoxLayout *column = nullptr;
};

TEST_F(AuthControlsTest, APasswordFieldStartsHiddenAndItsButtonFlipsIt) {
    AuthTextField::Options o;
    o.label = QStringLiteral("Password");
    o.password = true;
    auto *field = add(new AuthTextField(o, host.get()));
    typeText(field->edit(), QStringLiteral("secret-1"));
    ASSERT_NE(field->visibilityButton(), nullptr);
    EXPECT_TRUE(field->obscured());
    // obscured() is the field's own state and the echo mode is what Qt draws by; the two have to
    // change together.
    EXPECT_EQ(field->edit()->echoMode(), QLineEdit::Password);
    click(field->visibilityButton());
    EXPECT_FALSE(field->obscured());
    EXPECT_EQ(field->edit()->echoMode(), QLineEdit::Normal);
    click(field->visibilityButton());
    EXPECT_TRUE(field->obscured());
    EXPECT_EQ(field->text(), QStringLiteral("secret-1")) << "flipping keeps the text";
    EXPECT_EQ(field->visibilityButton()->focusPolicy(), Qt::NoFocus) << "\"next\" skips it";

    AuthTextField::Options plain;
    plain.label = QStringLiteral("Your Full Name");
    auto *name = add(new AuthTextField(plain, host.get()));
    // Without the password option there is no button at all, not merely a hidden one.
    EXPECT_EQ(name->visibilityButton(), nullptr);
    EXPECT_FALSE(name->obscured());
    EXPECT_EQ(name->edit()->echoMode(), QLineEdit::Normal);
}

TEST_F(AuthControlsTest, TheRuleRunsOnlyWhenTheFormIsCheckedAndItsMessageShowsUnderTheField) {
    AuthTextField::Options o;
    o.label = QStringLiteral("Laundry Shop Name");
    o.rule = authRules::shopName;
    auto *field = add(new AuthTextField(o, host.get()));
    // Blanks only: the text is not empty, yet the rule has to treat it as a missing name.
    typeText(field->edit(), QStringLiteral("   "));
    EXPECT_FALSE(field->error()) << "not while typing";
    EXPECT_FALSE(field->validate());
    EXPECT_EQ(field->error(), QStringLiteral("Please enter your shop name"));
    auto *message = field->findChild<QLabel *>(QStringLiteral("authFieldMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), QStringLiteral("Please enter your shop name"));
    // The property marks the line edit itself and must come and go with the message below it.
    EXPECT_TRUE(field->edit()->property("invalid").toBool());
    typeText(field->edit(), QStringLiteral("Fresh Fold"));
    // A check that passes also clears what the failed one left behind, both message and mark.
    EXPECT_TRUE(field->validate());
    EXPECT_FALSE(message->isVisible());
    EXPECT_FALSE(field->edit()->property("invalid").toBool());
}

TEST_F(AuthControlsTest, TheKeyboardActionMovesOnOrLetsGoAndRunsTheSubmitAction) {
    int submitted = 0;
    AuthTextField::Options first;
    first.label = QStringLiteral("Phone");
    first.action = KeyboardAction::next;
    AuthTextField::Options last;
    last.label = QStringLiteral("Password");
    last.password = true;
    last.action = KeyboardAction::done;
    last.submit = [&] { ++submitted; };
    auto *a = add(new AuthTextField(first, host.get()));
    auto *b = add(new AuthTextField(last, host.get()));
    // Qt gives the keyboard focus only within an active window, so the test activates the host and
    // waits for the focus to arrive.
    host->activateWindow();
    a->edit()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return a->edit()->hasFocus(); }));
    pressKeyOnFocus(Qt::Key_Return);
    EXPECT_TRUE(b->edit()->hasFocus()) << "\"next\" goes to the next field";
    EXPECT_EQ(submitted, 0);
    // The key goes to whatever holds the focus, so this one reaches the second field only because
    // the first Return moved it there.
    pressKeyOnFocus(Qt::Key_Return);
    EXPECT_FALSE(b->edit()->hasFocus()) << "\"done\" lets the focus go";
    EXPECT_EQ(submitted, 1);
}

TEST_F(AuthControlsTest, ThePhoneFieldKeepsWhatWasTypedAndTheCountryCodeIsNeverPartOfIt) {
    auto *field = add(new PhoneTextField(authRules::loginPhone, host.get()));
    EXPECT_EQ(field->label(), QStringLiteral("Phone Number"));
    EXPECT_EQ(field->edit()->placeholderText(), QStringLiteral("Phone number"));
    EXPECT_EQ(field->countryBox()->text(), QStringLiteral("+233"));
    EXPECT_EQ(field->countryBox()->focusPolicy(), Qt::NoFocus);
    click(field->countryBox());
    EXPECT_FALSE(field->countryBox()->hasFocus());
    // 32767 is the default maximum length of a QLineEdit, so the field has set no limit of its
    // own.
    EXPECT_EQ(field->edit()->maxLength(), 32767) << "no length limit";
    // Starts and ends with a blank and is 26 characters long, so trimming, filtering or cutting
    // would each show.
    const QString typed = QStringLiteral(" 024 abc 1234567890 12345 ");
    typeText(field->edit(), typed);
    EXPECT_EQ(field->text(), typed) << "letters, blanks and any length, exactly as typed";
    EXPECT_FALSE(field->text().contains(QStringLiteral("+233")));
    EXPECT_FALSE(field->obscured());
    EXPECT_EQ(field->autofillHints(), QStringList{QStringLiteral("telephoneNumber")});
}

TEST_F(AuthControlsTest, TheBusyPrimaryButtonIgnoresTapsAndShowsItsSpinnerInsteadOfTheLabel) {
    auto *button = add(new AuthPrimaryButton(QStringLiteral("Log In"), host.get()));
    int runs = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++runs; });
    EXPECT_EQ(button->height(), 56);
    click(button);
    EXPECT_EQ(runs, 1);
    button->setBusy(true);
    // Grabbed before the ignored click, for comparison with the ready state further down.
    const QImage busy = button->grab().toImage();
    click(button);
    EXPECT_EQ(runs, 1) << "busy: no action";
    button->setBusy(false);
    const QImage ready = button->grab().toImage();
    EXPECT_NE(busy, ready) << "the spinner in place of the label, the fill faded";
    click(button);
    // The count goes from 1 to 2, so the click made while busy was dropped and not kept for later.
    EXPECT_EQ(runs, 2);
}

TEST_F(AuthControlsTest, TheStepperTicksThePastStepsAndHighlightsTheCurrentOne) {
    struct Case {
        OnboardingStep step;
        QStringList markers;
    };
    // Steps already passed carry a tick, while the current one and those ahead keep their numbers.
    // At "team" the first two are ticked and 3 is current.
    const Case cases[] = {
        {OnboardingStep::account, {"1", "2", "3", "4"}},
        {OnboardingStep::business, {"\u2713", "2", "3", "4"}},
        {OnboardingStep::team, {"\u2713", "\u2713", "3", "4"}},
        {OnboardingStep::done, {"\u2713", "\u2713", "\u2713", "4"}},
    };
    for (const Case &c : cases) {
        auto *stepper = add(new OnboardingStepper(c.step, host.get()));
        QStringList markers;
        for (int i = 0; i < 4; ++i) markers << stepper->marker(i);
        EXPECT_EQ(markers, c.markers) << int(c.step);
        // The value of the step doubles as its position counted from 0, which is also how the pill
        // loop uses it.
        EXPECT_EQ(stepper->currentPosition(), int(c.step));
        // The current pill is filled with the panel colour, the others are white.
        const QImage image = stepper->grab().toImage();
        // Four pills have three gaps of 6 between them, 18 in all. A stepper 358 wide gives (358 -
        // 18) / 4 = 85, so its pills start at 0, 91, 182 and 273.
        const int pill = (stepper->width() - 18) / 4;
        for (int i = 0; i < 4; ++i) {
            // The sample lies 6 in from the pill's left edge and 6 above the bottom; with pills of
            // 85 the second is read at x = 97.
            const QColor at = image.pixelColor(i * (pill + 6) + 6, stepper->height() - 6);
            // Compares two truth values, so it fails for a current pill left white as well as for
            // another pill that is filled.
            EXPECT_EQ(at == QColor(Qt::white), i != int(c.step)) << int(c.step) << " pill " << i;
        }
    }
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // the macro's arguments.
    EXPECT_EQ((QStringList{OnboardingStepper::caption(0), OnboardingStepper::caption(1), OnboardingStepper::caption(2),
                           OnboardingStepper::caption(3)}),
              (QStringList{"Account", "Business", "Team", "Review"}));
}

TEST_F(AuthControlsTest, TheDottedCircleOfA120WideTileHas38DashesOf6UnitsOnARadiusOf59) {
    const QList<DottedCirclePainter::Dash> dashes = DottedCirclePainter::dashes(120);
    ASSERT_EQ(dashes.size(), 38);
    EXPECT_DOUBLE_EQ(DottedCirclePainter::radius(120), 59);
    // The angles are laid out on a radius of 60, half the tile, although radius() gives 59. The
    // circumference is about 376.99, and a dash starts every 10 units: 38 dashes start at 0 to
    // 370.
    const double circumference = 2 * std::numbers::pi * 60;
    for (qsizetype i = 0; i < dashes.size(); ++i) {
        // The sweep is in radians: 6 units on a radius of 60 are 0.1.
        EXPECT_NEAR(dashes[i].sweep / (2 * std::numbers::pi) * circumference, 6.0, 1e-9);
        EXPECT_NEAR(dashes[i].start / (2 * std::numbers::pi) * circumference, 10.0 * double(i), 1e-9);
    }
    // The last dash runs from 370 to 376, just short of the full 376.99, so it can't overlap the
    // first.
    EXPECT_LT(dashes.back().start + dashes.back().sweep, 2 * std::numbers::pi) << "the last dash ends before the first";
}

TEST_F(AuthControlsTest, TheUploadTileRunsItsActionFromAnywhereOnIt) {
    auto *tile = add(new SignupImageUpload(host.get()));
    EXPECT_EQ(tile->size(), QSize(120, 120));
    int taps = 0;
    QObject::connect(tile, &QAbstractButton::clicked, [&] { ++taps; });
    // A point near the left edge, halfway down, away from the middle of the tile.
    click(tile, QPoint(10, 60));
    click(tile);
    EXPECT_EQ(taps, 2);
}

TEST_F(AuthControlsTest, OnlyTheFootersActionTextReactsAndTheHeaderShowsTheBrandWhenAsked) {
    int runs = 0;
    auto *footer = add(new AuthFooter(QStringLiteral("Don't have an account?"), QStringLiteral(" Sign Up"),
                                      [&] { ++runs; }, host.get()));
    // The prompt is plain text beside the action, and clicking it must not run the callback.
    click(footer->prompt());
    EXPECT_EQ(runs, 0);
    click(footer->actionButton());
    EXPECT_EQ(runs, 1);
    // The leading blank belongs to the label and is kept as passed in.
    EXPECT_EQ(footer->actionButton()->text(), QStringLiteral(" Sign Up"));

    // The third argument asks for the brand row; with false, as below, brandRow() is null.
    auto *branded = add(new AuthHeader(QStringLiteral("Welcome Back"), QStringLiteral("Sign in"), true, host.get()));
    ASSERT_NE(branded->brandRow(), nullptr);
    EXPECT_NE(branded->brandRow()->findChild<QLabel *>(QStringLiteral("authBrandCaption")), nullptr);
    auto *plain = add(new AuthHeader(QStringLiteral("Create Account"), QStringLiteral("Step 1"), false, host.get()));
    EXPECT_EQ(plain->brandRow(), nullptr);
    EXPECT_EQ(plain->title(), QStringLiteral("Create Account"));
}

} // namespace
