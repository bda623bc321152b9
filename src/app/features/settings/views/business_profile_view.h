#pragma once

#include "features/settings/views/settings_scaffold.h"

#include <QMap>

class QLabel;
class QPushButton;

namespace corvela {

class ElidedLabel;

// The shop's business profile, read-only, with "Edit" for the owner. Pulls the server's
// copy on opening and redraws on every data revision.
class BusinessProfileView : public SettingsScaffold {
    Q_OBJECT
public:
    explicit BusinessProfileView(QWidget *parent = nullptr);

    // The value shown beside a row's label.
    QString value(const QString &label) const;
    QString shownName() const;
    QString shownLocation() const;
    QPushButton *editButton() const { return edit_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    QWidget *row(char16_t icon, const QString &label);

    ElidedLabel *name_;
    QLabel *location_;
    QPushButton *edit_ = nullptr;
    QMap<QString, QLabel *> values_;
};

} // namespace corvela
