#pragma once

#include "features/settings/data/csv_export.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>

class QLabel;

namespace corvela {

class BottomSheet;
class PhoneButton;
class PhoneDropDown;
class RadioRow;

// Opens the spreadsheet export sheet over the root that holds place; completes when it
// closes.
QCoro::Task<void> showCsvExportSheet(QWidget *place);

// The sheet's content: what to export and over which period, the error of the last
// try, and the export button. Each opening starts at orders, this month, no error.
class CsvExportSheet : public QWidget {
    Q_OBJECT
public:
    CsvExportSheet(BottomSheet *sheet, QWidget *place);

    // "Export " and the kind's label in lower case.
    static QString exportCaption(CsvExportKind kind);

    CsvExportKind kind() const { return kind_; }
    CsvExportPeriod period() const { return period_; }
    bool busy() const { return busy_; }
    std::optional<QString> error() const { return error_; }
    RadioRow *kindRow(CsvExportKind kind) const { return kindRows_[size_t(kind)]; }
    PhoneDropDown *periodBox() const { return period_box_; }
    QLabel *errorLabel() const { return errorLabel_; }
    PhoneButton *exportButton() const { return export_; }

    QCoro::Task<void> runExport();

private:
    static QCoro::Task<void> exportFor(QPointer<CsvExportSheet> self);
    void choose(CsvExportKind kind);
    void rebuild();

    BottomSheet *sheet_;
    QPointer<QWidget> place_;
    CsvExportKind kind_ = CsvExportKind::orders;
    CsvExportPeriod period_ = CsvExportPeriod::thisMonth;
    bool busy_ = false;
    std::optional<QString> error_;
    std::array<RadioRow *, 4> kindRows_{};
    QWidget *periodField_;
    PhoneDropDown *period_box_;
    QLabel *errorLabel_;
    PhoneButton *export_;
};

} // namespace corvela
