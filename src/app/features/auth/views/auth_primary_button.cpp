/*
 * Draws and runs a rounded action button that can swap its label for a spinner. setBusy changes
 * the state, disables the button and calls updateSpinner, which runs a timer only while the button
 * is both busy and visible. Each tick advances angle_ and asks for a repaint, and paintEvent picks
 * the look from busy_, glyph_ and fill().
 */
#include "features/auth/views/auth_primary_button.h"

#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QPainter>
#include <QTimerEvent>

namespace corvela::auth {

namespace {
constexpr int kHeight = 56;
constexpr int kSpinnerStepMs = 16;
} // namespace

AuthPrimaryButton::AuthPrimaryButton(const QString &label, QWidget *parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("authPrimaryButton"));
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize AuthPrimaryButton::sizeHint() const { return {240, kHeight}; }
QSize AuthPrimaryButton::minimumSizeHint() const { return {120, kHeight}; }

void AuthPrimaryButton::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    // A disabled button takes no taps, so a second press does nothing.
    setEnabled(!busy);
    updateSpinner();
    update();
}

void AuthPrimaryButton::setGlyph(char16_t glyph) {
    glyph_ = glyph;
    update();
}

void AuthPrimaryButton::setFill(QColor fill) {
    fill_ = fill;
    update();
}

// Resolved on each call, so a button without its own fill follows the palette it sits under at
// that moment.
QColor AuthPrimaryButton::fill() const { return fill_.isValid() ? fill_ : MainAppColors::of(this).kPrimaryColor(); }

// The show and hide handlers call this too: a button made busy before it is shown starts turning
// on show, and a hidden one stops its timer.
void AuthPrimaryButton::updateSpinner() {
    if (busy_ && isVisible())
        spin_.start(kSpinnerStepMs, this);
    else
        spin_.stop();
}

void AuthPrimaryButton::timerEvent(QTimerEvent *event) {
    if (event->timerId() != spin_.timerId()) return QAbstractButton::timerEvent(event);
    // 12 degrees a tick makes 30 ticks a turn, about 480 ms at 16 ms each.
    angle_ = (angle_ + 12) % 360;
    update();
}

void AuthPrimaryButton::hideEvent(QHideEvent *event) {
    QAbstractButton::hideEvent(event);
    updateSpinner();
}

void AuthPrimaryButton::showEvent(QShowEvent *event) {
    QAbstractButton::showEvent(event);
    updateSpinner();
}

void AuthPrimaryButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = fill();
    const QColor ink = ShopAppearance::foreground(base);
    p.setPen(Qt::NoPen);
    p.setBrush(busy_ ? withAlpha(base, 0.5) : base);
    p.drawRoundedRect(QRectF(rect()), 16, 16);
    if (hasFocus() && !busy_) {
        p.setPen(QPen(withAlpha(ink, 0.6), 2));
        p.setBrush(Qt::NoBrush);
        // Radius 13 is the outer 16 less the 3 inset, which keeps the corners parallel.
        p.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 13, 13);
    }
    if (busy_) {
        const QRectF ring(width() / 2.0 - 11, height() / 2.0 - 11, 22, 22);
        p.setPen(QPen(ink, 2.5, Qt::SolidLine, Qt::RoundCap));
        // Qt takes sixteenths of a degree, anticlockwise, so the negated start turns clockwise.
        // The 270 degree arc leaves a quarter open.
        p.drawArc(ring, -angle_ * 16, 270 * 16);
        return;
    }
    const QFont labelFont = phoneFont(16, 800);
    const QFontMetrics fm(labelFont);
    const int textWidth = fm.horizontalAdvance(text());
    const int glyphWidth = glyph_ ? 22 + 8 : 0;
    // Glyph and label are centred as one block: 240 wide with a 60 wide label gives (240 - 60 -
    // 30) / 2 = 75, so the glyph starts at 75 and the label at 105.
    int x = (width() - textWidth - glyphWidth) / 2;
    p.setPen(ink);
    if (glyph_) {
        p.setFont(phoneIconFont(22));
        p.drawText(QRect(x, 0, 22, height()), Qt::AlignCenter, glyph(glyph_));
        x += glyphWidth;
    }
    p.setFont(labelFont);
    p.drawText(QRect(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace corvela::auth
