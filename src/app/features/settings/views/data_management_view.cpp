/*
 * Builds a settings page of link rows, one to a card, that start the work on this device's shop
 * data. Each tap launches a coroutine through fireAndForget, and the page can be closed while that
 * coroutine waits. The cached export and the reset therefore hold the page by QPointer and test it
 * before using it after a wait. The reset also has a flag that covers both the question and the
 * clearing, so two resets started from one page cannot overlap.
 */
#include "features/settings/views/data_management_view.h"

#include "core/async/fire_and_forget.h"
#include "core/clock.h"
#include "core/data/app_data.h"
#include "features/settings/data/cached_data_export.h"
#include "features/settings/data/csv_export.h"
#include "features/settings/views/cached_export_dialog.h"
#include "features/settings/views/csv_export_sheet.h"
#include "features/settings/views/settings_link_row.h"
#include "features/settings/views/settings_section_card.h"
#include "features/settings/views/sync_issues_view.h"
#include "phone_widgets/phone_alert_dialog.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/snack_bar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVBoxLayout>

namespace corvela {

const QString DataManagementView::kResetFailed = QStringLiteral("Could not clear local data. Please try again.");

namespace {

QCoro::Task<void> openSyncIssues(QPointer<QWidget> place) {
    // A page that is gone, or that sits in no navigator, ends the task here, before a
    // SyncIssuesView is created.
    PhoneNavigator *navigator = place ? PhoneNavigator::of(place) : nullptr;
    if (!navigator) co_return;
    auto pushing = navigator->pushPage(new SyncIssuesView);
    co_await pushing;
}

} // namespace

DataManagementView::DataManagementView(QWidget *parent) : SettingsScaffold(QStringLiteral("Data & Export"), nullptr, parent) {
    setObjectName(QStringLiteral("DataManagementView"));
    QVBoxLayout *column = scrollingBody(QStringLiteral("dataScroll"), 560);

    syncIssues_ = new SettingsLinkRow(phoneGlyphs::kSyncProblem, QStringLiteral("Sync issues"),
                                      QStringLiteral("Review and resolve failed changes"), this);
    syncIssues_->setObjectName(QStringLiteral("syncIssuesRow"));
    connect(syncIssues_, &SettingsLinkRow::clicked, this,
            [this] { fireAndForget(openSyncIssues(QPointer<QWidget>(this)), QStringLiteral("open sync issues")); });
    column->addWidget(new SettingsSectionCard(QStringLiteral("SYNC"), QList<QWidget *>{syncIssues_}, this));

    // Decided once, when the page is built. Where the export is not allowed, spreadsheet_ stays
    // null, so callers of spreadsheetRow must expect null, and a later change in the permission
    // does not add or remove the card on an open page.
    if (CsvExport::allowed()) {
        spreadsheet_ = new SettingsLinkRow(
            0xE265, QStringLiteral("Export to spreadsheet (CSV)"),
            QStringLiteral("Orders, order items, customers or attendance for Excel or Google Sheets"), this);
        spreadsheet_->setObjectName(QStringLiteral("spreadsheetRow"));
        connect(spreadsheet_, &SettingsLinkRow::clicked, this,
                [this] { fireAndForget(showCsvExportSheet(this), QStringLiteral("spreadsheet export sheet")); });
        column->addWidget(
            new SettingsSectionCard(QStringLiteral("SPREADSHEET EXPORT"), QList<QWidget *>{spreadsheet_}, this));
    }

    export_ = new SettingsLinkRow(0xE86F, QStringLiteral("Export Data"),
                                  QStringLiteral("Copy cached records only. This is not a backup and cannot be restored."),
                                  this);
    export_->setObjectName(QStringLiteral("exportRow"));
    connect(export_, &SettingsLinkRow::clicked, this,
            [this] { fireAndForget(showExport(), QStringLiteral("cached data export")); });
    column->addWidget(new SettingsSectionCard(QStringLiteral("CACHED DATA EXPORT"), QList<QWidget *>{export_}, this));

    reset_ = new SettingsLinkRow(0xE872, QStringLiteral("Clear Local Data"),
                                 QStringLiteral("Clear saved records for this shop on this device"), this);
    reset_->setObjectName(QStringLiteral("resetRow"));
    connect(reset_, &SettingsLinkRow::clicked, this,
            [this] { fireAndForget(confirmReset(), QStringLiteral("reset local data")); });
    column->addWidget(new SettingsSectionCard(QStringLiteral("RESET"), QList<QWidget *>{reset_}, this));
    // Takes up the spare height, so the cards stay together at the top of a tall window.
    column->addStretch(1);
}

// Passes a QPointer on to a static coroutine, which can then finish the copy even when the page
// has been closed in the meantime.
QCoro::Task<void> DataManagementView::showExport() { return exportFor(QPointer<DataManagementView>(this)); }

QCoro::Task<void> DataManagementView::exportFor(QPointer<DataManagementView> self) {
    // Built once, at the tap, so records that change while the dialog is open alter neither what
    // is shown nor what is copied.
    const QString text = CachedDataExport::text(Clock::now());
    auto *dialog = new CachedExportDialog(self, text);
    auto running = dialog->run();
    const bool copy = co_await running;
    if (!copy) co_return;
    // The dialog's own text, so what is pasted is what was shown.
    QGuiApplication::clipboard()->setText(text);
    // The clipboard is already written at this point; a page closed meanwhile only loses the
    // message.
    if (self) SnackBar::show(self, QStringLiteral("Copied to clipboard"));
}

QCoro::Task<void> DataManagementView::confirmReset() { return resetFor(QPointer<DataManagementView>(this)); }

// Asks, clears, then reports, with a wait after each of the first two steps. self is tested again
// after each wait, because the page may have been destroyed during it.
QCoro::Task<void> DataManagementView::resetFor(QPointer<DataManagementView> self) {
    if (!self || self->resetting_) co_return;
    // Set before the question appears, so a second tap while the dialog is open returns at the
    // guard. Both later exits that still have a page, the refusal and the report, set it back.
    self->resetting_ = true;
    auto asking = PhoneAlertDialog::ask(
        self, QStringLiteral("Clear local data?"),
        QStringLiteral("This clears saved records, pending changes and preferences on this device for this shop. "
                       "Backend records remain available to download. Unsynced changes cannot be recovered."),
        QStringLiteral("Reset"), true);
    const bool yes = co_await asking;
    // If the page vanished while the question was open, nothing is cleared, even when the answer
    // was yes.
    if (!self) co_return;
    if (!yes) {
        self->resetting_ = false;
        co_return;
    }
    bool failed = false;
    try {
        // Once started, the clearing needs nothing from the page: closing it now does not stop the
        // work, it only drops the report.
        auto resetting = AppData::resetAll();
        co_await resetting;
    } catch (const std::exception &e) {
        qWarning("reset of local data failed: %s", e.what());
        failed = true;
    } catch (...) {
        // Any failure leads to the same message for the user; only a std::exception carries a text
        // to log. Catching everything here also lets the code below run, which clears resetting_
        // and so allows another try.
        failed = true;
    }
    if (!self) co_return;
    self->resetting_ = false;
    SnackBar::show(self, failed ? kResetFailed : QStringLiteral("Local data cleared"));
}

} // namespace corvela
