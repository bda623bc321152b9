/*
 * Builds a labelled input whose rule runs only when validate is called. The outcome is kept in
 * error_, and restyle turns it into the message and the outline, so code that changes error_ calls
 * restyle afterwards. A password field also gets an eye button inside the input, which setObscured
 * keeps in step with the echo mode. The keyboard's action key goes through actionKey, which deals
 * with the focus first and then runs the submit callback.
 */
#include "features/auth/views/auth_text_field.h"

#include "features/auth/views/auth_palette.h"
#include "phone_widgets/icon_button.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace corvela::auth {

namespace {
constexpr char16_t kVisible = 0xE8F4;
constexpr char16_t kHidden = 0xE8F5;
constexpr int kEyeSize = 40;
} // namespace

void focusNextField(QWidget *from) {
    // The focus chain is a ring, so coming back to from ends the search; when no other widget
    // qualifies, the focus stays where it is.
    for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && w->window() == from->window()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

AuthTextField::Options AuthTextField::plain(const QString &label, const QString &hint, authRules::Rule rule,
                                            KeyboardAction action, Qt::InputMethodHints keyboard) {
    Options o;
    o.label = label;
    o.hint = hint;
    o.rule = std::move(rule);
    o.action = action;
    o.keyboard = keyboard;
    return o;
}

AuthTextField::AuthTextField(Options options, QWidget *parent) : QWidget(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("authTextField"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    label_ = new QLabel(options_.label, this);
    label_->setObjectName(QStringLiteral("authFieldLabel"));
    label_->setFont(phoneFont(14, 700));
    column->addWidget(label_);

    row_ = new QHBoxLayout;
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(8);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("authFieldEdit"));
    edit_->setPlaceholderText(options_.hint);
    edit_->setAccessibleName(options_.label);
    edit_->setInputMethodHints(options_.keyboard);
    edit_->setProperty("autofillHints", options_.autofill);
    // QLineEdit would take a limit of 0 literally and accept no text, so 0 is not passed on.
    if (options_.maxLength > 0) edit_->setMaxLength(options_.maxLength);
    QFont font = phoneFont(15, 600);
    if (options_.spaced) font.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    edit_->setFont(font);
    label_->setBuddy(edit_);
    row_->addWidget(edit_, 1);
    column->addLayout(row_);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("authFieldMessage"));
    message_->setWordWrap(true);
    message_->setFont(phoneFont(12, 600));
    message_->hide();
    column->addWidget(message_);

    if (options_.password) {
        // The button is a child of the input and in no layout; eventFilter places it whenever the
        // input is resized. With no focus policy, it is passed over by focusNextField and a tap
        // leaves the focus in the input.
        auto *eye = new IconButton(kHidden, QStringLiteral("Show"), edit_, kEyeSize);
        eye->setObjectName(QStringLiteral("authFieldVisibility"));
        eye->setFocusPolicy(Qt::NoFocus);
        eye->setGlyphColor(kMutedGrey);
        // Set before setObscured(true) below, which needs eye_ to give the button its first glyph
        // and tooltip.
        eye_ = eye;
        edit_->setTextMargins(0, 0, kEyeSize - 4, 0);
        edit_->installEventFilter(this);
        connect(eye, &QAbstractButton::clicked, this, [this] { setObscured(!obscured_); });
        setObscured(true);
    }
    connect(edit_, &QLineEdit::returnPressed, this, &AuthTextField::actionKey);
    restyle();
}

QString AuthTextField::text() const { return edit_->text(); }
// Doesn't run the rule: a message already shown stays until validate or clearError.
void AuthTextField::setText(const QString &text) { edit_->setText(text); }
QString AuthTextField::label() const { return label_->text(); }

void AuthTextField::setObscured(bool obscured) {
    obscured_ = obscured;
    edit_->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    // The cast holds because the constructor stores nothing but an IconButton in eye_. It is null
    // for a plain field.
    if (auto *eye = static_cast<IconButton *>(eye_)) {
        // While the text is hidden, eyeShowsAction gives the open eye and the default gives the
        // other glyph; the tooltip names the action either way.
        const bool openEye = options_.eyeShowsAction ? obscured : !obscured;
        eye->setGlyph(openEye ? kVisible : kHidden);
        const QString tip = obscured ? QStringLiteral("Show") : QStringLiteral("Hide");
        eye->setToolTip(tip);
        eye->setAccessibleName(tip);
    }
}

bool AuthTextField::validate() {
    // A field without a rule passes whatever it holds.
    error_ = options_.rule ? options_.rule(edit_->text()) : std::nullopt;
    restyle();
    return !error_;
}

void AuthTextField::clearError() {
    error_.reset();
    restyle();
}

bool AuthTextField::validateAll(const QList<AuthTextField *> &fields) {
    bool ok = true;
    // validate() stands left of && so that it runs even after an earlier failure; the other way
    // round, fields after the first bad one would show no message. An empty list passes.
    for (AuthTextField *field : fields) ok = field->validate() && ok;
    return ok;
}

void AuthTextField::restyle() {
    message_->setText(error_.value_or(QString()));
    // Hidden rather than left blank, so that a field without an error keeps no empty row under its
    // input.
    message_->setVisible(error_.has_value());
    message_->setStyleSheet(QStringLiteral("color: %1;").arg(kAuthError.name()));
    edit_->setProperty("invalid", error_.has_value());
    edit_->setStyleSheet(authInputStyle(MainAppColors::of(this), error_.has_value()));
}

void AuthTextField::actionKey() {
    switch (options_.action) {
    case KeyboardAction::next: focusNextField(edit_); break;
    case KeyboardAction::done: edit_->clearFocus(); break;
    case KeyboardAction::none: break;
    }
    // Runs for each action, none included, and sees the focus already moved or cleared.
    if (options_.submit) options_.submit();
}

// The theme is known once the field is under the phone root.
void AuthTextField::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    restyle();
}

bool AuthTextField::eventFilter(QObject *watched, QEvent *event) {
    // For an input 300 wide and 56 high the button goes to x = 254, y = 8, 6 short of the right
    // edge. The event is passed on, so the input still handles its own resize.
    if (watched == edit_ && event->type() == QEvent::Resize && eye_)
        eye_->move(edit_->width() - kEyeSize - 6, (edit_->height() - kEyeSize) / 2);
    return QWidget::eventFilter(watched, event);
}

} // namespace corvela::auth
