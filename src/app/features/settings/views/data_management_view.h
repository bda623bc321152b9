#pragma once

#include "features/settings/views/settings_scaffold.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QPointer>

namespace corvela {

class SettingsLinkRow;

// What this device holds for the shop: the changes the server refused, the spreadsheet
// export, a copyable export of the cached records and the reset of local data.
class DataManagementView : public SettingsScaffold {
    Q_OBJECT
public:
    explicit DataManagementView(QWidget *parent = nullptr);

    static const QString kResetFailed; // "Could not clear local data. Please try again."

    SettingsLinkRow *syncIssuesRow() const { return syncIssues_; }
    SettingsLinkRow *spreadsheetRow() const { return spreadsheet_; }
    SettingsLinkRow *exportRow() const { return export_; }
    SettingsLinkRow *resetRow() const { return reset_; }
    bool resetting() const { return resetting_; }

    QCoro::Task<void> showExport();
    QCoro::Task<void> confirmReset();

private:
    static QCoro::Task<void> exportFor(QPointer<DataManagementView> self);
    static QCoro::Task<void> resetFor(QPointer<DataManagementView> self);

    SettingsLinkRow *syncIssues_;
    SettingsLinkRow *spreadsheet_ = nullptr;
    SettingsLinkRow *export_;
    SettingsLinkRow *reset_;
    bool resetting_ = false;
};

} // namespace corvela
