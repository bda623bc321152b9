/*
 * Fills the place of an empty list with a vertically centred card of icon, title and message. The
 * card widget only holds the layout; its coloured background is painted by the placeholder beneath
 * it. Text colour is derived from that same background colour, and recolour() writes it into the
 * labels' style sheets.
 */
#include "phone_widgets/empty_state_placeholder.h"

#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace corvela {

EmptyStatePlaceholder::EmptyStatePlaceholder(char16_t icon, const QString &title, const QString &message,
                                             QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("emptyStatePlaceholder"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Equal stretches above and below the card share the spare height and keep it in the middle.
    outer->addStretch(1);
    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("emptyStateCard"));
    auto *column = new QVBoxLayout(card_);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    auto *iconLabel = new QLabel(glyph(icon), card_);
    iconLabel->setObjectName(QStringLiteral("emptyIcon"));
    iconLabel->setFont(phoneIconFont(40));
    auto *titleLabel = new QLabel(title, card_);
    titleLabel->setObjectName(QStringLiteral("emptyTitle"));
    titleLabel->setFont(phoneFont(22, 800));
    titleLabel->setWordWrap(true);
    auto *messageLabel = new QLabel(message, card_);
    messageLabel->setObjectName(QStringLiteral("emptyMessage"));
    messageLabel->setFont(phoneFont(14, 500));
    messageLabel->setWordWrap(true);
    for (QLabel *label : {iconLabel, titleLabel, messageLabel}) {
        label->setAlignment(Qt::AlignLeft);
        column->addWidget(label);
    }
    outer->addWidget(card_);
    outer->addStretch(1);
    // Has to come after the labels are created, since recolour() finds them as children of card_.
    recolour();
}

QColor EmptyStatePlaceholder::foreground() const {
    return ShopAppearance::foreground(MainAppColors::of(this).kTertiaryColor());
}

void EmptyStatePlaceholder::recolour() {
    // The transparent background lets the colour painted by the parent show through the labels.
    const QString style = QStringLiteral("color: %1; background: transparent;").arg(foreground().name());
    for (QLabel *label : card_->findChildren<QLabel *>()) label->setStyleSheet(style);
}

// paintEvent asks for the background colour on each paint, but the style sheets hold a fixed copy
// of the text colour. It is therefore written again when the parent or the palette changes, so
// text and background keep matching. The event still goes on to the base class.
bool EmptyStatePlaceholder::event(QEvent *event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange) recolour();
    return QWidget::event(event);
}

void EmptyStatePlaceholder::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(MainAppColors::of(this).kTertiaryColor());
    // card_ is a direct child, so its geometry is already in this widget's coordinates.
    p.drawRoundedRect(QRectF(card_->geometry()), 24, 24);
}

} // namespace corvela
