/*
 * Stacks a label, a line edit and a message line. The setters store their text and call restyle(),
 * which works out the message, its colour and the border from both stored values, so helper and
 * error can be set in either order.
 */
#include "phone_widgets/phone_text_field.h"

#include "phone_widgets/phone_alert_dialog.h"
#include "phone_widgets/phone_style.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace corvela {

PhoneTextField::PhoneTextField(const QString &label, QWidget *parent, const QString &hint) : QWidget(parent) {
    setObjectName(QStringLiteral("phoneTextField"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    label_ = new QLabel(label, this);
    label_->setObjectName(QStringLiteral("fieldLabel"));
    label_->setProperty("laundryRole", QStringLiteral("fieldLabel"));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("fieldEdit"));
    edit_->setPlaceholderText(hint);
    edit_->setAccessibleName(label);
    // With a buddy, a mnemonic in the label moves the focus to the field.
    label_->setBuddy(edit_);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("fieldMessage"));
    message_->setWordWrap(true);
    message_->setFont(phoneFont(12, 500));
    column->addWidget(label_);
    column->addWidget(edit_);
    column->addWidget(message_);
    restyle();
}

QString PhoneTextField::text() const { return edit_->text(); }

void PhoneTextField::setHelper(const QString &text) {
    helper_ = text;
    restyle();
}

// An error covers the helper without erasing it; nullopt brings the helper back. An empty string
// still counts as an error: the border turns red but no message shows.
void PhoneTextField::setError(const std::optional<QString> &error) {
    error_ = error;
    restyle();
}

QString PhoneTextField::message() const { return message_->text(); }

void PhoneTextField::restyle() {
    const QString red = PhoneAlertDialog::kDestructive.name();
    message_->setText(error_ ? *error_ : helper_);
    // A hidden label takes no room in the layout, so a field without a message is shorter.
    message_->setVisible(!message_->text().isEmpty());
    message_->setStyleSheet(QStringLiteral("color: %1;").arg(error_ ? red : kMutedGrey.name()));
    edit_->setProperty("invalid", error_.has_value());
    // The same padding as the theme's focused field, so the text stays put.
    edit_->setStyleSheet(error_ ? QStringLiteral("QLineEdit { border: 2px solid %1; padding: 11px 13px; }").arg(red)
                                : QString());
}

} // namespace corvela
