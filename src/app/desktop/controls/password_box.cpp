#include "desktop/controls/password_box.h"

#include "desktop/controls/icons.h"
#include "desktop/desktop_colors.h"

#include <QAction>

namespace corvela::desk {

PasswordBox::PasswordBox(QWidget *parent) : QLineEdit(parent) {
    setEchoMode(QLineEdit::Password);
    reveal_ = addAction(glyphIcon(glyphs::kVisibility, kTextSecondary, 18), QLineEdit::TrailingPosition);
    reveal_->setObjectName(QStringLiteral("revealPassword"));
    reveal_->setToolTip(QStringLiteral("Show password"));
    connect(reveal_, &QAction::triggered, this, [this] { setRevealed(!revealed()); });
}

void PasswordBox::setRevealed(bool revealed) {
    setEchoMode(revealed ? QLineEdit::Normal : QLineEdit::Password);
    reveal_->setIcon(glyphIcon(revealed ? glyphs::kVisibilityOff : glyphs::kVisibility, kTextSecondary, 18));
    reveal_->setToolTip(revealed ? QStringLiteral("Hide password") : QStringLiteral("Show password"));
}

} // namespace corvela::desk
