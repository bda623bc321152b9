/*
 * Builds the heading, lead text, link button and error bar used by the auth forms. A form calls
 * authErrorBox() once, keeps both the returned box and the bar, and later passes them to
 * showAuthError(), which shows or hides the box with the bar inside.
 */
#include "desktop/pages/auth/auth_form_parts.h"

#include "desktop/controls/info_bar.h"
#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvela::desk {

QLabel *authHeading(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("authHeading"));
    label->setFont(desktopTextStyles().title.font());
    return label;
}

QLabel *authLead(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setProperty("role", QStringLiteral("secondary"));
    label->setWordWrap(true);
    return label;
}

QPushButton *authLinkButton(const QString &text, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    // The accent is read once, when the button is made, and written into its style sheet as a
    // fixed colour.
    const QColor accent = desktopThemeAt(parent)->accent.normal;
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; padding: 4px 2px;"
                                         " color: %1; font-weight: 700; }"
                                         " QPushButton:hover { text-decoration: underline; }"
                                         " QPushButton:focus { border: none; padding: 4px 2px; text-decoration: underline; }"
                                         " QPushButton:disabled { color: %2; background: transparent; }")
                              .arg(accent.name(), kTextTertiary.name()));
    return button;
}

// Returns the box and hands out the bar through the pointer, which must not be null. The bar is a
// child of the box, so hiding the box also removes the 16 px gap.
QWidget *authErrorBox(const QString &title, QWidget *parent, InfoBar **bar) {
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 16);
    *bar = new InfoBar(InfoBarSeverity::Error, title, QString(), box);
    (*bar)->setClosable(false);
    layout->addWidget(*bar);
    box->hide();
    return box;
}

void showAuthError(QWidget *box, InfoBar *bar, const QString &message) {
    if (message.isEmpty()) {
        box->hide();
        return;
    }
    // Passes the bar's own title back, so the one given at creation stays.
    bar->set(InfoBarSeverity::Error, bar->title(), message);
    box->show();
}


} // namespace corvela::desk
