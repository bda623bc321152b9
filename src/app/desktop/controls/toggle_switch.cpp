/*
 * Paints a checkable button as a sliding switch with a label. QAbstractButton keeps the checked
 * state and handles clicks and keys; the code here gives the size and draws the current state on
 * each paint. The size hint and the painting use the same track and gap constants, so they must
 * change together.
 */
#include "desktop/controls/toggle_switch.h"

#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"

#include <QPainter>

namespace corvela::desk {

namespace {
constexpr int kTrackW = 40, kTrackH = 20, kGap = 10;
}

ToggleSwitch::ToggleSwitch(const QString &text, QWidget *parent) : QAbstractButton(parent) {
    setText(text);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(desktopTextStyles().body.font());
}

QSize ToggleSwitch::sizeHint() const {
    const int textW = text().isEmpty() ? 0 : kGap + fontMetrics().horizontalAdvance(text());
    // The extra 6 px leave 3 px on each side of the track. Without a label the hint is 46 wide,
    // and it is at least 26 high.
    return {kTrackW + textW + 6, std::max(kTrackH + 6, fontMetrics().height() + 4)};
}

void ToggleSwitch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Looked up at each paint, so a new theme shows at the next repaint without the switch storing
    // any colour.
    const QColor accent = desktopThemeAt(this)->accent.normal;
    const QRectF track(3, (height() - kTrackH) / 2.0, kTrackW, kTrackH);
    if (hasFocus()) {
        p.setPen(QPen(kTextPrimary, 2));
        p.setBrush(Qt::NoBrush);
        // The focus ring is drawn 2.5 px outside the track, with its radius grown by the same
        // amount so that both curves stay parallel.
        p.drawRoundedRect(track.adjusted(-2.5, -2.5, 2.5, 2.5), kTrackH / 2.0 + 2.5, kTrackH / 2.0 + 2.5);
    }
    const bool on = isChecked();
    p.setPen(on ? Qt::NoPen : QPen(kTextSecondary, 1));
    p.setBrush(on ? (isEnabled() ? accent : kTextTertiary) : QColor(Qt::white));
    p.drawRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), kTrackH / 2.0, kTrackH / 2.0);
    const qreal knob = underMouse() ? 14 : 12;
    // The knob's centre lies half a track height from the end: the track runs from x 3 to 43, so
    // the centre is at 33 when on and 13 when off.
    const qreal cx = on ? track.right() - kTrackH / 2.0 : track.left() + kTrackH / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(on ? QColor(Qt::white) : kTextSecondary);
    p.drawEllipse(QPointF(cx, track.center().y()), knob / 2, knob / 2);
    if (!text().isEmpty()) {
        p.setPen(isEnabled() ? kTextPrimary : kTextTertiary);
        p.drawText(QRectF(track.right() + kGap, 0, width() - track.right() - kGap, height()),
                   Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}

} // namespace corvela::desk
