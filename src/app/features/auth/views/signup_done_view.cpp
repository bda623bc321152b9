/*
 * Shows the collected record as a read-only summary and runs the registration behind the button.
 * create() raises creating_ and starts the coroutine run(), which signs up, settles the new shop,
 * shows the result for a moment, sets the login state and goes home. The flags creating_, created_
 * and registered_ are the whole state of the button, and a change to them shows only once
 * showState() is called. The page can go away during each wait, so run() tests for it before
 * touching the page again.
 */
#include "features/auth/views/signup_done_view.h"

#include "core/async/fire_and_forget.h"
#include "core/navigations/route_request.h"
#include "core/network/api_error.h"
#include "features/auth/data/auth_state.h"
#include "features/auth/data/new_shop_settle.h"
#include "features/auth/views/auth_palette.h"
#include "features/auth/views/auth_primary_button.h"
#include "features/auth/views/auth_services.h"
#include "phone_widgets/phone_api.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/phone_timings.h"
#include "phone_widgets/snack_bar.h"
#include "ui/main_app_colors.h"

#include <QCoro/QCoroTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvela::auth {

const QString SignupDoneView::kCreate = QStringLiteral("Create Account");
const QString SignupDoneView::kCreated = QStringLiteral("Account Created");

namespace {

constexpr char16_t kRocket = 0xEB9B;
constexpr char16_t kPerson = 0xE7FD;
constexpr char16_t kEmail = 0xE0BE;
constexpr char16_t kPhone = 0xE0CD;
constexpr char16_t kGroup = 0xE7EF;

// The icon is a character of the icon font, so it is sized through the font and coloured like
// text.
QLabel *glyphLabel(char16_t code, int size, const QColor &color, QWidget *parent) {
    auto *label = new QLabel(glyph(code), parent);
    label->setFont(phoneIconFont(size));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return label;
}

// The object names and the "label" property are what rowValue() searches by; changing one of them
// here makes it return an empty string.
QWidget *summaryRow(char16_t icon, const QString &label, const QString &value, QWidget *parent) {
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("summaryRow"));
    row->setProperty("label", label);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(12);
    layout->addWidget(glyphLabel(icon, 20, kAuthGrey, row));
    auto *name = new QLabel(label, row);
    name->setFont(phoneFont(14, 600));
    name->setStyleSheet(QStringLiteral("color: %1;").arg(kAuthGrey.name()));
    layout->addWidget(name);
    auto *shown = new QLabel(value, row);
    shown->setObjectName(QStringLiteral("summaryValue"));
    shown->setFont(phoneFont(14, 700));
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    shown->setWordWrap(true);
    // The stretch of 1 hands the value all the width left over, so a long name wraps at the right
    // edge while the label keeps its size.
    layout->addWidget(shown, 1);
    return row;
}

QWidget *summaryCard(const SignupData &data, QWidget *parent) {
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("signupSummary"));
    // The id selectors keep fill and border on the card itself; a rule without them would pass to
    // the labels inside. The single arg() fills both places marked %1.
    card->setStyleSheet(QStringLiteral("#signupSummary { background-color: #FFFFFF; border: 1px solid %1;"
                                       " border-radius: 20px; }"
                                       " #signupSummaryDivider { background-color: %1; }")
                            .arg(kAuthBorder.name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 18, 18, 14);
    column->setSpacing(0);

    const QColor primary = MainAppColors::of(parent).kPrimaryColor();
    auto *top = new QHBoxLayout;
    top->setSpacing(14);
    auto *tile = glyphLabel(phoneGlyphs::kLaundry, 26, primary, card);
    tile->setAlignment(Qt::AlignCenter);
    tile->setFixedSize(48, 48);
    // This replaces the style sheet set by glyphLabel(), so the text colour has to be given again.
    // The tint needs HexArgb, as the plain colour name leaves out the alpha.
    tile->setStyleSheet(QStringLiteral("color: %1; background-color: %2; border-radius: 14px;")
                            .arg(primary.name(), withAlpha(primary, 0.12).name(QColor::HexArgb)));
    top->addWidget(tile);
    auto *words = new QVBoxLayout;
    words->setSpacing(2);
    auto *shop = new QLabel(data.profile.shopName, card);
    shop->setObjectName(QStringLiteral("summaryShopName"));
    shop->setFont(phoneFont(17, 800));
    shop->setWordWrap(true);
    auto *location = new QLabel(data.profile.location.isEmpty() ? QStringLiteral("Your shop") : data.profile.location, card);
    location->setObjectName(QStringLiteral("summaryLocation"));
    location->setFont(phoneFont(13, 500));
    location->setWordWrap(true);
    location->setStyleSheet(QStringLiteral("color: %1;").arg(kAuthGrey.name()));
    words->addWidget(shop);
    words->addWidget(location);
    top->addLayout(words, 1);
    column->addLayout(top);
    column->addSpacing(14);
    auto *divider = new QWidget(card);
    divider->setObjectName(QStringLiteral("signupSummaryDivider"));
    // Has the widget paint the background given by the card's style sheet, which at a height of 1
    // makes a thin line.
    divider->setAttribute(Qt::WA_StyledBackground, true);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    column->addSpacing(8);
    column->addWidget(summaryRow(kPerson, QStringLiteral("Owner"), data.profile.ownerName, card));
    column->addWidget(summaryRow(kEmail, QStringLiteral("Email"), data.profile.email, card));
    column->addWidget(summaryRow(kPhone, QStringLiteral("Phone"), SignupDoneView::phoneText(data.profile.phone), card));
    column->addWidget(summaryRow(kGroup, QStringLiteral("Team"), SignupDoneView::teamText(data.team.size()), card));
    return card;
}

} // namespace

SignupDoneView::SignupDoneView(SignupData data, QWidget *parent)
    : AuthPage(QStringLiteral("SignupDoneView"), parent), data_(std::move(data)) {
    QVBoxLayout *c = column();
    addStepTop(OnboardingStep::done, QStringLiteral("You're All Set"),
               QStringLiteral("Review your details and create your account"));
    c->addWidget(summaryCard(data_, this));
    c->addSpacing(28);
    create_ = new AuthPrimaryButton(kCreate, this);
    create_->setObjectName(QStringLiteral("signupCreate"));
    c->addWidget(create_);
    c->addStretch(1);
    connect(create_, &QAbstractButton::clicked, this, &SignupDoneView::create);
    // Has to come after create_ is made, since it writes to that button; it gives the button its
    // first text, glyph and enabled state.
    showState();
}

// For example, 0 gives "Added later", 1 gives "1 member" and 3 gives "3 members".
QString SignupDoneView::teamText(qsizetype members) {
    if (members <= 0) return QStringLiteral("Added later");
    return QString::number(members) + (members == 1 ? QStringLiteral(" member") : QStringLiteral(" members"));
}

// The prefix is put before the number as it stands, with no digits changed: "24 000 0000" becomes
// "+233 24 000 0000". An empty number gives a dash alone, without the prefix.
QString SignupDoneView::phoneText(const QString &phone) {
    return phone.isEmpty() ? QStringLiteral("\u2014") : QStringLiteral("+233 ") + phone;
}

// Reads the text on the screen, not data_, so "Phone" gives the number with its prefix. Labels
// must match exactly; an unknown one gives an empty string.
QString SignupDoneView::rowValue(const QString &label) const {
    for (QWidget *row : findChildren<QWidget *>(QStringLiteral("summaryRow")))
        if (row->property("label").toString() == label)
            if (auto *value = row->findChild<QLabel *>(QStringLiteral("summaryValue"))) return value->text();
    return {};
}

// Derives the whole button from the flags. While creating_ is set it is busy and disabled; after a
// failed sign-up all three are false and it can be pressed again; at the end created_ and
// registered_ are set, so it reads "Account Created" and stays disabled.
void SignupDoneView::showState() {
    create_->setBusy(creating_);
    create_->setText(created_ ? kCreated : kCreate);
    create_->setAccessibleName(create_->text());
    create_->setGlyph(created_ ? phoneGlyphs::kCheck : kRocket);
    create_->setFill(created_ ? kAuthCreated : QColor());
    create_->setEnabled(!creating_ && !registered_);
}

void SignupDoneView::create() {
    if (creating_ || registered_) return;
    // Set before run() is started, so a second click during the first wait is stopped by the guard
    // above.
    creating_ = true;
    created_ = false;
    showState();
    fireAndForget(run(QPointer<SignupDoneView>(this), data_), QStringLiteral("Creating the account"));
}

// Static, with its arguments by value, because the coroutine may resume after the page is deleted:
// its frame then still owns the record, and self has turned null. A member function using data_
// would read a dead object.
QCoro::Task<void> SignupDoneView::run(QPointer<SignupDoneView> self, SignupData data) {
    // Stays empty on success; a refusal returned by the repository and an exception both end up
    // here as text, so one branch below handles them.
    std::optional<QString> message;
    try {
        AuthRepository repository = AuthServices::repository();
        auto signingUp = repository.signUpAndLogin(data);
        message = co_await signingUp;
    } catch (...) {
        // A storage failure while binding the new shop, say: the step must stay usable.
        message = errorText(std::current_exception());
    }
    // False once the page is deleted or no longer the one shown. The lambda refers to self in the
    // coroutine's frame, so it must not outlive this run.
    const auto shown = [&self] { return self && self->isShownPage(); };
    if (!shown()) co_return;
    if (message) {
        // registered_ is still false here, so clearing creating_ is enough to enable the button
        // for another try.
        self->creating_ = false;
        self->showState();
        SnackBar::show(self, *message);
        co_return;
    }
    // The shop exists and the device is bound to it: from here on there is no going
    // back to a second registration, whatever fails.
    self->registered_ = true;
    // creating_ is still set, so the button stays busy with its old text; "Account Created" waits
    // until the settling is over.
    self->showState();

    NewShopSettle settle;
    settle.client = [] { return PhoneApi::makeClient(); };
    settle.pullStaff = true;
    settle.alive = shown;
    auto settling = settle.run(data.profile);
    const NewShopSettle::Outcome outcome = co_await settling;
    if (outcome.stopped || !shown()) co_return;
    self->creating_ = false;
    self->created_ = true;
    self->showState();
    // A failure in settling is only reported: the account exists, so the steps towards the home
    // page go on.
    if (outcome.failure) SnackBar::show(self, *outcome.failure);

    // Keeps "Account Created" on the screen for a moment; the page may be left meanwhile, hence
    // the test after it.
    auto pausing = QCoro::sleepFor(PhoneTimings::current().closePause);
    co_await pausing;
    if (!shown()) co_return;
    authState().setLoggedIn(true);
    // Tested again in case setting the login state took the page down. The path is compared for a
    // like reason: if home is already open, it is not opened a second time.
    if (!self) co_return;
    PhoneNavigator *nav = self->navigator();
    if (nav && nav->currentPath() != paths::kHome) nav->go(RouteRequests::home());
}

} // namespace corvela::auth
