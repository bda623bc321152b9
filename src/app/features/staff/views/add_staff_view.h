#pragma once

#include "features/staff/models/staff_member.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QPointer>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QLabel;
class QLineEdit;

namespace corvela {

class IconButton;
class PhoneButton;
class PhoneDropDown;
class PhoneTextField;

// The owner's form that hires a member (no member given) or edits one. The PIN typed
// here goes to the repository beside the member and never into it.
class AddStaffView : public QWidget {
    Q_OBJECT
public:
    explicit AddStaffView(std::optional<StaffMember> member = std::nullopt, QWidget *parent = nullptr);

    bool editing() const { return original_.has_value(); }
    // The branch choices as (id, label), rebuilt from the repository.
    static QList<std::pair<QString, QString>> branchChoices(const QString &currentId);

    PhoneTextField *nameField() const { return name_; }
    PhoneTextField *phoneField() const { return phone_; }
    PhoneTextField *emailField() const { return email_; }
    PhoneTextField *pinField() const { return pin_; }
    PhoneDropDown *roleBox() const { return role_; }
    PhoneDropDown *branchBox() const { return branch_; }
    IconButton *eyeButton() const { return eye_; }
    PhoneButton *saveButton() const { return save_; }
    PhoneButton *cancelButton() const { return cancel_; }
    // The save's failure, shown above the buttons; empty when there is none.
    QString failureText() const;
    bool saving() const { return saving_; }
    bool saved() const { return saved_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QCoro::Task<void> save(QPointer<AddStaffView> self);
    bool validate();
    StaffMember build() const;
    void rebuildBranches();
    void setSaving(bool saving);
    void showSaved();
    void finishSaved(const QString &message);
    void togglePin();

    std::optional<StaffMember> original_;
    // The identifier of the member being added, kept so that a retry adds the same one.
    QString newId_;
    PhoneTextField *name_;
    PhoneDropDown *role_;
    PhoneTextField *phone_;
    PhoneDropDown *branch_;
    PhoneTextField *email_;
    PhoneTextField *pin_;
    IconButton *eye_;
    QLabel *failure_;
    PhoneButton *cancel_;
    PhoneButton *save_;
    QBoxLayout *rolePhone_;
    QString branchId_;
    bool saving_ = false;
    bool saved_ = false;
};

} // namespace corvela
