/*
 * Runs the staff page in a window and checks that each action shows the right dialog, toast and
 * pane, changes the local store and queues the right operation. A test seeds its members, opens
 * the page, selects a member or clicks a command, answers the dialog, and then reads the store and
 * the last operation. Members are seeded without queuing anything, so after flush() the last
 * operation is the one the page made. Whatever the page reads as it opens, such as the session's
 * role, is set up before openPage().
 */
#include "people_fixture.h"

#include "core/network/auth_token_store.h"
#include "desktop/controls/command_bar.h"
#include "desktop/controls/detail_pane.h"
#include "desktop/controls/field_row.h"
#include "desktop/pages/staff/staff_page.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace corvela::test {
namespace {

using desk::StaffPage;

// Every message logged while it lives.
class LogCapture {
public:
    // The list is shared by all instances, so it is emptied first. Messages are only collected
    // while the capture is in place; they are not passed on to the previous handler.
    LogCapture() {
        lines().clear();
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            lines() << text;
        });
    }
    // Puts the earlier handler back, even when a failed ASSERT leaves the test early.
    ~LogCapture() { qInstallMessageHandler(previous_); }
    // Qt takes a plain function as its message handler, so the lambda can capture nothing and
    // needs a static list to write to. For the same reason only one capture should be in use at a
    // time.
    static QStringList &lines() {
        static QStringList all;
        return all;
    }

private:
    QtMessageHandler previous_;
};

// The helpers search the widgets anew on each call, so they see a pane that has closed or a
// command whose text has changed since the last step.
class StaffPageTest : public PeopleUiTest {
protected:
    // Null until openPage(). The window is its parent and deletes it in TearDown, unless the test
    // has deleted it before.
    StaffPage *page = nullptr;

    void openPage() { page = open<StaffPage>(); }
    // The command bar's button for an action, or null when the page has no such command.
    QToolButton *command(const QString &text) {
        // The text must match exactly: once a deactivated member is selected, "Deactivate" finds
        // nothing and "Reactivate" does.
        for (QToolButton *b : window_->findChildren<QToolButton *>())
            if (b->defaultAction() && b->defaultAction()->text() == text) return b;
        return nullptr;
    }
    // Null while no member is selected, so a test checks or selects before it reads from the pane.
    desk::DetailPane *pane() { return findByName<desk::DetailPane>(window_.get(), QStringLiteral("staffDetail")); }
    QString paneText(const char *name) {
        auto *label = findByName<QLabel>(pane(), QString::fromLatin1(name));
        return label ? label->text() : QString();
    }
    // Only the values, without their labels, so a test tells the rows apart by position.
    QStringList paneRows() {
        QStringList rows;
        for (auto *row : pane()->findChildren<desk::FieldRow *>()) rows << row->valueText();
        return rows;
    }
    QString subtitle() { return findByName<QLabel>(window_.get(), QStringLiteral("pageSubtitle"))->text(); }
    // Only for input the dialog accepts, as it waits for the dialog to close after the submit.
    // Name and phone are selected first so that typing replaces an existing member's values; the
    // PIN box starts empty in both forms and needs no clearing. It returns void because ASSERT
    // requires that.
    void fillDialog(const QString &name, const QString &phone, const QString &pin) {
        ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
        auto *nameBox = findByName<QLineEdit>(openDialog(), QStringLiteral("staffName"));
        nameBox->selectAll();
        typeText(nameBox, name);
        auto *phoneBox = findByName<QLineEdit>(openDialog(), QStringLiteral("staffPhone"));
        phoneBox->selectAll();
        typeText(phoneBox, phone);
        typeText(findByName<QLineEdit>(openDialog(), QStringLiteral("staffPin")), pin);
        click(findByName<QPushButton>(openDialog(), QStringLiteral("staffDialogSubmit")));
        ASSERT_TRUE(waitUntil([] { return openDialog() == nullptr; }));
    }
    // A file that cannot be opened reads as empty, which suits the write-ahead log, as it need not
    // exist.
    static QByteArray fileBytes(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// The PIN goes only to secure storage under the operation's identifier, never into the
// member, its operation, the database or a log line, and is gone once the member is sent.
TEST_F(StaffPageTest, AddWithPinKeepsThePinOutOfEverythingButSecureStorage) {
    const QString pin = QStringLiteral("482913");
    // Set up before the page opens, so that messages from opening, saving and sending are all
    // collected.
    LogCapture logs;
    openPage();
    EXPECT_EQ(subtitle(), QStringLiteral("0 active \u00B7 0 on shift now"));
    click(command(QStringLiteral("Add staff")));
    // The PIN is typed with a blank in front; the value read back from secure storage below has
    // none.
    fillDialog(QStringLiteral("Kofi Mensah"), QStringLiteral("0244000111"), QStringLiteral(" ") + pin);
    ASSERT_TRUE(waitToast(QStringLiteral("Kofi Mensah added. They can sign in with their phone and PIN.")));
    ASSERT_EQ(AppData::staff().members().size(), 1);
    const StaffMember added = AppData::staff().members().first();
    EXPECT_EQ(page->selectedId(), added.id);
    ASSERT_TRUE(pane());
    EXPECT_EQ(paneText("paneTitle"), QStringLiteral("Kofi Mensah"));
    EXPECT_EQ(paneText("paneSubtitle"), QStringLiteral("Sales \u00B7 ") + added.id);
    EXPECT_EQ(subtitle(), QStringLiteral("1 active \u00B7 0 on shift now"));

    flush();
    const OpLogEntry op = lastOp();
    EXPECT_EQ(op.domain, QStringLiteral("staff"));
    EXPECT_EQ(op.verb, QStringLiteral("create"));
    EXPECT_FALSE(op.payloadJson.contains(pin));
    // The key is the operation's identifier and not the member's, so two edits of one member have
    // separate entries.
    EXPECT_EQ(runTask(AuthTokenStore().readPendingPin(op.opId)), pin);
    EXPECT_EQ(AuthTokenStore::kPendingPinPrefix, QStringLiteral("staff_pin_"));
    // With a write-ahead log, SQLite may hold recent changes outside the main file. The checkpoint
    // copies them in, so the search of the main file covers the new member too.
    runTask(AppData::db().read([](DbConnection &c) { c.exec(QStringLiteral("PRAGMA wal_checkpoint(FULL)")); }));
    // SQLite stores text as UTF-8 by default, so a PIN saved in any text column would show up in
    // the raw bytes.
    for (const QString &suffix : {QString(), QStringLiteral("-wal")})
        EXPECT_FALSE(fileBytes(AppData::db().filePath() + suffix).contains(pin.toUtf8())) << suffix.toStdString();

    // Sends the queue to the fake server. Before this the PIN has to be in secure storage, after
    // it no longer.
    drain();
    EXPECT_FALSE(runTask(AuthTokenStore().readPendingPin(op.opId)));
    const Json sent = serverRecord(shop().staff, added.id);
    ASSERT_TRUE(sent.is_object());
    // The server's record has a pinHash although the queued payload held no PIN, and it keeps no
    // tempPin.
    EXPECT_TRUE(sent.contains("pinHash"));
    EXPECT_FALSE(sent.contains("tempPin"));
    for (const QString &line : LogCapture::lines()) EXPECT_FALSE(line.contains(pin)) << line.toStdString();
}

// The toast depends on whether a PIN was typed, not on which fields changed. The first edit starts
// from the command bar and the second from the pane's button, so both ways in are covered.
TEST_F(StaffPageTest, EditToastsByPin) {
    seed(member(QStringLiteral("ST-KOFI0001"), QStringLiteral("Kofi Mensah")));
    openPage();
    page->select(QStringLiteral("ST-KOFI0001"));
    click(command(QStringLiteral("Edit or reset PIN")));
    fillDialog(QStringLiteral("Kofi Asante"), QStringLiteral("0244000111"), QString());
    ASSERT_TRUE(waitToast(QStringLiteral("Kofi Asante updated.")));
    EXPECT_EQ(AppData::staff().byId(QStringLiteral("ST-KOFI0001"))->name, QStringLiteral("Kofi Asante"));
    EXPECT_EQ(paneText("paneTitle"), QStringLiteral("Kofi Asante"));
    click(findByName<QPushButton>(pane(), QStringLiteral("staffPaneEdit")));
    fillDialog(QStringLiteral("Kofi Asante"), QStringLiteral("0244000111"), QStringLiteral("111222"));
    ASSERT_TRUE(waitToast(QStringLiteral("Kofi Asante's PIN changed. Their old sign-ins stop working.")));
    flush();
    EXPECT_EQ(lastOp().verb, QStringLiteral("update"));
    // The last operation is now the second edit, the one with a PIN.
    EXPECT_EQ(runTask(AuthTokenStore().readPendingPin(lastOp().opId)), QStringLiteral("111222"));
    EXPECT_EQ(page->selectedId(), QStringLiteral("ST-KOFI0001"));
}

TEST_F(StaffPageTest, DeactivateAsksReactivateDoesNot) {
    seed(member(QStringLiteral("ST-KOFI0001"), QStringLiteral("Kofi Mensah")));
    StaffMember ama = member(QStringLiteral("ST-AMA00002"), QStringLiteral("Ama Owusu"), StaffRole::manager);
    ama.status = StaffStatus::onShift;
    seed(ama);
    seedOpenShift(ama);
    openPage();
    // The two counts are independent: deactivating her below lowers the first to 1 and leaves the
    // second at 1.
    EXPECT_EQ(subtitle(), QStringLiteral("2 active \u00B7 1 on shift now"));
    // With no selection the commands are there but disabled; a staff session, in contrast, has no
    // such commands at all.
    EXPECT_FALSE(command(QStringLiteral("Edit or reset PIN"))->isEnabled());
    EXPECT_FALSE(command(QStringLiteral("Deactivate"))->isEnabled());
    page->select(QStringLiteral("ST-AMA00002"));
    EXPECT_TRUE(command(QStringLiteral("Deactivate"))->isEnabled());

    click(command(QStringLiteral("Deactivate")));
    ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
    EXPECT_EQ(openDialog()->windowTitle(), QStringLiteral("Deactivate Ama Owusu?"));
    // She is clocked in: the confirmation says what becomes of her shift.
    EXPECT_EQ(findByName<QLabel>(openDialog(), QStringLiteral("dialogMessage"))->text(),
              QStringLiteral("They will be signed out and can no longer sign in. You can reactivate them later.\n\n"
                             "Ama Owusu is on shift now. Their shift stays open, and counts as on shift, until they "
                             "are clocked out."));
    ASSERT_TRUE(grab(QStringLiteral("staff-deactivate-confirm")));
    ASSERT_TRUE(answerDialog(QStringLiteral("Cancel")));
    ASSERT_TRUE(waitUntil([] { return openDialog() == nullptr; }));
    // The page continues after the dialog has closed. Running the events first gives a wrong
    // deactivation time to happen before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(AppData::staff().byId(QStringLiteral("ST-AMA00002"))->deactivated);

    // The pane's button has to ask as well, and this time the answer is yes.
    click(findByName<QPushButton>(pane(), QStringLiteral("staffPaneToggle")));
    ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
    ASSERT_TRUE(answerDialog(QStringLiteral("Deactivate")));
    ASSERT_TRUE(waitToast(QStringLiteral("Ama Owusu deactivated.")));
    EXPECT_TRUE(AppData::staff().byId(QStringLiteral("ST-AMA00002"))->deactivated);
    // Her shift stays open, and counted, until someone clocks it out.
    EXPECT_EQ(subtitle(), QStringLiteral("1 active \u00B7 1 on shift now"));
    // The pane stays with the member hidden from the list.
    EXPECT_EQ(page->selectedId(), QStringLiteral("ST-AMA00002"));
    EXPECT_TRUE(StaffPage::visibleMembers(QString(), false).size() == 1);
    EXPECT_EQ(findByName<QPushButton>(pane(), QStringLiteral("staffPaneToggle"))->text(), QStringLiteral("Reactivate"));
    EXPECT_TRUE(paneRows().contains(QStringLiteral("Deactivated")));
    EXPECT_TRUE(command(QStringLiteral("Reactivate")));
    flush();
    EXPECT_EQ(lastOp().verb, QStringLiteral("update"));
    // Deactivating is an update that carries the flag; only removing a member queues a delete.
    EXPECT_TRUE(lastOp().payloadJson.contains(QStringLiteral("\"deactivated\":true")));

    click(command(QStringLiteral("Reactivate")));
    ASSERT_TRUE(waitToast(QStringLiteral("Ama Owusu reactivated.")));
    EXPECT_FALSE(openDialog());
    EXPECT_FALSE(AppData::staff().byId(QStringLiteral("ST-AMA00002"))->deactivated);
}

TEST_F(StaffPageTest, RemoveAsksThenClearsTheSelection) {
    seed(member(QStringLiteral("ST-KOFI0001"), QStringLiteral("Kofi Mensah")));
    openPage();
    page->select(QStringLiteral("ST-KOFI0001"));
    click(findByName<QToolButton>(pane(), QStringLiteral("staffPaneRemove")));
    ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
    EXPECT_EQ(openDialog()->windowTitle(), QStringLiteral("Remove Kofi Mensah?"));
    EXPECT_EQ(findByName<QLabel>(openDialog(), QStringLiteral("dialogMessage"))->text(),
              QStringLiteral("This removes them from your staff list and stops their sign-in. Their past attendance "
                             "stays in reports."));
    ASSERT_TRUE(answerDialog(QStringLiteral("Remove")));
    // Waits for the selection to clear and not just for the dialog to close, since the removal
    // comes after the answer.
    ASSERT_TRUE(waitUntil([&] { return !page->selectedId(); }));
    EXPECT_FALSE(pane());
    EXPECT_TRUE(AppData::staff().members().isEmpty());
    flush();
    EXPECT_EQ(lastOp().verb, QStringLiteral("delete"));
    // The member has left the store by now, so the operation itself has to carry the id for the
    // server.
    EXPECT_EQ(lastOp().publicId, QStringLiteral("ST-KOFI0001"));
}

TEST_F(StaffPageTest, DetailPaneShowsContactWorkAndRecentShifts) {
    seedBranch(QStringLiteral("BR-EAST0001"), QStringLiteral("East Legon"));
    // Reasons for leaving early are switched off, because the short shift below is clocked out
    // without one.
    seedSettings(false);
    StaffMember kofi = member(QStringLiteral("ST-KOFI0001"), QStringLiteral("Kofi Mensah"), StaffRole::manager);
    kofi.branchPublicId = QStringLiteral("BR-EAST0001");
    seed(kofi);
    seed(member(QStringLiteral("ST-AMA00002"), QStringLiteral("Ama Owusu")));
    const AttendanceSettings settings = *AppData::attendanceSettings().settings();
    // Nine finished shifts on nine days (the pane lists eight), the last one left early,
    // then one open shift.
    for (int day = 0; day < 9; ++day) {
        // Day 0 is 4 December and day 8 is 12 December, each at 9:00. The 13th has no shift, which
        // is why the second row below is a Saturday and the first a Monday.
        const QDateTime in = now_.addDays(day - 10);
        const AttendanceLog log = runTask(AppData::staff().clockIn(kofi.id, settings, in));
        // Nine hours end at 18:00, past the 17:00 shift end. Day 8 gets one hour and ends at
        // 10:00, so it alone counts as left early.
        runTask(AppData::staff().clockOut(log.id, in.addSecs(day == 8 ? 3600 : 9 * 3600), std::nullopt));
    }
    runTask(AppData::staff().clockIn(kofi.id, settings, now_));
    openPage();
    page->select(kofi.id);
    ASSERT_TRUE(pane());
    const QStringList rows = paneRows();
    // Clocked in, though the stored status reads Active.
    EXPECT_EQ(rows.mid(0, 6), (QStringList{QStringLiteral("0244000111"), QStringLiteral("\u2014"),
                                           QStringLiteral("East Legon"), QStringLiteral("Manager"),
                                           QStringLiteral("March 5, 2026"), QStringLiteral("On Shift")}));
    EXPECT_EQ(rows.size(), 6);
    QStringList days, shifts;
    for (QWidget *row : pane()->findChildren<QWidget *>(QStringLiteral("staffShift"))) {
        days << row->findChild<QLabel *>(QStringLiteral("staffShiftDay"))->text();
        shifts << row->findChild<QLabel *>(QStringLiteral("staffShiftTimes"))->text();
    }
    // Ten shifts are stored. The eight shown are the open one and the seven latest finished ones,
    // newest first.
    ASSERT_EQ(shifts.size(), 8);
    EXPECT_EQ(days[0], QStringLiteral("Monday, Dec 14, 2026"));
    EXPECT_EQ(days[1], QStringLiteral("Saturday, Dec 12, 2026"));
    // The total of the open shift is taken from the store, whose first entry is the newest, so its
    // wording is not fixed here.
    EXPECT_EQ(shifts[0], QStringLiteral("9:00 AM \u2013 now \u00B7 ") + AppData::staff().attendance().first().totalHours);
    EXPECT_EQ(shifts[1], QStringLiteral("9:00 AM \u2013 10:00 AM \u00B7 1.0 hrs \u00B7 left early"));
    EXPECT_FALSE(shifts[2].contains(QStringLiteral("left early")));
    ASSERT_TRUE(grab(QStringLiteral("staff-pane")));

    page->select(QStringLiteral("ST-AMA00002"));
    EXPECT_EQ(paneText("staffNoShifts"), QStringLiteral("No shifts recorded yet."));
    // Escape in the search box drops the selection, and the pane closes with it.
    pressKey(findByName<QLineEdit>(window_.get(), QStringLiteral("staffSearch")), Qt::Key_Escape);
    EXPECT_FALSE(page->selectedId());
    EXPECT_FALSE(pane());
}

TEST_F(StaffPageTest, SearchMatchesNameRoleLabelAndPhone) {
    seed(member(QStringLiteral("ST-KOFI0001"), QStringLiteral("Kofi Mensah"), StaffRole::manager,
                QStringLiteral("0244 000 111")));
    seed(member(QStringLiteral("ST-AMA00002"), QStringLiteral("Ama Owusu"), StaffRole::sales, QStringLiteral("0201555")));
    StaffMember yaw = member(QStringLiteral("ST-YAW00003"), QStringLiteral("Yaw Manu"), StaffRole::auditing,
                             QStringLiteral("0551"));
    // He is found only when deactivated members are asked for, whatever the search text.
    yaw.deactivated = true;
    seed(yaw);
    // Shortens each id to six characters, so "ST-KOFI0001" becomes "ST-KOF", and keeps the list's
    // order so that it is checked too.
    auto ids = [](const QString &q, bool all) {
        QStringList out;
        for (const StaffMember &m : StaffPage::visibleMembers(q, all)) out << m.id.left(6);
        return out.join(QLatin1Char(','));
    };
    // Kofi comes before Ama, so the list is not sorted by name.
    EXPECT_EQ(ids(QString(), false), QStringLiteral("ST-KOF,ST-AMA"));
    EXPECT_EQ(ids(QString(), true), QStringLiteral("ST-KOF,ST-AMA,ST-YAW"));
    EXPECT_EQ(ids(QStringLiteral("  MAN "), true), QStringLiteral("ST-KOF,ST-YAW")); // role label, name
    EXPECT_EQ(ids(QStringLiteral("sales"), false), QStringLiteral("ST-AMA"));
    // "audit" fits Yaw's role, but he is deactivated. The joined empty list equals QString(),
    // since Qt treats null and empty strings as equal.
    EXPECT_EQ(ids(QStringLiteral("audit"), false), QString());
    EXPECT_EQ(ids(QStringLiteral("0244 000"), false), QStringLiteral("ST-KOF")); // phones as stored
    // Blanks inside a number count: Kofi's is stored as "0244 000 111", so the digits without the
    // blank do not match.
    EXPECT_EQ(ids(QStringLiteral("0244000"), false), QString());
    EXPECT_EQ(ids(QStringLiteral("555"), false), QStringLiteral("ST-AMA"));
}

TEST_F(StaffPageTest, StaffSessionsOnlyRead) {
    seed(member(QStringLiteral("ST-KOFI0001"), QStringLiteral("Kofi Mensah")));
    for (const QString &role : {QStringLiteral("manager"), QStringLiteral("auditing")}) {
        // The role has to be in place before the page is built, because the commands are checked
        // right after it opens.
        signInAs(role, QStringLiteral("ST-KOFI0001"));
        openPage();
        EXPECT_FALSE(command(QStringLiteral("Add staff"))) << role.toStdString();
        EXPECT_FALSE(command(QStringLiteral("Edit or reset PIN")));
        EXPECT_FALSE(command(QStringLiteral("Deactivate")));
        ASSERT_TRUE(command(QStringLiteral("Attendance")));
        page->select(QStringLiteral("ST-KOFI0001"));
        ASSERT_TRUE(pane());
        // The pane still opens for reading, but without its row of actions.
        EXPECT_FALSE(findByName(pane(), QStringLiteral("paneActions")));
        click(command(QStringLiteral("Attendance")));
        EXPECT_EQ(shell_->section(), desk::DesktopSection::attendance);
        // The next round adds another page to the same window. If this one stayed, command() could
        // find its buttons instead of the new page's. Deleting a child also removes it from its
        // parent, so the window does not delete it again.
        delete page;
    }
}

} // namespace
} // namespace corvela::test
