#pragma once

#include <QLineEdit>

class QAction;

namespace corvela::desk {

// A password box with a reveal button at its end.
class PasswordBox : public QLineEdit {
    Q_OBJECT
public:
    explicit PasswordBox(QWidget *parent = nullptr);
    bool revealed() const { return echoMode() == QLineEdit::Normal; }
    void setRevealed(bool revealed);
    QAction *revealAction() const { return reveal_; }
    // Shows the text only while the reveal control is held down, instead of toggling.
    void setRevealWhileHeld(bool held);

private:
    QAction *reveal_;
    bool revealWhileHeld_ = false;
};

} // namespace corvela::desk
