/*
 * Stacks a page from top to bottom: a header with title, subtitle and optional trailing widget, a
 * command row if there are commands, and the body, which takes the height left over. The
 * constructor builds it all; the setters change only the label texts.
 */
#include "desktop/controls/desktop_page.h"

#include "desktop/controls/command_bar.h"
#include "desktop/desktop_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvela::desk {

DesktopPage::DesktopPage(const QString &title, const QString &subtitle, const QList<QAction *> &commands,
                         QWidget *body, QWidget *trailing, QWidget *parent, QMargins padding)
    : ShadowSurface(parent), body_(body) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    // Header and command row take only the sides of the padding; its top and bottom apply to the
    // body alone.
    header->setContentsMargins(padding.left(), 28, padding.right(), 12);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    title_ = new QLabel(title, this);
    title_->setObjectName(QStringLiteral("pageTitle"));
    title_->setFont(desktopTextStyles().title.font());
    subtitle_ = new QLabel(subtitle, this);
    subtitle_->setObjectName(QStringLiteral("pageSubtitle"));
    subtitle_->setProperty("role", QStringLiteral("secondary"));
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    header->addLayout(titles, 1);
    if (trailing) header->addWidget(trailing, 0, Qt::AlignRight | Qt::AlignBottom);
    layout->addLayout(header);

    // Without commands there is no bar, and commandBar() returns null.
    if (!commands.isEmpty()) {
        commandBar_ = new CommandBar(commands, this);
        auto *row = new QHBoxLayout;
        row->setContentsMargins(padding.left() - 10, 0, padding.right(), 12);
        row->addWidget(commandBar_);
        layout->addLayout(row);
    }

    auto *bodyRow = new QVBoxLayout;
    bodyRow->setContentsMargins(padding);
    // A null body leaves an empty row that still takes up the spare height.
    if (body_) bodyRow->addWidget(body_);
    layout->addLayout(bodyRow, 1);
}

void DesktopPage::setTitle(const QString &title) { title_->setText(title); }

void DesktopPage::setSubtitle(const QString &subtitle) { subtitle_->setText(subtitle); }

} // namespace corvela::desk
