#pragma once

#include "phone_widgets/bottom_sheet.h"

#include <optional>
#include <variant>

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvela {

// "Record payment": an amount up to the balance due, in whole cents.
class PaymentSheet : public BottomSheet {
    Q_OBJECT
public:
    PaymentSheet(QWidget *place, double highest);

    // The amount to record, or the error to show under the field.
    static std::variant<double, QString> check(const QString &text, double highest);
    // Shows the sheet; the accepted amount, or none when dismissed.
    static QCoro::Task<std::optional<double>> ask(QWidget *place, double highest);

    QLineEdit *amountEdit() const { return edit_; }
    QPushButton *saveButton() const { return save_; }
    QString errorText() const;

private:
    void submit();

    double highest_;
    QLineEdit *edit_;
    QLabel *error_;
    QPushButton *save_;
};

} // namespace corvela
