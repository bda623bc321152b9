/*
 * Builds a push button in one of four looks and swaps its label while it is busy. Labels pass
 * through literalText once, on the way in; idleText_ keeps the converted form, so that setBusy can
 * put it back unchanged.
 */
#include "phone_widgets/phone_button.h"

#include "phone_widgets/phone_style.h"
#include "ui/literal_text.h"
#include "ui/main_app_colors.h"

#include <QEvent>

namespace corvela {

PhoneButton::PhoneButton(const QString &text, Kind kind, QWidget *parent)
    : QPushButton(literalText(text), parent), kind_(kind), idleText_(QPushButton::text()) {
    setCursor(Qt::PointingHandCursor);
    switch (kind) {
    case Kind::Filled: break;
    case Kind::Outlined: setProperty("laundryRole", QStringLiteral("outlined")); break;
    case Kind::Floating: setProperty("laundryRole", QStringLiteral("fab")); break;
    case Kind::Text: {
        const QColor primary = MainAppColors::of(parent).kPrimaryColor();
        setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none; min-height: 40px;"
                                     " padding: 0 12px; font-size: 14px; font-weight: 700; border-radius: 20px; }"
                                     " QPushButton:hover { background: %2; }"
                                     " QPushButton:disabled { color: %3; }")
                          .arg(primary.name(), withAlpha(primary, 0.08).name(QColor::HexArgb), kMutedGrey.name()));
        break;
    }
    }
}

void PhoneButton::setText(const QString &text) { QPushButton::setText(literalText(text)); }

void PhoneButton::setGlyph(char16_t code) {
    setText(glyph(code));
    idleText_ = text();
    // Appended, so that a text button's own rules stay and the later ones win where both set a
    // property.
    setStyleSheet(styleSheet() + QStringLiteral(" QPushButton { font-family: \"Material Icons\"; font-size: 24px;"
                                                " font-weight: 400; }"));
}

void PhoneButton::setBusy(bool busy, const QString &busyLabel) {
    // A second setBusy(true) must stop here, or it would save the busy label as the idle one.
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) {
        idleText_ = text();
        if (!busyLabel.isEmpty()) setText(busyLabel);
    } else {
        // Goes past this class's setText, which would convert the text a second time.
        QPushButton::setText(idleText_); // kept as shown
    }
    // Ending the busy state enables the button whatever its state was before.
    setEnabled(!busy);
}

} // namespace corvela
