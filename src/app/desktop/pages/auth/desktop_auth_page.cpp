/*
 * Places a fixed brand pane beside a scrollable pane that holds one of two forms. showSignUp_
 * decides which form buildForm() makes, and the forms' own signals change it through
 * setShowSignUp(). Each switch creates a new holder with its form, takes the old holder out of the
 * scroll area and puts the new one in. The brand pane is built once and is not touched by a
 * switch.
 */
#include "desktop/pages/auth/desktop_auth_page.h"

#include "desktop/controls/icons.h"
#include "desktop/controls/logo_tile.h"
#include "desktop/desktop_theme.h"
#include "desktop/pages/auth/sign_in_form.h"
#include "desktop/pages/auth/sign_up_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvela::desk {

namespace {

constexpr char16_t kCheckGlyph = 0xE5CA;

QString whiteAt(double alpha) { return QStringLiteral("color: rgba(255, 255, 255, %1);").arg(int(alpha * 255 + 0.5)); }

QWidget *brandPane(QWidget *parent) {
    auto *pane = new QWidget(parent);
    pane->setObjectName(QStringLiteral("authBrandPane"));
    pane->setAttribute(Qt::WA_StyledBackground);
    const Brand brand = desktopThemeAt(parent)->brand();
    // The selector names the pane, so the background does not spread to the labels inside it.
    pane->setStyleSheet(QStringLiteral("#authBrandPane { background-color: %1; }").arg(brand.secondary.name()));
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(48, 48, 48, 48);
    column->setSpacing(0);

    auto *logoRow = new QHBoxLayout;
    logoRow->setSpacing(12);
    logoRow->addWidget(new LogoTile(40, 10, 24, pane));
    auto *name = new QLabel(QStringLiteral("Corvela"), pane);
    name->setFont(desktopFont(20, 800));
    name->setStyleSheet(QStringLiteral("color: white;"));
    logoRow->addWidget(name);
    logoRow->addStretch(1);
    column->addLayout(logoRow);
    // This stretch and the one after the features share the spare height, which keeps the tagline
    // and features between the logo at the top and the version at the bottom.
    column->addStretch(1);

    auto *tagline = new QLabel(QStringLiteral("Run your laundry shop\nfrom one place."), pane);
    tagline->setObjectName(QStringLiteral("authTagline"));
    tagline->setFont(desktopTextStyles().largeTitle.font());
    tagline->setStyleSheet(QStringLiteral("color: white; line-height: 115%;"));
    column->addWidget(tagline);
    column->addSpacing(28);

    const QStringList features{QStringLiteral("Orders from drop-off to pickup"),
                               QStringLiteral("Payments and customer balances"),
                               QStringLiteral("Staff attendance and branches"),
                               QStringLiteral("Keeps working when the internet drops")};
    for (const QString &feature : features) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        auto *check = new QLabel(glyphText(kCheckGlyph), pane);
        check->setFont(iconFont(14));
        check->setStyleSheet(QStringLiteral("color: %1;").arg(brand.highlight.name()));
        row->addWidget(check);
        auto *text = new QLabel(feature, pane);
        text->setFont(desktopFont(15, 500));
        text->setStyleSheet(whiteAt(0.9));
        row->addWidget(text, 1);
        column->addLayout(row);
        column->addSpacing(12);
    }
    column->addStretch(1);
    auto *version = new QLabel(QStringLiteral("Version 1.0.0"), pane);
    version->setFont(desktopFont(12, 500));
    version->setStyleSheet(whiteAt(0.6));
    column->addWidget(version);
    return pane;
}

} // namespace

// The services are kept because every switch builds a new form from them.
DesktopAuthPage::DesktopAuthPage(DesktopServices services, QWidget *parent)
    : QWidget(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("desktopAuthPage"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The factors 5 and 6 share out the width: of 1100 px the brand pane gets 500 and the form
    // pane 600, as far as their minimum sizes allow.
    row->addWidget(brandPane(this), 5);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("authFormPane"));
    // Lets the holder grow to the size of the pane, without which its stretches would have no room
    // in which to centre the form.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    row->addWidget(scroll_, 6);
    buildForm();
}

void DesktopAuthPage::setShowSignUp(bool show) {
    // Asking for the form already shown must not rebuild it, as that would drop the typed text.
    if (show == showSignUp_) return;
    showSignUp_ = show;
    buildForm();
}

void DesktopAuthPage::buildForm() {
    // The old form goes with everything typed into it.
    auto *holder = new QWidget;
    auto *outer = new QVBoxLayout(holder);
    outer->setContentsMargins(40, 40, 40, 40);
    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    QWidget *form = nullptr;
    // Both are cleared first, so that the accessors never point to the form that is about to go.
    signIn_ = nullptr;
    signUp_ = nullptr;
    if (showSignUp_) {
        signUp_ = new SignUpForm(services_, holder);
        connect(signUp_, &SignUpForm::backRequested, this, [this] { setShowSignUp(false); });
        form = signUp_;
    } else {
        signIn_ = new SignInForm(services_, holder);
        connect(signIn_, &SignInForm::createAccountRequested, this, [this] { setShowSignUp(true); });
        form = signIn_;
    }
    // With the holder's margins of 40 px on each side, the form needs at least 320 + 80 = 400 px
    // across.
    form->setMaximumWidth(420);
    form->setMinimumWidth(320);
    // The form takes the width up to its maximum; the stretches share what is left.
    centre->addWidget(form, 100);
    centre->addStretch(1);
    outer->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(1);
    // A switch comes from a button of the old form, so that form goes once its click ends.
    if (QWidget *old = scroll_->takeWidget()) {
        // takeWidget() hands the old holder over, so it has to be deleted here. Without it,
        // setWidget() would delete the old holder at once, while its button is still handling the
        // click. On the first build there is none to take.
        old->hide();
        old->deleteLater();
    }
    scroll_->setWidget(holder);
}

} // namespace corvela::desk
