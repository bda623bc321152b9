/*
 * Collects the details of a new shop, checks them and creates the account. submit() takes one
 * snapshot through input(), runs it through signUpValidationError() and shows the first problem,
 * or starts the coroutine signUp() with a trimmed profile. signUp() registers and logs in, reports
 * a failure back to the form, and otherwise settles the new shop before it sets the shared auth
 * state. While it runs, the form is busy and the way back is closed.
 */
#include "desktop/pages/auth/sign_up_form.h"

#include "core/async/fire_and_forget.h"
#include "core/formatters/typed_input.h"
#include "core/network/api_error.h"
#include "desktop/controls/busy_button.h"
#include "desktop/controls/field.h"
#include "desktop/controls/icons.h"
#include "desktop/controls/info_bar.h"
#include "desktop/controls/password_box.h"
#include "desktop/desktop_theme.h"
#include "desktop/pages/auth/auth_form_parts.h"
#include "desktop/pages/auth/sign_up_steps.h"
#include "features/auth/data/auth_state.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace corvela::desk {

namespace {
constexpr char16_t kBackGlyph = 0xE5C4; // arrow_back
}

// The first entry is also the default that the constructor gives to businessType_, so the order
// matters.
const QStringList SignUpForm::kBusinessTypes{QStringLiteral("Laundry & Dry Cleaning"), QStringLiteral("Wash & Fold"),
                                             QStringLiteral("Dry Cleaning Only"), QStringLiteral("Laundry Delivery"),
                                             QStringLiteral("Other")};

// Tests the fields from top to bottom and returns the first problem, or nothing when all pass.
// Location and business type are not checked. Text fields are judged after trimming, as submit()
// trims them too.
std::optional<QString> signUpValidationError(const SignUpInput &in) {
    if (in.name.trimmed().isEmpty()) return QStringLiteral("Enter your name.");
    if (nameTooLong(in.name.trimmed())) return nameTooLongSentence();
    if (in.shopName.trimmed().isEmpty()) return QStringLiteral("Enter your shop name.");
    if (nameTooLong(in.shopName.trimmed())) return nameTooLongSentence();
    // Counts characters, not digits, so inner spaces count: "024 123" has 7 and passes, "024 12"
    // has 6 and does not.
    if (in.phone.trimmed().size() < 7) return QStringLiteral("Enter a valid phone number.");
    const QString email = in.email.trimmed();
    // An empty email is fine because the field is optional. Otherwise only the "@" is looked for.
    if (!email.isEmpty() && !email.contains(QLatin1Char('@'))) return QStringLiteral("Enter a valid email or leave it empty.");
    // The password is taken as typed, with any spaces at its ends, because submit() also passes it
    // on untrimmed.
    if (in.password.size() < 8) return QStringLiteral("Use a password of at least 8 characters.");
    // Comes after the length test, so a short password is reported as short even when the two also
    // differ.
    if (in.confirmation != in.password) return QStringLiteral("The passwords don't match.");
    return std::nullopt;
}

SignUpForm::SignUpForm(DesktopServices services, QWidget *parent)
    : QWidget(parent), services_(std::move(services)), businessType_(kBusinessTypes.first()) {
    setObjectName(QStringLiteral("signUpForm"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    back_ = authLinkButton(QStringLiteral("Back to sign in"), this);
    back_->setObjectName(QStringLiteral("signup-back"));
    back_->setIcon(glyphIcon(kBackGlyph, desktopThemeAt(this)->accent.normal, 16, 4));
    column->addWidget(back_, 0, Qt::AlignLeft);
    column->addSpacing(10);
    column->addWidget(authHeading(QStringLiteral("Create your shop account"), this));
    column->addSpacing(6);
    column->addWidget(authLead(QStringLiteral("You can add staff, branches and your tax rate after signing in."), this));
    column->addSpacing(20);

    errorBox_ = authErrorBox(QStringLiteral("Check your details"), this, &error_);
    error_->setObjectName(QStringLiteral("signup-error"));
    column->addWidget(errorBox_);

    auto line = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };
    name_ = line("signup-name");
    shopName_ = line("signup-shop-name");
    phone_ = line("signup-phone");
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    email_ = line("signup-email");
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    location_ = line("signup-location");
    location_->setPlaceholderText(QStringLiteral("e.g. Accra - Osu"));
    type_ = new QComboBox(this);
    type_->setObjectName(QStringLiteral("signup-business-type"));
    // Selects the first entry before the slot further down is connected, so that slot never hears
    // of it. This is why businessType_ already gets the same value in the initializer list.
    type_->addItems(kBusinessTypes);
    // Its longest entry must not widen its column beyond the other one.
    type_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    type_->setMinimumContentsLength(8);
    password_ = new PasswordBox(this);
    password_->setObjectName(QStringLiteral("signup-password"));
    password_->setRevealWhileHeld(true);
    confirm_ = new PasswordBox(this);
    confirm_->setObjectName(QStringLiteral("signup-confirm"));
    confirm_->setRevealWhileHeld(true);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(14);
    // Equal stretches give both columns the same width: in a form 420 px wide each gets (420 - 14)
    // / 2 = 203 px, unless a field needs more.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Aligned to the top because neighbours can differ in height: the phone number has a hint and
    // the email beside it has none. Without this the shorter field could sit lower than the other.
    grid->addWidget(new Field(QStringLiteral("Your name"), name_, {}, this), 0, 0, Qt::AlignTop);
    grid->addWidget(new Field(QStringLiteral("Shop name"), shopName_, {}, this), 0, 1, Qt::AlignTop);
    grid->addWidget(new Field(QStringLiteral("Phone number"), phone_, QStringLiteral("You sign in with this."), this), 1,
                    0, Qt::AlignTop);
    grid->addWidget(new Field(QStringLiteral("Email (optional)"), email_, {}, this), 1, 1, Qt::AlignTop);
    grid->addWidget(new Field(QStringLiteral("Location"), location_, {}, this), 2, 0, Qt::AlignTop);
    grid->addWidget(new Field(QStringLiteral("Business type"), type_, {}, this), 2, 1, Qt::AlignTop);
    grid->addWidget(new Field(QStringLiteral("Password"), password_, QStringLiteral("At least 8 characters."), this), 3,
                    0, Qt::AlignTop);
    grid->addWidget(new Field(QStringLiteral("Confirm password"), confirm_, {}, this), 3, 1, Qt::AlignTop);
    column->addLayout(grid);
    column->addSpacing(22);

    submit_ = new BusyButton(QStringLiteral("Create account"), this);
    submit_->setObjectName(QStringLiteral("signup-submit"));
    submit_->setMinimumHeight(40);
    column->addWidget(submit_);

    connect(back_, &QPushButton::clicked, this, &SignUpForm::backRequested);
    connect(type_, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        // A combo box without a selection reports an empty text; the last real choice is kept
        // then.
        if (!text.isEmpty()) businessType_ = text;
    });
    // Only the last field submits on Return; in the earlier ones the form is usually still
    // incomplete.
    connect(confirm_, &QLineEdit::returnPressed, this, &SignUpForm::submit);
    connect(submit_, &QPushButton::clicked, this, &SignUpForm::submit);
    // Focus is set from the event loop, after the page has placed the form. The context name_
    // cancels the call if the field is gone by then.
    QTimer::singleShot(0, name_, [name = name_] { name->setFocus(Qt::OtherFocusReason); });
}

// Hiding the box leaves the last message in the bar, so a hidden box has to count as no error.
QString SignUpForm::error() const { return errorBox_->isHidden() ? QString() : error_->message(); }

void SignUpForm::setBusy(bool busy) {
    busy_ = busy;
    submit_->setBusy(busy);
    // Going back makes the page delete this form, so the button is off while the account is being
    // created.
    back_->setEnabled(!busy);
}

void SignUpForm::showError(const QString &message) { showAuthError(errorBox_, error_, message); }

// The values are matched by position, so their order has to follow the members of SignUpInput. The
// business type comes from businessType_, not from the drop-down.
SignUpInput SignUpForm::input() const {
    return {name_->text(),     shopName_->text(), phone_->text(),     email_->text(),
            location_->text(), businessType_,     password_->text(), confirm_->text()};
}

void SignUpForm::submit() {
    // Guards against Return in the confirmation field, which does not pass through the busy
    // button.
    if (busy_) return;
    const SignUpInput in = input();
    if (const std::optional<QString> problem = signUpValidationError(in)) {
        showError(*problem);
        return;
    }
    // Set before signUp() is called, since the task runs at once up to its first wait and may
    // clear the flag again by itself.
    setBusy(true);
    showError(QString());
    ShopProfile profile;
    profile.ownerName = in.name.trimmed();
    profile.email = in.email.trimmed();
    profile.phone = in.phone.trimmed();
    profile.shopName = in.shopName.trimmed();
    profile.location = in.location.trimmed();
    profile.businessType = in.businessType;
    fireAndForget(signUp(QPointer<SignUpForm>(this), services_, std::move(profile), in.password),
                  QStringLiteral("Creating the shop account"));
}

// Static and given copies, so that it can go on after the form is deleted. self has to be checked
// after each wait before the form is used.
QCoro::Task<void> SignUpForm::signUp(QPointer<SignUpForm> self, DesktopServices services, ShopProfile profile,
                                     QString password) {
    std::optional<QString> message;
    try {
        AuthRepository repository = services.makeAuthRepository();
        // profile is not moved here because settleNewShop() needs it after the sign-up.
        SignupData data(profile, password);
        auto signingUp = repository.signUpAndLogin(std::move(data));
        message = co_await signingUp;
    } catch (...) {
        // Turns an exception into a message, so it takes the same path below as a failure that the
        // repository reports. No message means success.
        message = errorText(std::current_exception());
    }
    // With the form gone, the coroutine ends here: the shop is not settled and the signed-in state
    // is not set.
    if (!self) co_return;
    if (message) {
        self->setBusy(false);
        self->showError(*message);
        co_return;
    }
    auto settling = settleNewShop(services, profile);
    // Awaited before setLoggedIn(), so the shop is settled by the time anything reacts to the new
    // state.
    co_await settling;
    // The form may have been deleted during the second wait, so self is tested again.
    if (self) authState().setLoggedIn(true);
}

} // namespace corvela::desk
