#pragma once

// The owner signed in on a phone window against the fake shop server, the staff
// screens' own client pointed at it, and helpers to seed members, branches and shifts.

#include "phone_server_fixture.h"

#include "core/data/app_data.h"
#include "core/db/app_database.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/staff/data/attendance_settings_repository.h"
#include "features/staff/data/drift_staff_repository.h"
#include "phone_widgets/phone_api.h"

#include <QLabel>
#include <QLineEdit>

namespace corvela::test {

// Every message logged while it lives.
class LogCapture {
public:
    LogCapture() {
        lines().clear();
        previous_ = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { lines() << text; });
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    static QStringList &lines() {
        static QStringList all;
        return all;
    }

private:
    QtMessageHandler previous_;
};

class StaffScreenTest : public PhoneServerTest, public ::testing::WithParamInterface<QSize> {
protected:
    void SetUp() override {
        PhoneServerTest::SetUp();
        keepSnackBars();
        PhoneApi::setClientFactory([this] { return client(); });
    }
    void TearDown() override {
        PhoneApi::setClientFactory({});
        PhoneServerTest::TearDown();
    }

    QSize size() const { return GetParam(); }
    // The owner signed in, at home, with the route pushed over it.
    template <typename View> View *openRoute(const RouteRequest &request) {
        if (!app) openApp(size());
        if (!authState().isLoggedIn()) signIn();
        settle();
        nav()->open(request);
        settle();
        return qobject_cast<View *>(nav()->currentPage());
    }
    template <typename View> View *current() { return qobject_cast<View *>(nav()->currentPage()); }
    // The alert dialog on screen, once one shows.
    PhoneAlertDialog *visibleAlert() {
        PhoneAlertDialog *dialog = nullptr;
        waitUntil([&] {
            for (auto *d : window->findChildren<PhoneAlertDialog *>())
                if (d->isVisible()) dialog = d;
            return dialog != nullptr;
        });
        return dialog;
    }

    static StaffMember member(const QString &id, const QString &name, StaffRole role = StaffRole::sales,
                              StaffStatus status = StaffStatus::active) {
        StaffMember m;
        m.id = id;
        m.name = name;
        m.role = role;
        m.status = status;
        m.phone = QStringLiteral("0244000111");
        m.email = QStringLiteral("staff@corvela.shop");
        m.workLocation = QStringLiteral("Main Branch");
        m.joinedDate = QStringLiteral("March 5, 2026");
        m.metric1Label = QStringLiteral("Efficiency");
        m.metric1Value = QStringLiteral("92%");
        m.metric2Label = QStringLiteral("Hours");
        m.metric2Value = QStringLiteral("38h");
        m.performanceRating = 4.5;
        m.shiftReliability = 96;
        m.reliabilityLabel = QStringLiteral("Reliable");
        m.reliabilityNote = QStringLiteral("On time");
        return m;
    }
    // Stored as the server's copy would be: no operation queued.
    static void seed(const StaffMember &m) {
        StaffWriteOptions o;
        o.enqueueSync = false;
        AppData::staff().add(m, o);
        flush();
    }
    static void seedBranch(const QString &id, const QString &name, BranchStatus status = BranchStatus::active) {
        Branch b;
        b.id = id;
        b.name = name;
        b.status = status;
        AppData::branches().add(b, false);
        flush();
    }
    void serverMember(const StaffMember &m) {
        Json j = m.toJson();
        j["publicId"] = m.id.toStdString();
        shop().staff.push_back(j);
    }
    // Every text the window shows in a line edit or a label.
    QStringList shownTexts() const {
        QStringList out;
        for (auto *edit : window->findChildren<QLineEdit *>()) out << edit->text();
        for (auto *label : window->findChildren<QLabel *>()) out << label->text();
        return out;
    }
    // Presses the confirming or cancel button of the visible phone dialog, if there is one.
    bool answer(bool confirm) {
        for (auto *dialog : window->findChildren<PhoneAlertDialog *>())
            if (dialog->isVisible()) {
                click(confirm ? dialog->confirmButton() : dialog->cancelButton());
                return true;
            }
        return false;
    }
    bool dialogShown() {
        for (auto *dialog : window->findChildren<PhoneAlertDialog *>())
            if (dialog->isVisible()) return true;
        return false;
    }
    bool grab(const QString &name) {
        QCoreApplication::processEvents();
        return saveGrab(window.get(), QStringLiteral(CORVELA_PICTURES_DIR "/") + name +
                                          QStringLiteral("-%1.png").arg(size().width()));
    }
    static QString sql(const QString &statement) {
        runTask(AppData::db().read([statement](DbConnection &c) { c.exec(statement); }));
        return statement;
    }
};

} // namespace corvela::test
