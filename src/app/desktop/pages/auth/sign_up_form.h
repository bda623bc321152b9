#pragma once

#include "desktop/desktop_services.h"
#include "features/branch/models/shop_profile.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace corvela::desk {

class BusyButton;
class InfoBar;
class PasswordBox;

// What the sign-up form holds when it is submitted.
struct SignUpInput {
    QString name, shopName, phone, email, location, businessType, password, confirmation;
};

// The first check that the input fails, as its message; none when it passes.
std::optional<QString> signUpValidationError(const SignUpInput &input);

// Registering a new shop: the owner's details, then the main branch and the profile.
class SignUpForm : public QWidget {
    Q_OBJECT
public:
    static const QStringList kBusinessTypes;

    explicit SignUpForm(DesktopServices services, QWidget *parent = nullptr);

    bool busy() const { return busy_; }
    QString error() const;
    QString businessType() const { return businessType_; }
    void submit();

signals:
    void backRequested();

private:
    void setBusy(bool busy);
    void showError(const QString &message);
    SignUpInput input() const;
    static QCoro::Task<void> signUp(QPointer<SignUpForm> self, DesktopServices services, ShopProfile profile,
                                    QString password);

    DesktopServices services_;
    QPushButton *back_;
    QWidget *errorBox_;
    InfoBar *error_;
    QLineEdit *name_;
    QLineEdit *shopName_;
    QLineEdit *phone_;
    QLineEdit *email_;
    QLineEdit *location_;
    QComboBox *type_;
    PasswordBox *password_;
    PasswordBox *confirm_;
    BusyButton *submit_;
    QString businessType_;
    bool busy_ = false;
};

} // namespace corvela::desk
