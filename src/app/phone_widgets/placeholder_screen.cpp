/*
 * Shows a title bar above a column of text lines, one wrapped label for each detail.
 */
#include "phone_widgets/placeholder_screen.h"

#include "phone_widgets/phone_style.h"
#include "phone_widgets/sub_app_bar.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvela {

PlaceholderScreen::PlaceholderScreen(const QString &screen, const QString &title, const QStringList &details,
                                     QWidget *parent)
    : QWidget(parent), screen_(screen), details_(details) {
    // The screen's name is also the object name, so findChild can look the page up by it.
    setObjectName(screen);
    setRole(this, "screen");
    bar_ = new SubAppBar(title, this, true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bar_);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(20, 8, 20, 20);
    body->setSpacing(8);
    for (const QString &line : details) {
        auto *label = new QLabel(line, this);
        label->setObjectName(QStringLiteral("placeholderDetail"));
        label->setFont(phoneFont(15, 500));
        label->setWordWrap(true);
        body->addWidget(label);
    }
    // The stretch takes the spare height and keeps the lines at the top.
    body->addStretch(1);
    column->addLayout(body, 1);
}

// The bar holds the title; no copy is kept here.
QString PlaceholderScreen::title() const { return bar_->title(); }

} // namespace corvela
