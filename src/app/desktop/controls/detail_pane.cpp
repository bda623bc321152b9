/*
 * Builds a card of fixed width in one pass of its constructor: a title block with a close button,
 * a row of action buttons if there are some, a divider, and a scrolling column of the caller's
 * widgets. The pieces become part of the pane's widget tree as they are laid out. A click on the
 * close button only runs the caller's callback, so hiding or deleting the pane is up to that
 * callback.
 */
#include "desktop/controls/detail_pane.h"

#include "desktop/controls/flow_layout.h"
#include "desktop/controls/icons.h"
#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"
#include "desktop/shell/elided_label.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvela::desk {

const QString DetailPane::kCloseTooltip = QStringLiteral("Close (Esc)");

DetailPane::DetailPane(const QString &title, const QString &subtitle, std::function<void()> onClose,
                       const QList<QAbstractButton *> &actions, const QList<QWidget *> &children, QWidget *parent,
                       int width)
    : Card(parent) {
    setFixedWidth(width);
    auto *layout = new QVBoxLayout(this);
    // The right margin is only 8 so that the scroll area can reach close to the edge. The rows add
    // their own: 8 + 16 = 24 matches the left side, and the header stops at 8 + 12 = 20.
    layout->setContentsMargins(24, 20, 8, 12);
    layout->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    // One line, cut with an ellipsis: a long name keeps the header and its close button
    // where they are. The whole of it shows on hover.
    auto *titleLabel = new ElidedLabel(this);
    titleLabel->setObjectName(QStringLiteral("paneTitle"));
    titleLabel->setFont(desktopTextStyles().subtitle.font());
    titleLabel->setFullText(title);
    titleLabel->setToolTip(title);
    auto *subtitleLabel = new QLabel(subtitle, this);
    subtitleLabel->setObjectName(QStringLiteral("paneSubtitle"));
    subtitleLabel->setProperty("role", QStringLiteral("secondary"));
    subtitleLabel->setWordWrap(true);
    titles->addWidget(titleLabel);
    titles->addWidget(subtitleLabel);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("paneClose"));
    close->setProperty("role", QStringLiteral("icon"));
    close->setIcon(glyphIcon(glyphs::kClose, kTextSecondary, 18));
    close->setIconSize(QSize(18, 18));
    close->setToolTip(kCloseTooltip);
    close->setAccessibleName(QStringLiteral("Close"));
    // Calling an empty std::function throws, so a pane built without a callback ignores the click.
    connect(close, &QToolButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose) onClose();
    });
    header->addLayout(titles, 1);
    // Aligned to the top, the button stays level with the title when the subtitle wraps onto more
    // lines.
    header->addWidget(close, 0, Qt::AlignTop);
    header->setContentsMargins(0, 0, 12, 0);
    layout->addLayout(header);

    // Without actions no bar is added at all, as even an empty one would cost another 12 px of
    // spacing.
    if (!actions.isEmpty()) {
        auto *bar = new QWidget(this);
        bar->setObjectName(QStringLiteral("paneActions"));
        auto *flow = new FlowLayout(bar, 8, 8);
        flow->setContentsMargins(0, 0, 16, 0);
        for (QAbstractButton *b : actions) flow->addWidget(b);
        layout->addWidget(bar);
    }

    auto *divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("paneDivider"));
    divider->setProperty("role", QStringLiteral("divider"));
    auto *dividerRow = new QHBoxLayout;
    dividerRow->setContentsMargins(0, 0, 16, 0);
    dividerRow->addWidget(divider);
    layout->addLayout(dividerRow);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("paneScroll"));
    // The content follows the viewport's width. With the horizontal bar off, a child whose minimum
    // width exceeds it is cut at the right.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 16, 0);
    column->setSpacing(2);
    for (QWidget *w : children) column->addWidget(w);
    // Takes the height left over, so a few short children stay together at the top.
    column->addStretch(1);
    // Called once the content has its layout, as QScrollArea requires; the scroll area then owns
    // the content and the children in it.
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
}

// The button has no parent yet: the caller owns it until a layout or parent takes it.
QPushButton *paneButton(const QString &text, char16_t icon, const QString &name) {
    auto *b = new QPushButton(text);
    b->setObjectName(name);
    b->setIcon(glyphIcon(icon, kTextPrimary, 16, 4));
    return b;
}

} // namespace corvela::desk
