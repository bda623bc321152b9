#pragma once

#include "features/branch/models/branch.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QDate>
#include <QPointer>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QLabel;

namespace corvela {

class PhoneButton;
class PhoneTextField;

// The owner's form that opens a new branch (made pending) or edits one. It writes to the
// local repository only and closes 900 ms after a save.
class AddBranchView : public QWidget {
    Q_OBJECT
public:
    static const QString kDefaultHours; // "08:00 – 20:00"
    // "Only the shop owner can change branches."
    static const QString kOwnerOnly;

    explicit AddBranchView(std::optional<Branch> branch = std::nullopt, QWidget *parent = nullptr);

    bool editing() const { return original_.has_value(); }
    // "March 5, 2026"
    static QString todayLabel(const QDate &today);

    PhoneTextField *nameField() const { return name_; }
    PhoneTextField *managerField() const { return manager_; }
    PhoneTextField *phoneField() const { return phone_; }
    PhoneTextField *addressField() const { return address_; }
    PhoneTextField *hoursField() const { return hours_; }
    PhoneButton *saveButton() const { return save_; }
    PhoneButton *cancelButton() const { return cancel_; }
    // Manager and phone side by side.
    bool sideBySide() const;
    // Why nothing was saved, shown above the buttons; empty when there is nothing to say.
    QString failureText() const;
    bool saving() const { return saving_; }
    bool saved() const { return saved_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QCoro::Task<void> save(QPointer<AddBranchView> self);
    bool validate();
    Branch build() const;
    void showSaved(const QString &message);
    void finish(const QString &message);

    std::optional<Branch> original_;
    PhoneTextField *name_;
    PhoneTextField *manager_;
    PhoneTextField *phone_;
    PhoneTextField *address_;
    PhoneTextField *hours_;
    QWidget *scroll_;
    QWidget *pair_;
    QBoxLayout *pairLayout_;
    QLabel *failure_;
    PhoneButton *cancel_;
    PhoneButton *save_;
    bool saving_ = false;
    bool saved_ = false;
};

} // namespace corvela
