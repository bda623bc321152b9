/*
 * Declares a settings area that keeps the chosen export and its running state between the user's
 * clicks and the asynchronous run.
 */
#pragma once

#include "features/settings/data/csv_export.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace corvela::desk {

// Downloads one of the server's spreadsheet exports into the Downloads folder.
class ExportArea : public QWidget {
    Q_OBJECT
public:
    explicit ExportArea(QWidget *parent = nullptr);

    // May be called directly as well as by the button; a call during a running export finishes
    // without doing anything.
    QCoro::Task<void> runExport();

private:
    void setExporting(bool exporting);
    void kindChosen(int index);

    CsvExportKind kind_ = CsvExportKind::orders;
    CsvExportPeriod period_ = CsvExportPeriod::thisMonth;
    // True from the start of a run until its toast has been shown.
    bool exporting_ = false;
    QComboBox *kindBox_;
    QComboBox *periodBox_;
    QPushButton *export_;
    QLabel *description_;
};

} // namespace corvela::desk
