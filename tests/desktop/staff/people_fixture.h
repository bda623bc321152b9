#pragma once

// A signed-in owner against the fake shop server, under the desktop theme, with a shell
// controller for the page; helpers to seed members, branches, shifts and sessions.

#include "sync_fixture.h"
#include "ui_test.h"

#include "core/clock.h"
#include "desktop/controls/toast.h"
#include "desktop/data/desktop_refresh.h"
#include "desktop/desktop_theme.h"
#include "desktop/shell/shell_controller.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/staff/data/attendance_settings_repository.h"
#include "features/staff/data/drift_staff_repository.h"

#include <QLabel>
#include <QTimeZone>
#include <QVBoxLayout>

#include <memory>

namespace corvela::test {

class PeopleUiTest : public SyncTest {
protected:
    void SetUp() override {
        SyncTest::SetUp();
        desk::ToastTimings::setScale(0.01);
        now_ = QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC);
        Clock::setForTesting([this] { return now_; });
        window_ = std::make_unique<QWidget>();
        desktopTheme(ShopAppearance::defaultAppearance()).applyTo(window_.get());
        window_->setAutoFillBackground(true);
        window_->resize(1180, 720);
        shell_ = std::make_unique<desk::ShellController>();
        desk::ShellScope::install(window_.get(), shell_.get());
    }

    void TearDown() override {
        window_.reset();
        Clock::setForTesting(nullptr);
        desk::ToastTimings::setScale(1.0);
        SyncTest::TearDown();
    }

    // Puts the page in the window and shows it.
    template <typename Page> Page *open() {
        auto *layout = window_->layout();
        if (!layout) layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto *page = new Page(window_.get());
        layout->addWidget(page);
        window_->show();
        window_->activateWindow();
        QCoreApplication::processEvents();
        return page;
    }

    static StaffMember member(const QString &id, const QString &name, StaffRole role = StaffRole::sales,
                              const QString &phone = QStringLiteral("0244000111")) {
        StaffMember m;
        m.id = id;
        m.name = name;
        m.role = role;
        m.phone = phone;
        m.workLocation = QStringLiteral("Main Branch");
        m.joinedDate = QStringLiteral("March 5, 2026");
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
    // Shift hours 08:00 to 17:00 in Accra (UTC+0).
    static void seedSettings(bool requireReason = true) {
        AttendanceSettings s;
        s.shiftStart = QStringLiteral("08:00");
        s.shiftEnd = QStringLiteral("17:00");
        s.timeZone = QStringLiteral("Africa/Accra");
        s.requireEarlyReason = requireReason;
        runTask(AppData::attendanceSettings().save(s, false));
    }
    // A shift of that member open since an hour ago, as the server hands it over.
    static void seedOpenShift(const StaffMember &m) {
        AttendanceSettings hours;
        hours.shiftStart = QStringLiteral("08:00");
        hours.shiftEnd = QStringLiteral("17:00");
        const QList<AttendanceLog> open{
            AttendanceLog::start(Clock::now().addSecs(-3600), QStringLiteral("AT-") + m.id, hours, m.id, m.name)};
        runTask(AppData::staff().saveAttendanceRemote(open));
    }
    // A staff user of that role, bound to a member (or none).
    static void signInAs(const QString &role, const std::optional<QString> &staffId) {
        AppData::setStaffSessionFacts(QStringLiteral("U-77"), role);
        Json session = Json::object();
        session["id"] = "U-77";
        session["branchId"] = "BR-MAIN";
        session["role"] = role.toStdString();
        if (staffId) session["staffId"] = staffId->toStdString();
        runTask(AppData::setStaffSession(session));
    }

    // The visible toast whose message is `text`.
    bool waitToast(const QString &text) {
        return waitUntil([&] {
            for (QWidget *w : window_->findChildren<QWidget *>(QStringLiteral("toast")))
                if (w->isVisible())
                    if (auto *m = w->findChild<QLabel *>(QStringLiteral("infoBarMessage")); m && m->text() == text)
                        return true;
            return false;
        });
    }

    bool grab(const QString &name) {
        QCoreApplication::processEvents();
        return saveGrab(window_.get(), QStringLiteral(CORVELA_PICTURES_DIR "/") + name + QStringLiteral(".png"));
    }

    QDateTime now_;
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<desk::ShellController> shell_;
};

// For pages that refresh from the server as they open: each test starts with no refresh
// of the previous one still counted.
class RefreshingPeopleTest : public PeopleUiTest {
protected:
    void SetUp() override {
        PeopleUiTest::SetUp();
        DesktopRefresh::instance().resetForTesting();
    }
    void TearDown() override {
        DesktopRefresh::instance().resetForTesting();
        PeopleUiTest::TearDown();
    }
};

} // namespace corvela::test
