/*
 * Paints a tappable card with a dashed, rounded outline around a round icon badge, a heading and a
 * wrapped line of text. The labels are child widgets styled once in the constructor; the outline
 * and fill are drawn from the given look at each paint, and a left-button release inside the card
 * runs the callback.
 */
#include "phone_widgets/dashed_invite_card.h"

#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace corvela {

DashedInviteCard::DashedInviteCard(char16_t icon, const QString &title, const QString &line, Look look,
                                   std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), look_(look), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(170);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 20, 16, 20);
    col->setSpacing(8);
    const QColor primary = MainAppColors::of(parent).kPrimaryColor();
    // A look without a valid circle colour falls back to the primary colour at a tenth of its
    // opacity.
    const QColor circle = look.circle.isValid() ? look.circle : withAlpha(primary, 0.1);
    auto *badge = new QLabel(glyph(icon), this);
    badge->setFont(phoneIconFont(26));
    badge->setFixedSize(52, 52);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 26px;")
                             .arg(primary.name(), circle.name(QColor::HexArgb)));
    auto *heading = new QLabel(title, this);
    heading->setFont(phoneFont(16, 800));
    heading->setAlignment(Qt::AlignCenter);
    auto *text = new QLabel(line, this);
    text->setFont(phoneFont(13));
    text->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    // Together with the equal stretch at the end this centres the content when the card is taller
    // than it needs.
    col->addStretch(1);
    col->addWidget(badge, 0, Qt::AlignHCenter);
    col->addWidget(heading);
    col->addWidget(text);
    col->addStretch(1);
}

void DashedInviteCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(look_.border, 1.5);
    // Dashes of 6 and gaps of 4, in units of the pen width.
    pen.setDashPattern({6 / 1.5, 4 / 1.5});
    p.setPen(pen);
    p.setBrush(look_.fill);
    // The pen is centred on the outline, so 0.75 of its 1.5 width falls outside; the inset of 1
    // keeps that within the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
}

void DashedInviteCard::mouseReleaseEvent(QMouseEvent *event) {
    QWidget::mouseReleaseEvent(event);
    // The widget pressed also gets a release that happens elsewhere, so the position check lets a
    // user slide off the card to cancel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

} // namespace corvela
