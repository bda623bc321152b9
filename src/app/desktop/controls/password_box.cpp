/*
 * Shows or hides the typed text by switching the line edit's echo mode, which is also what
 * revealed() reads, so there is no second flag to keep in step. A trailing action drives
 * setRevealed: a click toggles it or, in held mode, the press reveals and the release hides.
 */
#include "desktop/controls/password_box.h"

#include "desktop/controls/icons.h"
#include "desktop/desktop_colors.h"

#include <QAbstractButton>
#include <QAction>

namespace corvela::desk {

PasswordBox::PasswordBox(QWidget *parent) : QLineEdit(parent) {
    setEchoMode(QLineEdit::Password);
    reveal_ = addAction(glyphIcon(glyphs::kVisibility, kTextSecondary, 18), QLineEdit::TrailingPosition);
    reveal_->setObjectName(QStringLiteral("revealPassword"));
    reveal_->setToolTip(QStringLiteral("Show password"));
    // In held mode a click still triggers the action once the button is released; toggling then
    // would bring the text back just after the release hid it.
    connect(reveal_, &QAction::triggered, this, [this] {
        if (!revealWhileHeld_) setRevealed(!revealed());
    });
}

void PasswordBox::setRevealWhileHeld(bool held) {
    if (held == revealWhileHeld_) return;
    revealWhileHeld_ = held;
    // The action's button is the line edit's own; its press and release drive the reveal.
    for (QObject *object : reveal_->associatedObjects()) {
        // The line edit itself is among the associated objects, so anything that is not a button
        // is skipped.
        auto *button = qobject_cast<QAbstractButton *>(object);
        if (!button) continue;
        connect(button, &QAbstractButton::pressed, this, [this] {
            if (revealWhileHeld_) setRevealed(true);
        });
        connect(button, &QAbstractButton::released, this, [this] {
            if (revealWhileHeld_) setRevealed(false);
        });
    }
}

void PasswordBox::setRevealed(bool revealed) {
    setEchoMode(revealed ? QLineEdit::Normal : QLineEdit::Password);
    // Icon and tooltip tell what the next click does, not the present state.
    reveal_->setIcon(glyphIcon(revealed ? glyphs::kVisibilityOff : glyphs::kVisibility, kTextSecondary, 18));
    reveal_->setToolTip(revealed ? QStringLiteral("Hide password") : QStringLiteral("Show password"));
}

} // namespace corvela::desk
