/*
 * Builds a centred column of an error icon, the reason, the path that failed and a button that
 * leads home. The reason is both shown as the title and kept for reason(), so a caller can read it
 * without searching the labels.
 */
#include "phone_widgets/router_error_page.h"

#include "core/navigations/route_request.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_style.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvela {

RouterErrorPage::RouterErrorPage(const QString &location, const QString &reason, QWidget *parent)
    : QWidget(parent), reason_(reason) {
    setObjectName(QStringLiteral("routerErrorPage"));
    setRole(this, "screen");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    // This stretch and the equal one at the end share the spare height, which holds the column in
    // the middle.
    column->addStretch(1);
    auto *icon = new QLabel(glyph(phoneGlyphs::kError), this);
    icon->setFont(phoneIconFont(48));
    icon->setAlignment(Qt::AlignCenter);
    auto *title = new QLabel(reason, this);
    title->setObjectName(QStringLiteral("errorReason"));
    title->setFont(phoneFont(22, 800));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    // Only the path: a query may carry what nobody should see on screen.
    auto *path = new QLabel(locationPath(location), this);
    path->setObjectName(QStringLiteral("errorLocation"));
    path->setFont(phoneMonoFont(13));
    path->setAlignment(Qt::AlignCenter);
    path->setWordWrap(true);
    auto *home = new QPushButton(QStringLiteral("Go to home"), this);
    home->setObjectName(QStringLiteral("errorHome"));
    // The navigator is looked up at the click, not at construction, when the page may not yet sit
    // inside one. Without a navigator the click does nothing.
    connect(home, &QPushButton::clicked, this, [this] {
        if (auto *navigator = PhoneNavigator::of(this)) navigator->go(RouteRequests::home());
    });
    column->addWidget(icon);
    column->addWidget(title);
    column->addWidget(path);
    column->addSpacing(12);
    column->addWidget(home);
    column->addStretch(1);
}

} // namespace corvela
