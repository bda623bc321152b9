/*
 * Asks a yes or no question on a modal card and hands the answer to a waiting coroutine. run()
 * shows the card and awaits the result; the buttons, a dismissal and the destructor can each
 * resolve it, and the first to do so decides. ask() builds the dialog and awaits run() in one
 * step.
 */
#include "phone_widgets/phone_alert_dialog.h"

#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvela {

const QColor PhoneAlertDialog::kDestructive{0xAA, 0x33, 0x25};

PhoneAlertDialog::PhoneAlertDialog(QWidget *place, const QString &title, const QString &message,
                                   const QString &confirmText, bool destructive)
    : ModalOverlay(place, 0.40, true) {
    setObjectName(QStringLiteral("alertDialogOverlay"));
    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("alertDialog"));
    setRole(card_, "dialog");
    auto *column = new QVBoxLayout(card_);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    auto *titleLabel = new QLabel(title, card_);
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    titleLabel->setFont(phoneFont(20, 800));
    titleLabel->setWordWrap(true);
    auto *messageLabel = new QLabel(message, card_);
    messageLabel->setObjectName(QStringLiteral("dialogMessage"));
    messageLabel->setFont(phoneFont(14, 500));
    messageLabel->setWordWrap(true);
    column->addWidget(titleLabel);
    column->addWidget(messageLabel);

    const LaundryColors colors = MainAppColors::of(parentWidget());
    const QColor accent = destructive ? kDestructive : colors.kPrimaryColor();
    const QString textButton = QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                                              " min-height: 40px; padding: 0 14px; border-radius: 20px;"
                                              " font-size: 14px; font-weight: 700; }"
                                              " QPushButton:hover { background: %2; }");
    cancel_ = new QPushButton(QStringLiteral("Cancel"), card_);
    cancel_->setObjectName(QStringLiteral("dialogCancel"));
    // HexArgb keeps the 8 % alpha in the colour's name; the plain name() gives only the RGB part,
    // which would make the hover background opaque.
    cancel_->setStyleSheet(textButton.arg(colors.kTextColor().name(), withAlpha(colors.kTextColor(), 0.08).name(QColor::HexArgb)));
    confirm_ = new QPushButton(confirmText, card_);
    confirm_->setObjectName(QStringLiteral("dialogConfirm"));
    confirm_->setProperty("destructive", destructive);
    confirm_->setStyleSheet(textButton.arg(accent.name(), withAlpha(accent, 0.08).name(QColor::HexArgb)));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(confirm_);
    column->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, [this] { answer(false); });
    connect(confirm_, &QPushButton::clicked, this, [this] { answer(true); });
}

// A dialog destroyed unanswered still lets its waiting task go on, with a no. After an answer this
// call changes nothing.
PhoneAlertDialog::~PhoneAlertDialog() { result_.resolve(false); }

void PhoneAlertDialog::answer(bool yes) {
    // Stored before closing, so that a later resolve(false) from the dismissal or the destructor
    // can't replace a yes.
    result_.resolve(yes);
    finish();
}

QCoro::Task<bool> PhoneAlertDialog::run() {
    // The copy shares its state with result_ and lives in the coroutine, so the answer can be read
    // after the dialog is gone.
    PendingResult<bool> result = result_;
    layoutContent();
    show();
    raise();
    confirm_->setFocus();
    co_return co_await result;
}

QCoro::Task<bool> PhoneAlertDialog::ask(QWidget *place, QString title, QString message, QString confirmText,
                                        bool destructive) {
    auto *dialog = new PhoneAlertDialog(place, title, message, confirmText, destructive);
    auto running = dialog->run();
    co_return co_await running;
}

QRect PhoneAlertDialog::contentRect() const { return card_->geometry(); }

// The card leaves 24 pixels on each side up to a width of 360: an overlay 390 wide gives 342, one
// 800 wide gives 360 with the left edge at 220. Height comes after width because the wrapped
// labels grow taller as the card narrows.
void PhoneAlertDialog::layoutContent() {
    const int w = std::min(width() - 48, 360);
    const int h = card_->layout()->hasHeightForWidth() ? card_->layout()->heightForWidth(w) : card_->sizeHint().height();
    card_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

} // namespace corvela
