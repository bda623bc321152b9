#pragma once

#include "desktop/desktop_services.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QLineEdit;

namespace corvela::desk {

class BusyButton;
class InfoBar;
class PasswordBox;

// Signing in with a phone number and the owner's password or a staff member's PIN.
class SignInForm : public QWidget {
    Q_OBJECT
public:
    static const QString kMissingInput; // "Enter your phone number and password."

    explicit SignInForm(DesktopServices services, QWidget *parent = nullptr);

    bool busy() const { return busy_; }
    // The error shown in the bar, empty when none.
    QString error() const;
    void submit();

signals:
    void createAccountRequested();

private:
    void setBusy(bool busy);
    void showError(const QString &message);
    static QCoro::Task<void> signIn(QPointer<SignInForm> self, DesktopServices services, QString phone,
                                    QString password);

    DesktopServices services_;
    QLineEdit *phone_;
    PasswordBox *password_;
    BusyButton *submit_;
    QWidget *errorBox_;
    InfoBar *error_;
    bool busy_ = false;
};

} // namespace corvela::desk
