/*
 * Asks for a payment amount in a dialog and hands it to the coroutine that awaits it. The dialog
 * opens with the whole balance filled in; on "Save payment" it reads the text, checks it and
 * either shows the reason and stays open or closes. The accepted amount travels through a shared
 * optional held by both the dialog and showPaymentDialog, while the dialog result tells saving
 * from cancelling.
 */
#include "desktop/pages/orders/payment_dialog.h"

#include "core/formatters/formatters.h"
#include "desktop/controls/content_dialog.h"
#include "desktop/controls/field.h"
#include "desktop/controls/number_box.h"
#include "desktop/desktop_colors.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace corvela::desk {

double roundedBalanceDue(const Order &order) { return roundedBalance(order.balanceDue()); }

std::optional<QString> paymentError(std::optional<double> amount, double balanceDue) {
    switch (checkPayment(amount, balanceDue)) {
    case PaymentProblem::notAboveZero: return QStringLiteral("Enter an amount above zero.");
    case PaymentProblem::overBalance: return QStringLiteral("The balance due is %1.").arg(formatAmount(balanceDue));
    case PaymentProblem::none: break;
    }
    return std::nullopt;
}

namespace {

// Stays open on "Save payment" until the amount passes the checks.
class PaymentDialog : public ContentDialog {
public:
    PaymentDialog(QWidget *context, const Order &order, std::shared_ptr<std::optional<double>> accepted)
        : ContentDialog(context, QStringLiteral("Record payment for ") + order.id), balance_(roundedBalanceDue(order)),
          accepted_(std::move(accepted)) {
        setObjectName(QStringLiteral("desktop-payment-dialog"));
        // Set before keepTitleOnOneLine(), which measures the title against this maximum width.
        setMaximumWidth(368);
        keepTitleOnOneLine();
        auto *line = new QLabel(order.customer->name + QStringLiteral(" · balance due ") + formatAmount(balance_));
        line->setProperty("role", QStringLiteral("secondary"));
        line->setWordWrap(true);
        contentLayout()->addWidget(line);
        contentLayout()->addSpacing(16);
        amount_ = new NumberBox(nullptr, 2);
        amount_->setObjectName(QStringLiteral("desktop-payment-amount"));
        amount_->setMinimum(0);
        amount_->setClearButtonEnabled(true);
        amount_->setValue(balance_);
        contentLayout()->addWidget(new Field(QStringLiteral("Amount received (GH\u20B5)"), amount_));
        error_ = new QLabel;
        error_->setObjectName(QStringLiteral("desktop-payment-error"));
        error_->setStyleSheet(QStringLiteral("color: %1;").arg(kCritical.name()));
        error_->setWordWrap(true);
        error_->hide();
        contentLayout()->addSpacing(8);
        contentLayout()->addWidget(error_);
        addButton(QStringLiteral("Cancel"), QDialog::Rejected);
        addButton(QStringLiteral("Save payment"), QDialog::Accepted, true)
            ->setObjectName(QStringLiteral("desktop-payment-save"));
        // An edit makes the last message out of date, so the empty text clears and hides it.
        connect(amount_, &QLineEdit::textChanged, this, [this] { setError({}); });
        amount_->setFocus();
    }

    void done(int result) override {
        if (result == QDialog::Accepted) {
            // A readable text is taken as typed; otherwise the box's own value stands in for it.
            const auto reading = NumberBox::read(amount_->text(), 2, 0.0, std::nullopt);
            const std::optional<double> amount = reading.readable ? reading.value : amount_->value();
            // Returning before the base done() is what keeps the dialog open, with the typed text
            // in place and accepted_ unwritten. An amount that passes is stored by way of whole
            // cents: 1250 cents become 12.5.
            if (const auto error = paymentError(amount, balance_)) {
                setError(*error);
                return;
            }
            *accepted_ = double(toCents(*amount)) / 100.0;
        }
        ContentDialog::done(result);
    }

private:
    // The order number stays whole on the title's one line: the title's type steps down
    // until the line fits the dialog's width.
    void keepTitleOnOneLine() {
        QLabel *title = titleLabel();
        title->setWordWrap(false);
        const QMargins margins = layout()->contentsMargins();
        const int room = maximumWidth() - margins.left() - margins.right();
        QFont font = title->font();
        // Steps down one pixel at a time and stops at 14, so a very long title can still be wider
        // than the room. A font sized in points reports a pixel size of -1 and is left as it is.
        while (font.pixelSize() > 14 && QFontMetrics(font).horizontalAdvance(title->text()) > room)
            font.setPixelSize(font.pixelSize() - 1);
        title->setFont(font);
    }

    void setError(const QString &text) {
        error_->setText(text);
        error_->setVisible(!text.isEmpty());
    }

    // Rounded once, then used for the label, the prefilled amount and the check. Checked against a
    // raw balance of 44.996, the prefilled 45.00 would be refused as too much.
    double balance_;
    NumberBox *amount_;
    QLabel *error_;
    // Outlives the dialog, which deletes itself once closed.
    std::shared_ptr<std::optional<double>> accepted_;
};

} // namespace

// The order is taken by value so that the coroutine holds its own copy across the wait.
QCoro::Task<std::optional<double>> showPaymentDialog(QWidget *context, Order order) {
    auto accepted = std::make_shared<std::optional<double>>();
    auto *dialog = new PaymentDialog(context, order, accepted);
    auto run = dialog->run();
    // Past this point the dialog may be gone, so only the result and the shared optional are read.
    const int result = co_await run;
    if (result != QDialog::Accepted) co_return std::nullopt;
    co_return *accepted;
}

} // namespace corvela::desk
