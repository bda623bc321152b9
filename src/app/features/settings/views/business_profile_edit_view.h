#pragma once

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedWidget;

namespace corvela {

class AppDatabase;
class PhoneDropDown;
struct ShopProfile;
namespace auth {
class AuthPrimaryButton;
class AuthTextField;
} // namespace auth

// Edits the shop's business profile, the tax rate typed as a percent. Only an owner
// session may save; elsewhere the form is shown read-only.
class BusinessProfileEditView : public QWidget {
    Q_OBJECT
public:
    explicit BusinessProfileEditView(QWidget *parent = nullptr);

    // The typed percent (empty for none), or -1 when refused.
    static double parseTaxPercent(const QString &text);
    // A stored fraction as the tax field shows it: 0.125 gives "12.5".
    static QString taxText(double rate);

    // The form's fields by their object names: shopName, ownerName, email, phone,
    // location, registrationNumber, operatingHours, tax-rate-field.
    auth::AuthTextField *field(const QString &name) const;
    PhoneDropDown *businessType() const { return type_; }
    auth::AuthPrimaryButton *saveButton() const { return save_; }
    std::optional<QString> errorText() const { return error_; }
    bool loading() const { return loading_; }
    bool saving() const { return saving_; }
    bool userEdited() const { return edited_; }
    // What the screen shows: "loading", "unavailable" or "form".
    QString shownState() const;
    // "Save Changes", as its press runs it.
    void save();

private:
    static QCoro::Task<void> load(QPointer<BusinessProfileEditView> self);
    static QCoro::Task<void> runSave(QPointer<BusinessProfileEditView> self);
    void fill(const ShopProfile &profile);
    bool sameScope() const;
    void redraw();
    void retry();

    QPointer<AppDatabase> scope_;
    std::optional<QString> tenant_;
    QStackedWidget *pages_;
    QLabel *formError_;
    QLabel *unavailableText_;
    QList<auth::AuthTextField *> fields_;
    auth::AuthTextField *tax_ = nullptr;
    PhoneDropDown *type_;
    auth::AuthPrimaryButton *save_;
    bool loading_ = false;
    bool saving_ = false;
    bool edited_ = false;
    bool filling_ = false;
    std::optional<QString> error_;
};

} // namespace corvela
