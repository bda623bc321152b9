/*
 * Paints the sign-up progress as four equal pills. The step is fixed at construction, and caption,
 * marker and the colours all follow from comparing a pill's position with it, so a page for
 * another step makes its own stepper.
 */
#include "features/auth/views/onboarding_stepper.h"

#include "features/auth/views/auth_palette.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QPainter>

namespace corvela::auth {

OnboardingStepper::OnboardingStepper(OnboardingStep current, QWidget *parent) : QWidget(parent), current_(current) {
    setObjectName(QStringLiteral("onboardingStepper"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The painted text is not exposed to screen readers, so the name carries it: the business
    // step, position 1, reads "Step 2 of 4, Business".
    setAccessibleName(QStringLiteral("Step %1 of 4, %2").arg(currentPosition() + 1).arg(caption(currentPosition())));
}

QString OnboardingStepper::caption(int position) {
    static const QStringList captions{QStringLiteral("Account"), QStringLiteral("Business"), QStringLiteral("Team"),
                                      QStringLiteral("Review")};
    // A position outside 0 to 3 gives an empty string.
    return captions.value(position);
}

QString OnboardingStepper::marker(int position) const {
    // On the team step, position 2, the row reads tick, tick, 3, 4.
    return position < currentPosition() ? QStringLiteral("\u2713") : QString::number(position + 1);
}

void OnboardingStepper::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const LaundryColors colors = MainAppColors::of(this);
    // Three gaps part four pills: a width of 320 gives (320 - 18) / 4 = 75.5 each, starting at 0,
    // 81.5, 163 and 244.5.
    const double pillWidth = (width() - 3.0 * kGap) / 4.0;
    const QFont markerFont = phoneFont(13, 800);
    const QFont captionFont = phoneFont(12, 700);
    for (int i = 0; i < 4; ++i) {
        // Set in by half a pixel on each side so that the 1 wide border lies wholly inside the
        // widget.
        const QRectF pill(i * (pillWidth + kGap) + 0.5, 0.5, pillWidth - 1, kHeight - 1);
        const bool current = i == currentPosition();
        p.setPen(current ? Qt::NoPen : QPen(kAuthBorder, 1));
        p.setBrush(current ? colors.secondary() : QColor(Qt::white));
        p.drawRoundedRect(pill, 14, 14);

        const QColor markerInk = current ? colors.onSecondary() : colors.primary();
        const QRectF dot(pill.center().x() - 11, pill.top() + 8, 22, 22);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(markerInk, current ? 0.18 : 0.10));
        p.drawEllipse(dot);
        p.setPen(markerInk);
        p.setFont(markerFont);
        p.drawText(dot, Qt::AlignCenter, marker(i));

        p.setPen(current ? colors.onSecondary() : kAuthGrey);
        p.setFont(captionFont);
        // The caption takes what is left under the dot: the dot ends at 30.5 and the pill at 57.5,
        // so the line runs from 32.5 to 55.5.
        const QRectF line(pill.left() + 2, dot.bottom() + 2, pill.width() - 4, pill.bottom() - dot.bottom() - 4);
        p.drawText(line, Qt::AlignCenter, QFontMetrics(captionFont).elidedText(caption(i), Qt::ElideRight, int(line.width())));
    }
}

} // namespace corvela::auth
