#pragma once

#include "features/settings/views/settings_scaffold.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QHash>
#include <QPointer>

namespace corvela {

class SettingsToggleRow;

// Which kinds of notices this device's inbox and bell show. Every switch is stored at
// once and the notification centre lists its notices again.
class NotificationsView : public SettingsScaffold {
    Q_OBJECT
public:
    explicit NotificationsView(QWidget *parent = nullptr);

    SettingsToggleRow *row(const QString &key) const { return rows_.value(key); }
    bool value(const QString &key) const { return values_.value(key); }

private:
    static QCoro::Task<void> set(QPointer<NotificationsView> self, QString key, bool value);

    QHash<QString, bool> values_;
    QHash<QString, SettingsToggleRow *> rows_;
};

} // namespace corvela
