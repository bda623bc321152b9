#pragma once

#include "features/branch/models/shop_profile.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace corvela::desk {

class InfoBar;
class NumberBox;

// The owner's business profile: seven texts, the business type and the tax rate,
// saved to the local profile and queued for the server.
class BusinessProfileArea : public QWidget {
    Q_OBJECT
public:
    explicit BusinessProfileArea(QWidget *parent = nullptr);

    static const QStringList kBusinessTypes;
    static const QString kTaxMessage;

    QCoro::Task<void> save();
    std::optional<QString> errorText() const { return error_; }

private:
    // One input and where it comes from: filled from a stored profile, or changed by the
    // user. An input that is neither never overwrites the stored value.
    struct TextInput {
        QLineEdit *edit;
        QString ShopProfile::*member;
        bool filled = false;
        bool touched = false;
    };

    QLineEdit *addText(const QString &objectName, QString ShopProfile::*member, const QString &placeholder = {});
    void fillUntouched(const ShopProfile &profile);
    void profileMayHaveArrived();
    void setError(const std::optional<QString> &text);
    std::optional<QString> check(const ShopProfile &next, double tax) const;
    ShopProfile build(const ShopProfile &current, double tax) const;

    std::optional<ShopProfile> profile_;
    QList<TextInput> texts_;
    QComboBox *type_;
    bool typeFilled_ = false, typeTouched_ = false;
    NumberBox *tax_;
    bool taxFilled_ = false, taxTouched_ = false;
    std::optional<double> taxPercent_;
    InfoBar *errorBar_;
    std::optional<QString> error_;
    QPushButton *save_;
};

} // namespace corvela::desk
