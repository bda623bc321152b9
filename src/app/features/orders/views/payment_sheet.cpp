/*
 * Asks for a payment amount on a bottom sheet and returns it through a coroutine. ask() builds the
 * sheet and waits on run(); the button and the Return key both lead to submit(), which passes the
 * typed text to check(). A rejected amount shows its message and leaves the sheet open, while an
 * accepted one goes to answer() and comes back to ask() as a QVariant. An invalid QVariant means
 * that no amount was given.
 */
#include "features/orders/views/payment_sheet.h"

#include "core/formatters/formatters.h"
#include "core/formatters/payment_amount.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace corvela {

std::variant<double, QString> PaymentSheet::check(const QString &text, double highest) {
    // Commas are dropped as thousands separators, so "1,234.50" is read as 1234.5. Text that is
    // not a number becomes an empty optional, and the dereference at the end relies on
    // checkPayment reporting a problem for that case.
    QString cleaned = text.trimmed();
    cleaned.remove(QLatin1Char(','));
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    const std::optional<double> amount = ok ? std::optional<double>(value) : std::nullopt;
    switch (checkPayment(amount, highest)) {
    case PaymentProblem::notAboveZero: return QStringLiteral("Enter an amount above zero");
    case PaymentProblem::overBalance: return QStringLiteral("The balance due is ") + formatAmount(highest);
    case PaymentProblem::none: break;
    }
    return double(toCents(*amount)) / 100.0;
}

PaymentSheet::PaymentSheet(QWidget *place, double highest) : BottomSheet(place), highest_(highest) {
    setObjectName(QStringLiteral("paymentSheet"));
    auto *title = new QLabel(QStringLiteral("Record payment"), sheet());
    title->setFont(phoneFont(20, 800));
    contentLayout()->addWidget(title);
    auto *balance = new QLabel(QStringLiteral("Balance due: ") + formatAmount(highest), sheet());
    balance->setObjectName(QStringLiteral("paymentBalance"));
    balance->setFont(phoneFont(14, 600));
    balance->setStyleSheet(QStringLiteral("color: #716F65;"));
    contentLayout()->addWidget(balance);

    auto *label = new QLabel(QStringLiteral("Amount received"), sheet());
    label->setFont(phoneFont(13, 700));
    contentLayout()->addWidget(label);
    auto *field = new QWidget(sheet());
    field->setObjectName(QStringLiteral("paymentField"));
    field->setAttribute(Qt::WA_StyledBackground);
    field->setStyleSheet(
        QStringLiteral("#paymentField { background: white; border: 1px solid #D6D3CC; border-radius: 14px; }"));
    field->setFixedHeight(54);
    auto *row = new QHBoxLayout(field);
    row->setContentsMargins(14, 0, 14, 0);
    auto *prefix = new QLabel(QStringLiteral("GH\u20B5 "), field);
    prefix->setFont(phoneFont(16, 700));
    row->addWidget(prefix);
    edit_ = new QLineEdit(toFixedHalfAway(highest, 2), field);
    edit_->setObjectName(QStringLiteral("paymentAmount"));
    edit_->setFrame(false);
    edit_->setFont(phoneFont(16, 700));
    edit_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The pattern limits the characters, not the form: "1.2.3" can be typed, and check() has to
    // turn it down. It also matches empty text, so QLineEdit still emits returnPressed for an
    // empty field and submit() can show the error.
    edit_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), edit_));
    edit_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    row->addWidget(edit_, 1);
    contentLayout()->addWidget(field);
    error_ = new QLabel(sheet());
    error_->setObjectName(QStringLiteral("paymentError"));
    error_->setFont(phoneFont(13, 600));
    error_->setStyleSheet(QStringLiteral("color: #BA1A1A;"));
    error_->hide();
    contentLayout()->addWidget(error_);
    save_ = new PhoneButton(QStringLiteral("Save payment"), PhoneButton::Kind::Filled, sheet());
    save_->setObjectName(QStringLiteral("savePayment"));
    contentLayout()->addWidget(save_);
    connect(save_, &QPushButton::clicked, this, &PaymentSheet::submit);
    connect(edit_, &QLineEdit::returnPressed, this, &PaymentSheet::submit);
}

// isHidden() reflects the explicit hide() and show() calls, so the answer does not depend on
// whether the sheet itself is on screen.
QString PaymentSheet::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void PaymentSheet::submit() {
    const auto outcome = check(edit_->text(), highest_);
    if (const auto *error = std::get_if<QString>(&outcome)) {
        error_->setText(*error);
        error_->show();
        // The error label takes up room once it is shown, so the content is laid out again.
        layoutContent();
        return;
    }
    answer(std::get<double>(outcome));
}

QCoro::Task<std::optional<double>> PaymentSheet::ask(QWidget *place, double highest) {
    auto *sheet = new PaymentSheet(place, highest);
    QPointer<PaymentSheet> guard = sheet;
    // The zero timer puts off the focus until control is back in the event loop, after run() has
    // been called. With the sheet as context, the call is dropped if the sheet is destroyed first.
    QTimer::singleShot(0, sheet, [sheet] {
        sheet->edit_->setFocus();
        sheet->edit_->selectAll();
    });
    const QVariant answer = co_await sheet->run();
    // The sheet may be destroyed during the wait, and the guard is null then. deleteLater() lets
    // handlers of the sheet that are still running finish first.
    if (guard) guard->deleteLater();
    if (!answer.isValid()) co_return std::nullopt;
    co_return answer.toDouble();
}

} // namespace corvela
