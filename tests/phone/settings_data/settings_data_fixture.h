#pragma once

// The owner signed in on a phone window against the fake shop server, with the data and
// device settings screens' server calls, downloads and printing pointed at test seams.

#include "staff/staff_fixture.h"

#include "features/receipts/receipt_printing.h"
#include "features/settings/data/csv_export.h"
#include "recording_printing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvela::test {

class SettingsDataTest : public StaffScreenTest {
protected:
    void SetUp() override {
        StaffScreenTest::SetUp();
        CsvExport::setClientFactory([this] { return client(); });
        ReceiptPrinting::setInstanceForTesting(&printing);
    }
    void TearDown() override {
        ReceiptPrinting::setInstanceForTesting(nullptr);
        CsvExport::setClientFactory({});
        StaffScreenTest::TearDown();
    }

    // A staff member of this role bound to the open database, as a staff sign-in does.
    static void staffSession(const QString &role) {
        AppData::setStaffSessionFacts(QStringLiteral("USR-STAFF"), role);
    }
    static void ownerSession() { AppData::setStaffSessionFacts(std::nullopt, std::nullopt); }

    // Makes the preferences file unwritable: the path becomes a folder, which no save
    // can replace (whoever runs the test).
    static void breakPreferences() {
        const QString path = LocalStore::filePath();
        QFile::remove(path);
        QDir().mkpath(path);
    }
    static void mendPreferences() { QDir(LocalStore::filePath()).removeRecursively(); }

    // The visible label texts under w.
    static QStringList labelsOf(QWidget *w) {
        QStringList out;
        for (auto *label : w->findChildren<QLabel *>())
            if (label->isVisibleTo(w) && !label->text().isEmpty()) out << label->text();
        return out;
    }
    QString snackText() {
        SnackBar *bar = waitForSnackBar(nav());
        return bar ? bar->message() : QString();
    }

    RecordingPrinting printing;
};

} // namespace corvela::test
