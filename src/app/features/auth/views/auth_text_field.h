#pragma once

#include "features/auth/data/auth_rules.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace corvela::auth {

// What the keyboard's action key does in a field.
enum class KeyboardAction { none, next, done };

// A labelled, outlined input of the sign-in and sign-up screens, with its rule's message
// under it. A password field hides its text and has a show/hide button at its end.
class AuthTextField : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString label;
        QString hint;
        bool password = false;
        authRules::Rule rule;
        KeyboardAction action = KeyboardAction::none;
        Qt::InputMethodHints keyboard = Qt::ImhNone;
        QStringList autofill;
        // Run by the keyboard's action key, after the field lets the focus go.
        std::function<void()> submit;
        // At most this many characters; 0 for no limit.
        int maxLength = 0;
        // Widely spaced letters, for a PIN.
        bool spaced = false;
        // The button shows what a tap does (an open eye while hidden) rather than the
        // state the text is in.
        bool eyeShowsAction = false;
    };

    // A plain field's options; the rest keep their defaults.
    static Options plain(const QString &label, const QString &hint, authRules::Rule rule,
                         KeyboardAction action = KeyboardAction::next, Qt::InputMethodHints keyboard = Qt::ImhNone);

    explicit AuthTextField(Options options, QWidget *parent = nullptr);

    QLineEdit *edit() const { return edit_; }
    QString text() const;
    void setText(const QString &text);
    QString label() const;

    bool obscured() const { return obscured_; }
    // Null for a field that is not a password field.
    QAbstractButton *visibilityButton() const { return eye_; }
    QStringList autofillHints() const { return options_.autofill; }

    // Runs the rule and shows its message under the field; true when the text passes.
    bool validate();
    // The message shown under the field, if any.
    std::optional<QString> error() const { return error_; }
    void clearError();

    // Checks every field, each showing its own message; true when all pass.
    static bool validateAll(const QList<AuthTextField *> &fields);

protected:
    // The row that holds the input, for a control that puts something beside it.
    QHBoxLayout *inputRow() const { return row_; }
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setObscured(bool obscured);
    void restyle();
    void actionKey();

    Options options_;
    QLabel *label_;
    QHBoxLayout *row_;
    QLineEdit *edit_;
    QAbstractButton *eye_ = nullptr;
    QLabel *message_;
    std::optional<QString> error_;
    bool obscured_ = false;
};

// Moves the keyboard focus to the next control after from that takes it.
void focusNextField(QWidget *from);

} // namespace corvela::auth
