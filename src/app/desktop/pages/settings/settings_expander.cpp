/*
 * Builds a collapsible card: a hand-painted, checkable header above a body that shows or hides
 * with it. The header's checked state is the only record of open or closed. A click and
 * setExpanded() both change that state, its toggled signal drives the body's visibility, and
 * isExpanded() and the chevron's painting read it back.
 */
#include "desktop/pages/settings/settings_expander.h"

#include "desktop/controls/icons.h"
#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"

#include <QFrame>
#include <QPainter>
#include <QVBoxLayout>

namespace corvela::desk {

namespace {
constexpr char16_t kExpandMore = 0xE5CF;
constexpr int kHeaderHeight = 60;
} // namespace

ExpanderHeader::ExpanderHeader(char16_t icon, const QString &title, QWidget *parent)
    : QAbstractButton(parent), icon_(icon) {
    setText(title);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover); // repaints as the pointer comes and goes
    // Keyboard users reach it with Tab; a click does not leave a focus ring behind.
    setFocusPolicy(Qt::TabFocus);
    setFont(desktopTextStyles().largeBody.font());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ExpanderHeader::sizeHint() const { return {320, kHeaderHeight}; }

void ExpanderHeader::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto theme = desktopThemeAt(this);
    // Inset by 4 px so the 2 px focus stroke, which straddles this outline, stays within the
    // widget.
    const QRectF area = QRectF(rect()).adjusted(4, 4, -4, -4);
    if (underMouse() || isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(theme->brand().surface);
        p.drawRoundedRect(area, 10, 10);
    }
    if (hasFocus()) {
        p.setPen(QPen(kTextPrimary, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(area, 10, 10);
    }
    // The icon sits on a soft tile of the shop's highlight colour.
    const QRectF tile(20, (height() - 32) / 2.0, 32, 32);
    // A local copy, so lowering the alpha does not touch the theme's own colour.
    QColor tileFill = theme->brand().highlight;
    tileFill.setAlphaF(0.35);
    p.setPen(Qt::NoPen);
    p.setBrush(tileFill);
    p.drawRoundedRect(tile, 8, 8);
    p.setFont(iconFont(20));
    p.setPen(theme->accent.darker);
    p.drawText(tile, Qt::AlignCenter, glyphText(icon_));

    p.setFont(font());
    p.setPen(kTextPrimary);
    // The title runs from x = 66 to 56 px short of the right edge. At the hinted width of 320 that
    // is 66 to 264, which leaves 8 px before the chevron at 272.
    const QRectF textRect(tile.right() + 14, 0, width() - tile.right() - 14 - 56, height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());

    const QRectF chevron(width() - 48, (height() - 24) / 2.0, 24, 24);
    p.save();
    // With the origin at the chevron's centre, the half turn spins the glyph in place; the
    // rectangle from -12 to 12 is the same 24 px square seen from there.
    p.translate(chevron.center());
    if (isChecked()) p.rotate(180);
    p.setFont(iconFont(22));
    p.setPen(kTextSecondary);
    p.drawText(QRectF(-12, -12, 24, 24), Qt::AlignCenter, glyphText(kExpandMore));
    p.restore();
}

SettingsExpander::SettingsExpander(char16_t icon, const QString &title, QWidget *content, bool expanded,
                                   QWidget *parent)
    : Card(parent), content_(content) {
    setRadius(12);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    header_ = new ExpanderHeader(icon, title, this);
    layout->addWidget(header_);

    body_ = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    auto *divider = new QFrame(body_);
    divider->setProperty("role", QStringLiteral("divider"));
    bodyLayout->addWidget(divider);
    auto *padded = new QVBoxLayout;
    // The left margin of 66 lines the content up with the header's title.
    padded->setContentsMargins(66, 18, 24, 22);
    // The content now hides with body_ and is destroyed with it, whatever parent the caller gave
    // it.
    content->setParent(body_);
    padded->addWidget(content);
    bodyLayout->addLayout(padded);
    layout->addWidget(body_);

    connect(header_, &QAbstractButton::toggled, body_, &QWidget::setVisible);
    header_->setChecked(expanded);
    // A new button is already unchecked, so setChecked(false) emits no toggled signal and the body
    // would stay open; this call covers that case.
    body_->setVisible(expanded);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

bool SettingsExpander::isExpanded() const { return header_->isChecked(); }

void SettingsExpander::setExpanded(bool expanded) { header_->setChecked(expanded); }

} // namespace corvela::desk
