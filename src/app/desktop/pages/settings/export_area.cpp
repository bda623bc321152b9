/*
 * Lets the user choose a kind and a period and runs one export at a time with them. The two combo
 * boxes write their choice into kind_ and period_, which runExport passes on when the button is
 * clicked. While an export runs, setExporting disables the controls and changes the button's text;
 * the result, good or bad, ends in a toast and the controls come back.
 */
#include "desktop/pages/settings/export_area.h"

#include "core/async/fire_and_forget.h"
#include "desktop/controls/flow_layout.h"
#include "desktop/pages/settings/area_parts.h"
#include "desktop/pages/settings/centred_in_row.h"
#include "desktop/controls/toast.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvela::desk {

ExportArea::ExportArea(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("exportArea"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FlowLayout *flow = addIntroAndRow(layout,
                                      QStringLiteral("A CSV file for Excel or Google Sheets with every synced record. "
                                                     "It is saved in your Downloads folder."),
                                      this);
    QWidget *row = flow->parentWidget();
    kindBox_ = new QComboBox(row);
    kindBox_->setObjectName(QStringLiteral("exportKind"));
    kindBox_->setFixedWidth(220);
    // Items are added in the order of kKinds, so kindChosen can use the box index directly. The
    // box opens on the first item while kind_ starts as orders, so orders has to stay first in
    // that list.
    for (CsvExportKind kind : CsvExport::kKinds) kindBox_->addItem(CsvExport::label(kind));
    periodBox_ = new QComboBox(row);
    periodBox_->setObjectName(QStringLiteral("exportPeriod"));
    periodBox_->setFixedWidth(180);
    for (CsvExportPeriod period : CsvExport::kPeriods) periodBox_->addItem(CsvExport::label(period));
    // The period box is moved to the default held in period_, wherever that stands in the list.
    periodBox_->setCurrentIndex(int(CsvExport::kPeriods.indexOf(period_)));
    export_ = new QPushButton(QStringLiteral("Export"), row);
    export_->setObjectName(QStringLiteral("exportButton"));
    export_->setProperty("role", QStringLiteral("filled"));
    // Wide enough for "Preparing…" so the row does not move while it runs.
    export_->setMinimumWidth(export_->fontMetrics().horizontalAdvance(QStringLiteral("Preparing\u2026")) + 48);
    flow->addWidget(kindBox_);
    flow->addWidget(periodBox_);
    flow->addWidget(new CentredInRow(export_, kindBox_, row));
    layout->addSpacing(6);

    description_ = new QLabel(CsvExport::description(kind_), this);
    description_->setObjectName(QStringLiteral("exportDescription"));
    description_->setProperty("role", QStringLiteral("caption"));
    description_->setWordWrap(true);
    layout->addWidget(description_);

    connect(kindBox_, &QComboBox::currentIndexChanged, this, &ExportArea::kindChosen);
    connect(periodBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A combo box reports -1 when it has no current item, which would be out of range for the
        // list.
        if (index >= 0) period_ = CsvExport::kPeriods.at(index);
    });
    connect(export_, &QPushButton::clicked, this,
            [this] { fireAndForget(runExport(), QStringLiteral("spreadsheet export")); });
}

// Stores the kind and adapts the area to it. The customers export hides the period box, but
// period_ keeps its value, so the choice is still there when another kind is picked.
void ExportArea::kindChosen(int index) {
    if (index < 0) return;
    kind_ = CsvExport::kKinds.at(index);
    periodBox_->setVisible(kind_ != CsvExportKind::customers);
    description_->setText(CsvExport::description(kind_));
}

void ExportArea::setExporting(bool exporting) {
    exporting_ = exporting;
    export_->setText(exporting ? QStringLiteral("Preparing\u2026") : QStringLiteral("Export"));
    // A disabled button hands its focus to the next control in the chain, a section's
    // header, whose ring would stay after the export: the area holds it meanwhile and
    // gives it back to the button.
    if (exporting && export_->hasFocus()) setFocus(Qt::OtherFocusReason);
    kindBox_->setEnabled(!exporting);
    periodBox_->setEnabled(!exporting);
    export_->setEnabled(!exporting);
    // Comes after enabling, because a disabled button cannot take the focus. If the user has moved
    // the focus elsewhere meanwhile, the area no longer has it and it is left where it is.
    if (!exporting && hasFocus()) export_->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<void> ExportArea::runExport() {
    // The flag is set before the first wait, so a second call during an export returns here and
    // starts nothing.
    if (exporting_) co_return;
    QPointer<ExportArea> self(this);
    setExporting(true);
    std::exception_ptr failure;
    QString message;
    try {
        auto exporting = CsvExport::exportAndDeliver(kind_, period_);
        message = co_await exporting;
    } catch (...) {
        // The failure is kept so that both outcomes pass the same test of self and the same reset
        // below.
        failure = std::current_exception();
    }
    // When the area was closed during the export there is no widget left for a toast or a reset.
    if (!self) co_return;
    if (failure) showToast(self, CsvExport::failureMessage(failure), ToastSeverity::Error);
    else showToast(self, message);
    setExporting(false);
}

} // namespace corvela::desk
