/*
 * Takes a spreadsheet export from the choice of records and period to the delivered file. The
 * choice, the busy flag and the last error are plain members, and rebuild copies them to the
 * widgets, so the widgets are never the source of truth. While an export runs, new choices are
 * ignored and a second export returns at once. Success answers the sheet and shows the message
 * over the widget it was opened from; failure keeps the sheet open with the error, ready for
 * another try.
 */
#include "features/settings/views/csv_export_sheet.h"

#include "core/async/fire_and_forget.h"
#include "phone_widgets/bottom_sheet.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_drop_down.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/radio_row.h"
#include "phone_widgets/snack_bar.h"
#include "ui/main_app_colors.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvela {

QCoro::Task<void> showCsvExportSheet(QWidget *place) {
    auto *sheet = new BottomSheet(place, 0.95);
    sheet->setObjectName(QStringLiteral("csvExportSheet"));
    sheet->contentLayout()->addWidget(new CsvExportSheet(sheet, place));
    auto running = sheet->run();
    co_await running;
}

QString CsvExportSheet::exportCaption(CsvExportKind kind) {
    return QStringLiteral("Export ") + CsvExport::label(kind).toLower();
}

CsvExportSheet::CsvExportSheet(BottomSheet *sheet, QWidget *place) : QWidget(sheet->sheet()), sheet_(sheet), place_(place) {
    setObjectName(QStringLiteral("csvExportContent"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 0, 4, 8);
    column->setSpacing(10);
    auto *title = new QLabel(QStringLiteral("Export to spreadsheet"), this);
    title->setObjectName(QStringLiteral("sheetTitle"));
    title->setFont(phoneFont(20, 800));
    column->addWidget(title);
    auto *line = new QLabel(QStringLiteral("A CSV file that opens in Excel or Google Sheets, with every synced record."), this);
    line->setObjectName(QStringLiteral("sheetLine"));
    line->setWordWrap(true);
    line->setFont(phoneFont(13, 500));
    line->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
    column->addWidget(line);

    auto *kinds = new QWidget(this);
    auto *kindsLayout = new QVBoxLayout(kinds);
    kindsLayout->setContentsMargins(0, 0, 0, 0);
    kindsLayout->setSpacing(0);
    for (CsvExportKind kind : CsvExport::kKinds) {
        auto *row = new RadioRow(CsvExport::label(kind), CsvExport::description(kind), kinds);
        row->setObjectName(QStringLiteral("kind_") + CsvExport::slug(kind));
        // Qt refuses to uncheck the checked button of an auto-exclusive group, which would get in
        // the way of rebuild setting each row from kind_. With exclusion off, rebuild alone keeps
        // a single row checked, and it restores the check if a click on the current row removed
        // it.
        row->setAutoExclusive(false);
        connect(row, &QAbstractButton::clicked, this, [this, kind] { choose(kind); });
        // The enum's value is the index, so the values of all kinds in kKinds must stay below the
        // array's size of 4.
        kindRows_[size_t(kind)] = row;
        kindsLayout->addWidget(row);
    }
    column->addWidget(kinds);

    periodField_ = new QWidget(this);
    auto *periodLayout = new QVBoxLayout(periodField_);
    periodLayout->setContentsMargins(0, 0, 0, 0);
    periodLayout->setSpacing(6);
    auto *periodLabel = new QLabel(QStringLiteral("Period"), periodField_);
    periodLabel->setFont(phoneFont(13, 700));
    period_box_ = new PhoneDropDown({}, periodField_);
    period_box_->setObjectName(QStringLiteral("exportPeriod"));
    for (CsvExportPeriod period : CsvExport::kPeriods) period_box_->addItem(CsvExport::label(period));
    period_box_->setCurrentIndex(int(CsvExport::kPeriods.indexOf(period_)));
    // activated fires for the user's choice but not for setCurrentIndex, so rebuild can set the
    // box without coming back here.
    connect(period_box_, &QComboBox::activated, this, [this](int index) {
        if (!busy_ && index >= 0) period_ = CsvExport::kPeriods.at(index);
    });
    periodLayout->addWidget(periodLabel);
    periodLayout->addWidget(period_box_);
    column->addWidget(periodField_);

    errorLabel_ = new QLabel(this);
    errorLabel_->setObjectName(QStringLiteral("exportError"));
    errorLabel_->setWordWrap(true);
    errorLabel_->setFont(phoneFont(13, 600));
    errorLabel_->setStyleSheet(QStringLiteral("color: #BA1A1A;"));
    column->addWidget(errorLabel_);

    export_ = new PhoneButton(exportCaption(kind_), PhoneButton::Kind::Filled, this);
    export_->setObjectName(QStringLiteral("exportButton"));
    connect(export_, &QPushButton::clicked, this,
            [this] { fireAndForget(runExport(), QStringLiteral("spreadsheet export")); });
    column->addWidget(export_);
    rebuild();
}

// rebuild runs even when the choice is refused, because the click may already have changed the
// row's check and it has to go back to kind_.
void CsvExportSheet::choose(CsvExportKind kind) {
    if (!busy_) kind_ = kind;
    rebuild();
}

void CsvExportSheet::rebuild() {
    for (CsvExportKind kind : CsvExport::kKinds) {
        kindRows_[size_t(kind)]->setChecked(kind == kind_);
        kindRows_[size_t(kind)]->setEnabled(!busy_);
    }
    // For customers the period is only hidden: period_ keeps its value, is still passed to the
    // export, and shows again when another kind is chosen.
    periodField_->setVisible(kind_ != CsvExportKind::customers);
    period_box_->setEnabled(!busy_);
    period_box_->setCurrentIndex(int(CsvExport::kPeriods.indexOf(period_)));
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value());
    if (!busy_) export_->setText(exportCaption(kind_));
    export_->setBusy(busy_, QStringLiteral("Preparing\u2026"));
}

// Hands over to a static coroutine that holds the widget by QPointer, since the sheet can be
// closed while the export is waiting.
QCoro::Task<void> CsvExportSheet::runExport() { return exportFor(QPointer<CsvExportSheet>(this)); }

QCoro::Task<void> CsvExportSheet::exportFor(QPointer<CsvExportSheet> self) {
    if (!self || self->busy_) co_return;
    // Set before the first wait, so a second click during the export stops at the guard above.
    self->busy_ = true;
    self->error_.reset();
    self->rebuild();
    // Copies in the coroutine's own frame, so the export does not depend on the widget staying
    // alive.
    const CsvExportKind kind = self->kind_;
    const CsvExportPeriod period = self->period_;
    std::exception_ptr failure;
    QString message;
    try {
        auto exporting = CsvExport::exportAndDeliver(kind, period);
        message = co_await exporting;
    } catch (...) {
        // Carried out of the handler so that the check for a closed sheet comes before either
        // outcome touches a member.
        failure = std::current_exception();
    }
    // A sheet closed meanwhile: the file is saved all the same, and nothing is shown.
    if (!self) co_return;
    // busy_ stays set on success, so the button cannot start another export while the sheet is
    // closing.
    if (!failure) {
        // Copied before the answer closes the sheet, so that nothing is read through self
        // afterwards. The message is shown only if that widget still exists.
        QPointer<QWidget> place = self->place_;
        self->sheet_->answer(QVariant(message));
        if (place) SnackBar::show(place, message);
        co_return;
    }
    self->error_ = CsvExport::failureMessage(failure);
    self->busy_ = false;
    self->rebuild();
}

} // namespace corvela
