/*
 * Builds a centred column of glyph, title, optional message and optional button, held in the
 * middle by equal stretches above and below. The constructor makes the column once, and
 * resizeEvent then gives it its width, so the wrapped labels work out their height from a known
 * width. column_ is what links the two.
 */
#include "desktop/controls/empty_state.h"

#include "desktop/controls/icons.h"
#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace corvela::desk {

EmptyState::EmptyState(char16_t icon, const QString &title, const QString &message, QPushButton *action,
                       QWidget *parent)
    : QWidget(parent) {
    auto *outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto *column = new QWidget(this);
    column_ = column;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *glyph = new QLabel(glyphText(icon), column);
    glyph->setFont(iconFont(40));
    glyph->setProperty("role", QStringLiteral("tertiary"));
    glyph->setAlignment(Qt::AlignCenter);
    auto *titleLabel = new QLabel(title, column);
    titleLabel->setObjectName(QStringLiteral("emptyTitle"));
    titleLabel->setFont(desktopTextStyles().subtitle.font());
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    layout->addWidget(glyph);
    layout->addWidget(titleLabel);
    // Without a message no label is made, so no empty line or spacing is left under the title.
    if (!message.isEmpty()) {
        auto *text = new QLabel(message, column);
        text->setObjectName(QStringLiteral("emptyMessage"));
        text->setProperty("role", QStringLiteral("secondary"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        layout->addWidget(text);
    }
    // The button gets the filled role here and the column as its parent; its click is left for the
    // caller to connect.
    if (action) {
        action->setProperty("role", QStringLiteral("filled"));
        layout->addSpacing(8);
        layout->addWidget(action, 0, Qt::AlignHCenter);
    }
    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch(1);
}

void EmptyState::resizeEvent(QResizeEvent *event) {
    // A centred column of wrapped text is laid out at its own narrow size hint, and its
    // height for that width leaves the button cut off: give it its width.
    const QMargins m = layout()->contentsMargins();
    // At most 360 px: a widget 500 px wide gives 360, one of 300 px with side margins of 9 gives
    // 282. The outer max stops the width going negative when the margins exceed the widget.
    column_->setFixedWidth(std::max(0, std::min(360, width() - m.left() - m.right())));
    QWidget::resizeEvent(event);
}

} // namespace corvela::desk
