/*
 * Lays out the frame that the sign-in and sign-up screens put their widgets in: a scroll area
 * fills the page and holds a content widget whose row centres the holder of column_. Subclasses
 * add to column(), below the back button that the constructor has already placed. The
 * PhoneNavigator is looked up anew at each use, and the page also works without one.
 */
#include "features/auth/views/auth_page.h"

#include "features/auth/views/auth_header.h"

#include "phone_widgets/icon_button.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_style.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvela::auth {

namespace {
constexpr int kMaxWidth = 420;
}

AuthPage::AuthPage(const QString &name, QWidget *parent) : QWidget(parent) {
    setObjectName(name);
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    // Each rule names what it paints: a rule without a selector would reach every widget
    // below, and being nearer than the theme's it would beat the theme's button fills.
    setStyleSheet(QStringLiteral("#%1, #authPageContent, #authPageScroll > QWidget#qt_scrollarea_viewport"
                                 " { background-color: #FFFFFF; }")
                      .arg(name));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("authPageScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll_);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("authPageContent"));
    auto *centre = new QHBoxLayout(content);
    centre->setContentsMargins(24, 12, 24, 32);
    auto *holder = new QWidget(content);
    holder->setMaximumWidth(kMaxWidth);
    column_ = new QVBoxLayout(holder);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    centre->addStretch(1);
    // The weight of 100 against 1 gives the holder nearly all the width until it reaches its
    // maximum; the side stretches share the rest. In a page 800 wide, 752 are left inside the
    // margins: 420 for the holder and about 166 on each side.
    centre->addWidget(holder, 100);
    centre->addStretch(1);

    back_ = new IconButton(phoneGlyphs::kBack, QStringLiteral("Back"), holder);
    back_->setObjectName(QStringLiteral("authBack"));
    back_->hide();
    column_->addWidget(back_, 0, Qt::AlignLeft);
    column_->addSpacing(12);
    connect(back_, &QAbstractButton::clicked, this, [this] {
        if (PhoneNavigator *nav = navigator(); nav && nav->canPop()) nav->pop();
    });
    // The scroll area takes ownership of content, which was made without a parent.
    scroll_->setWidget(content);
}

void AuthPage::addStepTop(OnboardingStep step, const QString &title, const QString &subtitle) {
    column_->addWidget(new OnboardingStepper(step, this));
    column_->addSpacing(28);
    column_->addWidget(new AuthHeader(title, subtitle, false, this));
    column_->addSpacing(24);
}

PhoneNavigator *AuthPage::navigator() const { return PhoneNavigator::of(this); }

bool AuthPage::isShownPage() const {
    const PhoneNavigator *nav = navigator();
    return !nav || nav->currentPage() == this;
}

void AuthPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    const PhoneNavigator *nav = navigator();
    // Decided again at each show. The navigator's first page gets no button, even when a page
    // above it could be popped.
    back_->setVisible(nav && nav->canPop() && nav->pageAt(0) != this);
}

} // namespace corvela::auth
