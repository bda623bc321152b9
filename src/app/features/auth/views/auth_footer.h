#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace corvela::auth {

// One centred line under a form: a prompt and, right after it, the action text, which
// alone reacts to a tap.
class AuthFooter : public QWidget {
    Q_OBJECT
public:
    AuthFooter(const QString &prompt, const QString &actionText, std::function<void()> action,
               QWidget *parent = nullptr);

    QLabel *prompt() const { return prompt_; }
    QPushButton *actionButton() const { return action_; }

private:
    QLabel *prompt_;
    QPushButton *action_;
};

} // namespace corvela::auth
