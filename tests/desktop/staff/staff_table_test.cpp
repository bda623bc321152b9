/*
 * Opens the staff page in a window, drives it with mouse and keyboard events, and reads back the
 * table, the detail pane, the dialogs and the menu. A test seeds its records first, then opens the
 * page, and from there reads what the widgets show rather than the page's own data. The lookups go
 * by object name under the shared window, so two live staff pages at once would make them
 * ambiguous. Where the result of an action arrives through the event loop, the helpers run pending
 * events or wait before anything is checked.
 */
#include "people_fixture.h"

#include "desktop/controls/desktop_table.h"
#include "desktop/controls/detail_pane.h"
#include "desktop/controls/field_row.h"
#include "desktop/controls/menu_flyout.h"
#include "desktop/desktop_colors.h"
#include "desktop/pages/staff/staff_page.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace corvela::test {
namespace {

using desk::StaffPage;
using desk::TableCell;
using StaffTable = desk::DesktopTable<StaffMember>;

class StaffTableTest : public PeopleUiTest {
protected:
    // Null until openPage sets it. The first-use test deletes the page itself and opens another,
    // so between those two steps the pointer must not be used.
    StaffPage *page = nullptr;

    // Kofi (manager, East Legon, clocked in), Ama (sales, main, no phone), Yaw (auditing,
    // a branch that no longer exists, deactivated), Efua (sales, off shift).
    void seedTeam() {
        seedBranch(QStringLiteral("BR-MAIN"), QStringLiteral("Main Branch"));
        seedBranch(QStringLiteral("BR-EAST0001"), QStringLiteral("East Legon"));
        StaffMember kofi = member(QStringLiteral("ST-KOFI0001"), QStringLiteral("Kofi Mensah"), StaffRole::manager,
                                  QStringLiteral("0244111222"));
        kofi.branchPublicId = QStringLiteral("BR-EAST0001");
        kofi.status = StaffStatus::onShift;
        seed(kofi);
        seedOpenShift(kofi);
        // The small "a" is deliberate input for the name sort. By raw character code it would come
        // after E, K and Y, so finding this row first shows that case is ignored.
        seed(member(QStringLiteral("ST-AMA00002"), QStringLiteral("ama Owusu"), StaffRole::sales, QString()));
        StaffMember yaw = member(QStringLiteral("ST-YAW00003"), QStringLiteral("Yaw Boateng"), StaffRole::auditing,
                                 QStringLiteral("0551000333"));
        // No branch with this identifier is seeded, so the lookup of its name finds nothing and
        // the table has to fall back to the work location, "Old Osu".
        yaw.branchPublicId = QStringLiteral("BR-GONE0001");
        yaw.workLocation = QStringLiteral("Old Osu");
        yaw.deactivated = true;
        seed(yaw);
        StaffMember efua = member(QStringLiteral("ST-EFUA0004"), QStringLiteral("Efua Sey"), StaffRole::sales,
                                  QStringLiteral("0209000444"));
        efua.status = StaffStatus::offShift;
        seed(efua);
    }
    void openPage() {
        page = open<StaffPage>();
        // clickRow runs pending events once and the tests read the selection straight afterwards,
        // so a click must not be held back by a delay.
        table()->setClickDelay(0);
    }
    StaffTable *table() {
        // The search goes through the non-template base because Qt's meta-object system does not
        // support class templates; the cast then restores the row type. It gives null when the
        // table is absent or holds other rows, and the helpers below use the result without
        // checking it.
        return dynamic_cast<StaffTable *>(findByName<desk::DesktopTableBase>(window_.get(), QStringLiteral("staffTable")));
    }
    // Texts come in display order, top to bottom, so one comparison checks the filter and the sort
    // together.
    QStringList shown(int column = 0) {
        QStringList out;
        for (int r = 0; r < table()->rowCount(); ++r) out << table()->cellAt(r, column).text;
        return out;
    }
    QPoint rowPoint(int row) {
        // The point is the middle of the role cell, in viewport coordinates. That is why the mouse
        // events in these tests are sent to the viewport and not to the view itself.
        return table()->view()->visualRect(table()->view()->model()->index(row, 1)).center();
    }
    void clickRow(int row) {
        QTest::mouseClick(table()->view()->viewport(), Qt::LeftButton, {}, rowPoint(row));
        QCoreApplication::processEvents();
    }
    void key(Qt::Key k) {
        // Key presses act on the view's current row, so focus is moved there first in case a click
        // or a field took it away.
        table()->view()->setFocus();
        QTest::keyClick(table()->view(), k);
        QCoreApplication::processEvents();
    }
    QCheckBox *showDeactivated() { return findByName<QCheckBox>(window_.get(), QStringLiteral("staffShowDeactivated")); }
    QLineEdit *search() { return findByName<QLineEdit>(window_.get(), QStringLiteral("staffSearch")); }
    QString emptyTitle() {
        // An absent empty-state widget, an absent label and a hidden widget all give an empty
        // string. A title that comes back is therefore one the user can see.
        auto *label = table()->emptyWidget() ? findByName<QLabel>(table()->emptyWidget(), QStringLiteral("emptyTitle"))
                                             : nullptr;
        return label && table()->emptyWidget()->isVisible() ? label->text() : QString();
    }
};

TEST_F(StaffTableTest, ColumnsCellsAndSortKeys) {
    seedTeam();
    openPage();
    QStringList labels;
    for (const auto &c : table()->columns()) labels << c.label;
    EXPECT_EQ(labels, (QStringList{"Name", "Role", "Branch", "Phone", "Status"}));
    EXPECT_EQ(table()->columns()[4].width, 120);
    EXPECT_EQ(table()->rowHeight(), 44);
    EXPECT_EQ(table()->sortButton(3), nullptr); // the phone column does not sort

    // Opens sorted by name, ascending, lower-cased; the deactivated member is hidden.
    EXPECT_EQ(table()->sortColumn(), 0);
    // Lower-cased, the names compare as "ama owusu", "efua sey", "kofi mensah". The later tests
    // rely on this order when they address Ama as row 0, Efua as row 1 and Kofi as row 2.
    EXPECT_EQ(shown(), (QStringList{"ama Owusu", "Efua Sey", "Kofi Mensah"}));
    EXPECT_EQ(table()->cellAt(0, 0).kind, TableCell::Kind::Avatar);
    EXPECT_EQ(shown(1), (QStringList{"Sales", "Sales", "Manager"}));
    EXPECT_EQ(shown(2), (QStringList{"Main Branch", "Main Branch", "East Legon"}));
    EXPECT_EQ(shown(3), (QStringList{"\u2014", "0209000444", "0244111222"}));
    EXPECT_EQ(shown(4), (QStringList{"Active", "Off Shift", "On Shift"}));
    EXPECT_EQ(table()->cellAt(2, 4).kind, TableCell::Kind::Pill);
    EXPECT_EQ(table()->cellAt(2, 4).color, desk::kSuccess);
    EXPECT_EQ(table()->cellAt(0, 4).color, desk::kTextSecondary);

    click(showDeactivated());
    ASSERT_EQ(shown().size(), 4);
    // Yaw's row is looked up by name so that the checks on his cells do not depend on where the
    // sort places him.
    const int yaw = int(shown().indexOf(QStringLiteral("Yaw Boateng")));
    EXPECT_EQ(table()->cellAt(yaw, 2).text, QStringLiteral("Old Osu")); // its branch is gone
    EXPECT_EQ(table()->cellAt(yaw, 4).text, QStringLiteral("Deactivated"));
    EXPECT_EQ(table()->cellAt(yaw, 4).color, desk::kTextTertiary);

    // Status: on shift, active, off shift, then deactivated.
    click(table()->sortButton(4));
    EXPECT_EQ(shown(), (QStringList{"Kofi Mensah", "ama Owusu", "Efua Sey", "Yaw Boateng"}));
    // Branch sorts by identifier, not by the name shown.
    click(table()->sortButton(2));
    // The identifiers compare as BR-EAST0001, BR-GONE0001, BR-MAIN, which puts "Old Osu" second.
    // Sorted by the text shown, it would come last, after both "Main Branch" rows.
    EXPECT_EQ(shown(2), (QStringList{"East Legon", "Old Osu", "Main Branch", "Main Branch"}));
    click(table()->sortButton(1));
    EXPECT_EQ(shown(1), (QStringList{"Auditing", "Manager", "Sales", "Sales"}));
    // A second click on the same header turns the order round, so the last role of the ascending
    // sort now stands first.
    click(table()->sortButton(1));
    EXPECT_EQ(shown(1).first(), QStringLiteral("Sales"));
}

// The rows and the pane name each member's branch: a branch renamed by the server is a
// change of every member in it, though no member changed.
TEST_F(StaffTableTest, ABranchRenamedShowsItsNewNameInTheRowsAndThePane) {
    seedTeam();
    openPage();
    clickRow(2);
    ASSERT_EQ(page->selectedId(), QStringLiteral("ST-KOFI0001"));
    const auto paneBranch = [this] {
        auto *pane = findByName<desk::DetailPane>(window_.get(), QStringLiteral("staffDetail"));
        const auto rows = pane ? pane->findChildren<desk::FieldRow *>() : QList<desk::FieldRow *>();
        // The branch is taken as the pane's third field row, so a field added or moved above it
        // breaks this helper. With fewer than three rows, or no pane, the result is empty and the
        // comparison fails without reading past the end.
        return rows.size() > 2 ? rows[2]->valueText() : QString();
    };
    ASSERT_EQ(paneBranch(), QStringLiteral("East Legon"));

    const auto rename = [](const QString &id, const QString &name) {
        // Works on a copy and hands it back through update, because the update is what raises the
        // change notice. The branch must exist, since the lookup is dereferenced unchecked.
        Branch branch = *AppData::branches().byId(id);
        branch.name = name;
        AppData::branches().update(branch, false); // the server's copy
        QCoreApplication::processEvents();
    };
    rename(QStringLiteral("BR-EAST0001"), QStringLiteral("East Legon Mall"));
    EXPECT_EQ(shown(2), (QStringList{"Main Branch", "Main Branch", "East Legon Mall"}));
    EXPECT_EQ(paneBranch(), QStringLiteral("East Legon Mall"));

    // A branch of rows that are not selected: the rows follow, the pane stays.
    rename(QStringLiteral("BR-MAIN"), QStringLiteral("Head Office"));
    EXPECT_EQ(shown(2), (QStringList{"Head Office", "Head Office", "East Legon Mall"}));
    EXPECT_EQ(paneBranch(), QStringLiteral("East Legon Mall"));
    EXPECT_EQ(page->selectedId(), QStringLiteral("ST-KOFI0001"));
}

TEST_F(StaffTableTest, FiltersAndEmptyStates) {
    seedTeam();
    openPage();
    EXPECT_EQ(search()->placeholderText(), QStringLiteral("Search name, role or phone (Ctrl+F)"));
    EXPECT_EQ(shell_->searchFocus(), search()); // the shell's Ctrl+F lands here
    shell_->focusSearch();
    EXPECT_TRUE(waitUntil([&] { return search()->hasFocus(); }));
    // None of the names contains this word, so the two rows are found by their role. Kofi is a
    // manager and drops out.
    typeText(search(), QStringLiteral("sales"));
    EXPECT_EQ(shown(), (QStringList{"ama Owusu", "Efua Sey"}));
    search()->clear();
    typeText(search(), QStringLiteral("0551"));
    EXPECT_TRUE(shown().isEmpty()); // Yaw's phone, but Yaw is deactivated
    EXPECT_EQ(emptyTitle(), QStringLiteral("No staff match"));
    EXPECT_EQ(findByName<QLabel>(table()->emptyWidget(), QStringLiteral("emptyMessage"))->text(),
              QStringLiteral("Try a different search."));
    click(showDeactivated());
    EXPECT_EQ(shown(), (QStringList{"Yaw Boateng"}));
    // The subtitle counts the whole list, whatever the filter.
    EXPECT_EQ(findByName<QLabel>(window_.get(), QStringLiteral("pageSubtitle"))->text(),
              QStringLiteral("3 active \u00B7 1 on shift now"));
}

TEST_F(StaffTableTest, NoStaffYetOffersAddOnlyToTheOwner) {
    openPage();
    EXPECT_EQ(emptyTitle(), QStringLiteral("No staff yet"));
    EXPECT_EQ(findByName<QLabel>(table()->emptyWidget(), QStringLiteral("emptyMessage"))->text(),
              QStringLiteral("Add your team so they can take orders and clock in."));
    auto *add = findByName<QPushButton>(table()->emptyWidget(), QStringLiteral("staffEmptyAdd"));
    ASSERT_TRUE(add);
    ASSERT_TRUE(grab(QStringLiteral("staff-empty")));
    click(add);
    ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
    EXPECT_EQ(openDialog()->windowTitle(), QStringLiteral("Add staff member"));
    ASSERT_TRUE(answerDialog(QStringLiteral("Cancel")));
    ASSERT_TRUE(waitUntil([] { return openDialog() == nullptr; }));
    // The owner's page goes before the manager's opens, so that the lookups by name cannot find
    // the old table and its add button.
    delete page;

    signInAs(QStringLiteral("manager"), std::nullopt);
    openPage();
    EXPECT_EQ(emptyTitle(), QStringLiteral("No staff yet"));
    EXPECT_FALSE(findByName<QPushButton>(table()->emptyWidget(), QStringLiteral("staffEmptyAdd")));
}

TEST_F(StaffTableTest, OwnerSelectsOpensAndUsesTheMenu) {
    seedTeam();
    openPage();
    clickRow(1);
    EXPECT_EQ(page->selectedId(), QStringLiteral("ST-EFUA0004"));
    EXPECT_TRUE(findByName(window_.get(), QStringLiteral("staffDetail")));
    key(Qt::Key_Down);
    EXPECT_EQ(page->selectedId(), QStringLiteral("ST-KOFI0001"));
    EXPECT_EQ(table()->selectedRow(), 2);
    ASSERT_TRUE(grab(QStringLiteral("staff-page")));
    key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
    EXPECT_EQ(openDialog()->windowTitle(), QStringLiteral("Edit Kofi Mensah"));
    ASSERT_TRUE(answerDialog(QStringLiteral("Cancel")));
    ASSERT_TRUE(waitUntil([] { return openDialog() == nullptr; }));

    // The right click lands on Ama while Kofi is selected: it has to move the selection as well as
    // open the menu, or the menu would act on the wrong member.
    QTest::mouseClick(table()->view()->viewport(), Qt::RightButton, {}, rowPoint(0));
    EXPECT_EQ(page->selectedId(), QStringLiteral("ST-AMA00002"));
    desk::MenuFlyout *menu = table()->openMenu();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    QStringList items;
    for (QAction *a : menu->actions()) items << (a->isSeparator() ? QStringLiteral("|") : a->text());
    EXPECT_EQ(items, (QStringList{"Edit or reset PIN\u2026", "Deactivate\u2026", "|", "Remove\u2026"}));
    ASSERT_TRUE(grab(QStringLiteral("staff-menu")));
    // Separators count as actions too, so index 1 is "Deactivate…" and "Remove…" sits at index 3.
    menu->actions()[1]->trigger();
    ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
    ASSERT_TRUE(answerDialog(QStringLiteral("Deactivate")));
    ASSERT_TRUE(waitToast(QStringLiteral("ama Owusu deactivated.")));
    // Hidden from the table, still in the pane with its way back.
    EXPECT_EQ(shown(), (QStringList{"Efua Sey", "Kofi Mensah"}));
    EXPECT_EQ(page->selectedId(), QStringLiteral("ST-AMA00002"));
    EXPECT_EQ(findByName<QPushButton>(window_.get(), QStringLiteral("staffPaneToggle"))->text(),
              QStringLiteral("Reactivate"));
    ASSERT_TRUE(grab(QStringLiteral("staff-deactivated-pane")));
}

TEST_F(StaffTableTest, StaffSessionOnlySelects) {
    seedTeam();
    // Yaw is deactivated and so hidden from the table even in his own session; the rows are still
    // Ama, Efua and Kofi.
    signInAs(QStringLiteral("auditing"), QStringLiteral("ST-YAW00003"));
    openPage();
    // Nothing is selected yet, so the first press of Down lands on the top row.
    key(Qt::Key_Down);
    EXPECT_EQ(page->selectedId(), QStringLiteral("ST-AMA00002"));
    key(Qt::Key_Return);
    QTest::mouseDClick(table()->view()->viewport(), Qt::LeftButton, {}, rowPoint(2));
    QCoreApplication::processEvents();
    EXPECT_EQ(page->selectedId(), QStringLiteral("ST-KOFI0001"));
    QTest::mouseClick(table()->view()->viewport(), Qt::RightButton, {}, rowPoint(1));
    QCoreApplication::processEvents();
    // Checked after Return, the double click and the right click together, since a dialog or menu
    // opened by one of them would still be up here.
    EXPECT_FALSE(table()->openMenu());
    EXPECT_FALSE(openDialog());
    EXPECT_FALSE(findByName(window_.get(), QStringLiteral("paneActions")));
    ASSERT_TRUE(grab(QStringLiteral("staff-page-auditor")));
}

} // namespace
} // namespace corvela::test
