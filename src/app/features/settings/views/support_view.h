#pragma once

#include "features/settings/views/settings_scaffold.h"

class QLabel;
class QPushButton;

namespace corvela {

// Help texts, the support address with "Copy", and for staff the owner's phone.
class SupportView : public SettingsScaffold {
    Q_OBJECT
public:
    explicit SupportView(QWidget *parent = nullptr);
    QPushButton *copyButton() const { return copy_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshOwnerContact();

    QPushButton *copy_;
    QWidget *ownerContact_;
    QLabel *ownerPhone_;
};

} // namespace corvela
