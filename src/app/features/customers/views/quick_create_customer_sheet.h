#pragma once

#include "features/orders/models/customer.h"
#include "phone_widgets/bottom_sheet.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QPointer>

#include <memory>
#include <optional>

class QLabel;

namespace corvela {

class PhoneButton;
class PhoneTextField;

// The sheet that makes a customer from a name and an optional phone, or hands back the
// known customer with that phone.
class QuickCreateCustomerSheet : public BottomSheet {
    Q_OBJECT
public:
    QuickCreateCustomerSheet(QWidget *place, const QString &query);

    // Shows the sheet over place; the chosen or created customer, or nothing.
    static QCoro::Task<std::optional<Customer>> open(QWidget *place, QString query);

    PhoneTextField *nameField() const { return name_; }
    PhoneTextField *phoneField() const { return phone_; }
    PhoneButton *submitButton() const { return submit_; }
    bool busy() const { return busy_; }
    QString failureText() const;

private:
    void onSubmit();
    void setBusy(bool busy);
    void close(const Customer &customer);
    static QCoro::Task<void> create(QPointer<QuickCreateCustomerSheet> self, Customer customer);

    PhoneTextField *name_;
    PhoneTextField *phone_;
    PhoneButton *submit_;
    QLabel *failure_;
    bool busy_ = false;
    // Kept after a failed write, so that a retry cannot make a second customer.
    std::optional<QString> pendingId_;
    std::shared_ptr<std::optional<Customer>> result_ = std::make_shared<std::optional<Customer>>();
};

} // namespace corvela
