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

private:
    QAction *reveal_;
};

} // namespace corvela::desk
