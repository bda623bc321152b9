/*
 * Drives the branches page the way a user does, through its table, command bar, row menu, side
 * pane and dialogs, and checks both what is shown and what lands in the shared AppData
 * repositories. The expected counts and row order come from the branches, orders and staff that
 * SetUp stores before each test. The page follows a repository change at the end of the turn, so
 * direct changes are followed by processEvents before the page is read. Dialogs are held in a
 * QPointer that turns null once they are destroyed, and flush comes before the last queued
 * operation is looked at.
 */
#include "people_fixture.h"

#include "core/clock.h"
#include "core/formatters/formatters.h"
#include "desktop/controls/detail_pane.h"
#include "desktop/desktop_colors.h"
#include "desktop/pages/branches/branches_page.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace corvela::test {
namespace {

class BranchesPageTest : public PeopleTest {
protected:
    // Starts from an emptied branch list, so positions are known: BR-MAIN is row 0, BR-EAST1 row 1
    // and BR-WEST row 2 until a column is sorted. Tests that use bare row numbers depend on this
    // order of adding.
    void SetUp() override {
        PeopleTest::SetUp();
        // Walks a copy of the list, because remove shrinks the repository's own list while the
        // loop is running.
        for (const Branch &b : QList<Branch>(AppData::branches().branches())) AppData::branches().remove(b.id, false);
        AppData::branches().add(branch(QStringLiteral("BR-MAIN"), QStringLiteral("Osu Main"), BranchStatus::active), false);
        // East Legon is the row with the special cases: it is pending, has no address and has
        // takings today. The dash, the caution pill and the revenue text are checked on it.
        Branch east = branch(QStringLiteral("BR-EAST1"), QStringLiteral("East Legon"), BranchStatus::pending);
        east.address.clear();
        east.revenueToday = 120.5;
        AppData::branches().add(east, false);
        AppData::branches().add(branch(QStringLiteral("BR-WEST"), QStringLiteral("Dansoman"), BranchStatus::active), false);
        // Numbers the orders TR-1 to TR-4. BR-EAST1 gets three, one of them delivered, so it has
        // two open; BR-WEST gets one and BR-MAIN none.
        int n = 0;
        for (const auto &[where, status] : std::vector<std::pair<QString, OrderStatus>>{
                 {QStringLiteral("BR-EAST1"), OrderStatus::Pending},
                 {QStringLiteral("BR-EAST1"), OrderStatus::Ready},
                 {QStringLiteral("BR-EAST1"), OrderStatus::Delivered},
                 {QStringLiteral("BR-WEST"), OrderStatus::Washing}}) {
            Order o = order(QStringLiteral("TR-%1").arg(++n));
            o.branchId = where;
            setOrderStatus(o, status);
            AppData::orders().addFirst(o, false);
        }
        // Of these three members only STF-1 counts for BR-EAST1, which makes its Staff cell "1".
        // The other two each fail for one reason, so a count of 2 points to the rule that broke.
        addStaff(QStringLiteral("STF-1"), QStringLiteral("BR-EAST1"), false);
        addStaff(QStringLiteral("STF-2"), QStringLiteral("BR-EAST1"), true);  // deactivated
        addStaff(QStringLiteral("STF-3"), QStringLiteral("br-east1"), false); // another identifier
        flush();
    }

    // Fills the fields the tests read back after an edit. The hours differ from the dialog's
    // default of 08:00 to 20:00 on purpose: a saved branch then shows whether its own hours were
    // kept or the default was put in.
    static Branch branch(const QString &id, const QString &name, BranchStatus status) {
        Branch b;
        b.id = id;
        b.name = name;
        b.status = status;
        b.address = QStringLiteral("12 Oxford Street");
        b.phone = QStringLiteral("0302000111");
        b.manager = QStringLiteral("Kwame Ofori");
        b.operatingHours = QStringLiteral("07:00 \u2013 19:00");
        b.joinedDate = QStringLiteral("Jan 5, 2025");
        b.capacity = 40;
        b.utilization = 55;
        return b;
    }

    // The identifier doubles as the name. Sync is switched off for these members so that seeding
    // does not add operations to the queue that the tests read with lastOp.
    static void addStaff(const QString &id, const QString &branchId, bool deactivated) {
        StaffMember m;
        m.id = id;
        m.name = id;
        m.branchPublicId = branchId;
        m.deactivated = deactivated;
        StaffWriteOptions options;
        options.enqueueSync = false;
        AppData::staff().add(m, options);
    }

    static QString subtitleOf(QWidget *page) { return findByName<QLabel>(page, QStringLiteral("pageSubtitle"))->text(); }
    // Null when no pane is open, which the tests use as the sign that nothing is selected.
    static DetailPane *paneOf(QWidget *page) { return findByName<DetailPane>(page, QStringLiteral("branchPane")); }
    // A missing pane and a pane without buttons both give an empty list, so tests that need the
    // difference check paneOf first.
    static QStringList paneButtons(QWidget *page) {
        QStringList out;
        if (DetailPane *pane = paneOf(page))
            for (QPushButton *b : pane->findChildren<QPushButton *>()) out << b->text();
        return out;
    }
    // Finds the row by identifier at the moment of the call, so it stays right after a sort. The
    // identifier must be in the shown rows: otherwise indexOf gives -1 and that is passed on as
    // the row.
    static QString cell(BranchesPage *page, const QString &id, int column) {
        return page->table()->cellAt(int(shownIds(page->table()).indexOf(id)), column).text;
    }
};

TEST_F(BranchesPageTest, TableShowsCountsFromThisComputerInTheListOrder) {
    auto *page = openPage<BranchesPage>();
    auto *table = page->table();
    EXPECT_EQ(subtitleOf(page), QStringLiteral("3 locations"));
    QStringList labels;
    for (const auto &c : table->columns()) labels << c.label;
    EXPECT_EQ(labels, QStringList({"Branch", "Address", "Manager", "Open orders", "Staff", "Status"}));
    EXPECT_EQ(table->columns()[3].width, 110);
    EXPECT_EQ(table->columns()[4].width, 80);
    EXPECT_EQ(table->columns()[5].width, 150);
    // Address, Manager and Status offer no sort button; the clicks further down use columns 3 and
    // 0.
    for (int c : {1, 2, 5}) EXPECT_EQ(table->sortButton(c), nullptr) << c;
    // No initial sort: the repository's order.
    EXPECT_EQ(shownIds(table), QStringList({"BR-MAIN", "BR-EAST1", "BR-WEST"}));
    EXPECT_EQ(cell(page, "BR-MAIN", 0), QStringLiteral("Osu Main (main)"));
    EXPECT_EQ(cell(page, "BR-EAST1", 1), QStringLiteral("\u2014"));
    // Every status but Delivered is open; staff compare identifiers exactly and skip the
    // deactivated.
    EXPECT_EQ(cell(page, "BR-EAST1", 3), QStringLiteral("2"));
    EXPECT_EQ(cell(page, "BR-WEST", 3), QStringLiteral("1"));
    // A branch without orders shows a zero, unlike the missing address, which shows a dash.
    EXPECT_EQ(cell(page, "BR-MAIN", 3), QStringLiteral("0"));
    EXPECT_EQ(cell(page, "BR-EAST1", 4), QStringLiteral("1"));
    // Rows 1 and 0 are BR-EAST1 and BR-MAIN only while the table is unsorted, so the pills are
    // read before the first click on a sort button.
    const TableCell pending = table->cellAt(1, 5);
    EXPECT_EQ(pending.kind, TableCell::Kind::Pill);
    EXPECT_EQ(pending.text, QStringLiteral("Pending Approval"));
    EXPECT_EQ(pending.color, kCaution);
    EXPECT_EQ(table->cellAt(0, 5).text, QStringLiteral("Active"));
    EXPECT_EQ(table->cellAt(0, 5).color, kSuccess);

    // The first click sorts ascending by open orders: 0 for BR-MAIN, 1 for BR-WEST, 2 for
    // BR-EAST1.
    click(table->sortButton(3));
    EXPECT_EQ(shownIds(table), QStringList({"BR-MAIN", "BR-WEST", "BR-EAST1"}));
    // Clicking another column starts ascending there as well: Dansoman, East Legon, Osu Main. The
    // "(main)" suffix does not affect this order.
    click(table->sortButton(0)); // case-sensitive names
    EXPECT_EQ(shownIds(table), QStringList({"BR-WEST", "BR-EAST1", "BR-MAIN"}));

    // The counts follow the lists.
    Order late = order(QStringLiteral("TR-9"));
    // The order keeps the status that the order helper gives it, which has to be an open one for
    // the count to go from 0 to 1.
    late.branchId = QStringLiteral("BR-MAIN");
    AppData::orders().addFirst(late, false);
    QApplication::processEvents(); // the page follows once the turn is over
    EXPECT_EQ(cell(page, "BR-MAIN", 3), QStringLiteral("1"));

    // Removes branch by branch to pass through the plural, the singular and zero: "2 locations",
    // "1 location", "0 locations".
    AppData::branches().remove(QStringLiteral("BR-WEST"), false);
    QApplication::processEvents();
    EXPECT_EQ(subtitleOf(page), QStringLiteral("2 locations"));
    AppData::branches().remove(QStringLiteral("BR-EAST1"), false);
    QApplication::processEvents();
    EXPECT_EQ(subtitleOf(page), QStringLiteral("1 location"));
    // Called directly, the repository lets the main branch go. The ban checked in the next test is
    // kept by the page's commands and menus, not by this call.
    AppData::branches().remove(QStringLiteral("BR-MAIN"), false);
    QApplication::processEvents();
    EXPECT_EQ(subtitleOf(page), QStringLiteral("0 locations"));
}

TEST_F(BranchesPageTest, MainBranchCanBeEditedButNeverRemoved) {
    auto *page = openPage<BranchesPage>();
    auto *table = page->table();
    // With nothing selected the commands that need a branch are disabled, while adding one needs
    // no selection.
    EXPECT_FALSE(command(page, QStringLiteral("Edit"))->isEnabled());
    EXPECT_FALSE(command(page, QStringLiteral("Remove"))->isEnabled());
    EXPECT_TRUE(command(page, QStringLiteral("Add branch"))->isEnabled());

    // rowMenu opens the menu and returns its entries, leaving it open, so each call here is
    // followed by a close. Opening it also selects the row, as the next check shows.
    EXPECT_EQ(rowMenu(table, QStringLiteral("BR-MAIN")), QStringList({"Edit\u2026"}));
    table->openMenu()->close();
    EXPECT_EQ(page->selectedId(), QStringLiteral("BR-MAIN"));
    ASSERT_TRUE(paneOf(page));
    EXPECT_EQ(paneButtons(page), QStringList({"Edit"}));
    EXPECT_TRUE(command(page, QStringLiteral("Edit"))->isEnabled());
    // The command bar keeps Remove in view but disabled for the main branch, whereas the pane and
    // the row menu leave it out.
    EXPECT_FALSE(command(page, QStringLiteral("Remove"))->isEnabled());
    auto *info = findByName<InfoBar>(paneOf(page), QStringLiteral("mainBranchInfo"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->title(), QStringLiteral("Main branch"));
    EXPECT_EQ(info->message(), QStringLiteral("Orders default here. It can be edited but not removed."));
    EXPECT_EQ(findByName<QLabel>(paneOf(page), QStringLiteral("paneSubtitle"))->text(), QStringLiteral("BR-MAIN"));
    grab(QStringLiteral("branches-page-main"));

    clickRow(table, QStringLiteral("BR-EAST1"));
    EXPECT_EQ(rowMenu(table, QStringLiteral("BR-EAST1")), QStringList({"Edit\u2026", "Remove\u2026"}));
    table->openMenu()->close();
    EXPECT_TRUE(command(page, QStringLiteral("Remove"))->isEnabled());
    EXPECT_EQ(paneButtons(page), QStringList({"Edit", "Remove"}));
    // The note belongs to the main branch alone, so moving the selection to another branch must
    // take it away.
    EXPECT_FALSE(findByName<InfoBar>(paneOf(page), QStringLiteral("mainBranchInfo")));
    const QStringList texts = labelsOf(paneOf(page));
    // The amount is built with formatAmount rather than written out, so the check holds whatever
    // layout that function gives to 120.5.
    for (const QString &t : {QStringLiteral("LOCATION"), QStringLiteral("TODAY"), QStringLiteral("Pending Approval"),
                             QStringLiteral("07:00 \u2013 19:00"), formatAmount(120.5), QStringLiteral("Revenue today")})
        EXPECT_TRUE(texts.contains(t)) << t.toStdString();
    grab(QStringLiteral("branches-page-pane"));
    EXPECT_FALSE(paneOf(page)->findChild<QScrollArea *>(QStringLiteral("paneScroll"))->verticalScrollBar()->isVisible());

    // The window has the keyboard again once the menu is gone.
    QApplication::setActiveWindow(window_.get());
    // Selects the row again before Escape is sent to the table's view, so the key has a selection
    // to clear. The pane must go together with the selection.
    clickRow(table, QStringLiteral("BR-EAST1"));
    pressKey(table->view(), Qt::Key_Escape);
    EXPECT_EQ(page->selectedId(), std::nullopt);
    EXPECT_EQ(paneOf(page), nullptr);
}

TEST_F(BranchesPageTest, AddingChecksTheNameAndMakesAPendingBranch) {
    // Has to outlive the whole flow: the joined date is taken from this clock, so 7 March 2026 is
    // expected back as "Mar 7, 2026".
    const ScopedFixedClock clock(QDateTime(QDate(2026, 3, 7), QTime(9, 30)));
    auto *page = openPage<BranchesPage>();
    click(command(page, QStringLiteral("Add branch")));
    QPointer<ContentDialog> dialog = waitForDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Add branch"));
    EXPECT_LE(dialog->width(), 520);
    auto *name = findByName<QLineEdit>(dialog, QStringLiteral("branchName"));
    ASSERT_TRUE(waitUntil([&] { return name->hasFocus(); }));
    EXPECT_EQ(findByName<QLineEdit>(dialog, QStringLiteral("branchHours"))->text(), QStringLiteral("08:00 \u2013 20:00"));
    // Only the name is checked, and Enter submits nothing.
    fill(dialog, QStringLiteral("branchName"), QStringLiteral("   "));
    // The odd phone text is left in place and stored later as typed, which shows that this dialog
    // does not check phone numbers as the customer dialog does.
    fill(dialog, QStringLiteral("branchPhone"), QStringLiteral("not a phone"));
    ASSERT_TRUE(answerDialog(QStringLiteral("Add branch")));
    EXPECT_EQ(dialogError(dialog), QStringLiteral("Enter a branch name."));
    grab(QStringLiteral("branch-dialog-error"));
    // The spaces around the name must be trimmed, and hours of nothing but spaces must turn back
    // into the default.
    fill(dialog, QStringLiteral("branchName"), QStringLiteral(" Tema Comm. 1 "));
    fill(dialog, QStringLiteral("branchHours"), QStringLiteral("  "));
    // Return in the name field must leave the dialog open. The customer dialog does the opposite
    // and submits on this key.
    pressKey(name, Qt::Key_Return);
    EXPECT_TRUE(dialog && dialog->isVisible());
    ASSERT_TRUE(answerDialog(QStringLiteral("Add branch")));
    ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); }));

    // A new branch goes to the end of the repository's list, so last finds it without knowing its
    // generated identifier.
    const Branch added = AppData::branches().branches().last();
    EXPECT_TRUE(added.id.startsWith(QStringLiteral("BR-")));
    // "BR-" is three characters, which leaves eight generated ones.
    EXPECT_EQ(added.id.size(), 11);
    EXPECT_EQ(added.name, QStringLiteral("Tema Comm. 1"));
    EXPECT_EQ(added.phone, QStringLiteral("not a phone"));
    EXPECT_EQ(added.operatingHours, QStringLiteral("08:00 \u2013 20:00"));
    EXPECT_EQ(added.status, BranchStatus::pending);
    EXPECT_EQ(added.joinedDate, QStringLiteral("Mar 7, 2026"));
    // One sum stands for three fields, which works as long as none of them is negative.
    EXPECT_EQ(added.capacity + added.openOrders + added.staffCount, 0);
    EXPECT_EQ(added.revenueToday, 0.0);
    EXPECT_EQ(added.utilization, 0);
    EXPECT_EQ(page->selectedId(), added.id);
    EXPECT_EQ(shownIds(page->table()).last(), added.id);
    auto *toast = static_cast<InfoBar *>(waitForToast(window_.get()));
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->message(), QStringLiteral("Tema Comm. 1 added. It becomes active once approved."));
    flush();
    EXPECT_EQ(lastOp().domain, QStringLiteral("branches"));
    EXPECT_EQ(lastOp().verb, QStringLiteral("create"));
    EXPECT_EQ(lastOp().publicId, added.id);
}

TEST_F(BranchesPageTest, OpeningARowEditsItAndKeepsItsStatus) {
    auto *page = openPage<BranchesPage>();
    auto *table = page->table();
    // Raises the delay so far that it cannot run out during the test: the double click has to open
    // the dialog without waiting for a single click to be settled.
    table->setClickDelay(60'000);
    // Item views take mouse events on their viewport, so the double click is sent there. Row 1 is
    // BR-EAST1, since nothing has been sorted.
    QTest::mouseDClick(table->view()->viewport(), Qt::LeftButton, {}, rowPoint(table, 1));
    QPointer<ContentDialog> dialog = waitForDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit East Legon"));
    EXPECT_EQ(findByName<QLineEdit>(dialog, QStringLiteral("branchHours"))->text(), QStringLiteral("07:00 \u2013 19:00"));
    fill(dialog, QStringLiteral("branchName"), QStringLiteral("East Legon Mall"));
    fill(dialog, QStringLiteral("branchManager"), QStringLiteral(" Efua "));
    // Emptied hours become the default of 08:00 to 20:00; they do not fall back to the branch's
    // earlier 07:00 to 19:00.
    fill(dialog, QStringLiteral("branchHours"), QString());
    ASSERT_TRUE(answerDialog(QStringLiteral("Save")));
    ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); }));
    const Branch edited = *AppData::branches().byId(QStringLiteral("BR-EAST1"));
    EXPECT_EQ(edited.name, QStringLiteral("East Legon Mall"));
    EXPECT_EQ(edited.manager, QStringLiteral("Efua"));
    EXPECT_EQ(edited.operatingHours, QStringLiteral("08:00 \u2013 20:00"));
    // Status, joined date, capacity and revenue were not touched in the dialog. They must come
    // through from the stored branch, not from the values a new branch starts with.
    EXPECT_EQ(edited.status, BranchStatus::pending);
    EXPECT_EQ(edited.joinedDate, QStringLiteral("Jan 5, 2025"));
    EXPECT_EQ(edited.capacity, 40);
    EXPECT_EQ(edited.revenueToday, 120.5);
    auto *toast = static_cast<InfoBar *>(waitForToast(window_.get()));
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->message(), QStringLiteral("East Legon Mall updated."));
    flush();
    EXPECT_EQ(lastOp().verb, QStringLiteral("update"));
    EXPECT_EQ(lastOp().publicId, QStringLiteral("BR-EAST1"));
}

TEST_F(BranchesPageTest, RemovingAsksFirstAndLeavesStaffAndOrdersAlone) {
    auto *page = openPage<BranchesPage>();
    auto *table = page->table();
    clickRow(table, QStringLiteral("BR-EAST1"));
    click(command(page, QStringLiteral("Remove")));
    QPointer<ContentDialog> dialog = waitForDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Remove East Legon?"));
    EXPECT_TRUE(labelsOf(dialog).contains(
        QStringLiteral("Staff assigned to this branch lose access until you move them. You cannot undo this.")));
    // Cancel must leave the branch stored. The wait for the dialog to be destroyed keeps the next
    // waitForDialog from finding this one again.
    ASSERT_TRUE(answerDialog(QStringLiteral("Cancel")));
    ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); }));
    EXPECT_TRUE(AppData::branches().byId(QStringLiteral("BR-EAST1")));

    rowMenu(table, QStringLiteral("BR-EAST1"));
    ASSERT_TRUE(chooseMenu(table, QStringLiteral("Remove\u2026")));
    ASSERT_TRUE(waitForDialog());
    ASSERT_TRUE(answerDialog(QStringLiteral("Remove branch")));
    // Waits on the repository instead of the dialog, because the removal happens after the answer
    // and that is what the checks below need.
    ASSERT_TRUE(waitUntil([] { return !AppData::branches().byId(QStringLiteral("BR-EAST1")); }));
    EXPECT_EQ(page->selectedId(), std::nullopt);
    EXPECT_EQ(shownIds(table), QStringList({"BR-MAIN", "BR-WEST"}));
    flush();
    EXPECT_EQ(lastOp().verb, QStringLiteral("delete"));
    EXPECT_EQ(lastOp().publicId, QStringLiteral("BR-EAST1"));
    int pointing = 0;
    for (const Order &o : appdata::orders()) pointing += o.branchId == QStringLiteral("BR-EAST1");
    for (const StaffMember &m : appdata::staffMembers()) pointing += m.branchPublicId == QStringLiteral("BR-EAST1");
    // Three orders, the delivered one included, and two staff, the deactivated one included, still
    // name the removed branch. STF-3 is not counted because its identifier differs in case.
    EXPECT_EQ(pointing, 3 + 2);
}

} // namespace
} // namespace corvela::test
