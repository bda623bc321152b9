/*
 * Drives the settings page through its widgets to check which areas each role sees and what the
 * about area lists, and saves pictures of several states. The fixture's helpers read titles, open
 * areas and row values back from the widget tree, so the tests compare with what the page shows.
 * The role comes from session facts held in AppData, which must be set before the page is opened.
 * Those facts are shared, so a test that changes them sets them back to none at its end.
 */
#include "settings_fixture.h"

#include "core/config/app_config.h"
#include "desktop/controls/field_row.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

using namespace corvela;
using namespace corvela::test;

namespace {

class SettingsPageTest : public SettingsTest {
protected:
    QStringList shownAreas() {
        QStringList out;
        // Asking relative to the page leaves out areas hidden for the role without depending on
        // the window itself being on screen.
        for (auto *e : page_->findChildren<desk::SettingsExpander *>())
            if (e->isVisibleTo(page_)) out << e->header()->text();
        // In the column's order, top to bottom.
        std::sort(out.begin(), out.end(), [this](const QString &a, const QString &b) { return y(a) < y(b); });
        return out;
    }
    // Takes the first expander with this title and returns -1 when there is none. A widget's y is
    // relative to its parent, so the values compare only between expanders in the same column.
    int y(const QString &title) {
        for (auto *e : page_->findChildren<desk::SettingsExpander *>())
            if (e->header()->text() == title) return e->y();
        return -1;
    }
    // Returns object names, not titles, and sorts them alphabetically, so the result does not
    // depend on the order the widgets are found in.
    QStringList openAreas() {
        QStringList out;
        for (auto *e : page_->findChildren<desk::SettingsExpander *>())
            if (e->isVisibleTo(page_) && e->isExpanded()) out << e->objectName();
        out.sort();
        return out;
    }
    QString subtitle() { return find<QLabel>(QStringLiteral("pageSubtitle"))->text(); }
    // Reads the value of the row whose first label is "Signed in as". A missing row gives an empty
    // string, which fails the caller's comparison.
    QString signedInAs() {
        for (auto *row : find(QStringLiteral("aboutArea"))->findChildren<desk::FieldRow *>())
            if (row->findChild<QLabel *>() && row->findChild<QLabel *>()->text() == QLatin1String("Signed in as"))
                return row->valueText();
        return {};
    }
    void saveTo(const QString &name) {
        QTest::qWait(50); // layouts and repaints settle
        EXPECT_TRUE(saveGrab(window_.get(), QStringLiteral(CORVELA_PICTURES_DIR "/settings/") + name));
    }
};

TEST_F(SettingsPageTest, EachRoleSeesItsAreas) {
    const QStringList everything{"Business profile", "Shifts and attendance", "Shop colours", "Sync",
                                 "Export to spreadsheet", "Receipts", "About and keyboard shortcuts"};
    struct Case {
        std::optional<QString> role; // none: the owner
        QStringList areas;
    };
    // The lists are in column order because shownAreas sorts by position, so a right area in the
    // wrong place fails too.
    const QList<Case> cases{
        {std::nullopt, everything},
        {QStringLiteral("manager"), {"Sync", "Export to spreadsheet", "Receipts", "About and keyboard shortcuts"}},
        {QStringLiteral("auditing"), {"Sync", "Export to spreadsheet", "Receipts", "About and keyboard shortcuts"}},
        {QStringLiteral("sales"), {"Sync", "Receipts", "About and keyboard shortcuts"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.role.value_or("owner").toStdString());
        // The staff id and the role are set together or not at all; both empty means the owner's
        // session.
        AppData::setStaffSessionFacts(c.role ? std::optional(QStringLiteral("U-1")) : std::nullopt, c.role);
        openPage();
        EXPECT_EQ(shownAreas(), c.areas);
        if (c.role) {
            EXPECT_EQ(subtitle(), "Sync and app information");
            EXPECT_EQ(openAreas(), QStringList{"expander_sync"});
            EXPECT_EQ(signedInAs(), "Staff");
            EXPECT_FALSE(findByName(window_.get(), QStringLiteral("businessProfileArea")));
        } else {
            EXPECT_EQ(subtitle(), "Shop, team rules, colours and sync");
            EXPECT_EQ(openAreas(), QStringList{"expander_profile"});
            EXPECT_EQ(signedInAs(), "Shop owner");
        }
    }
    // Puts the owner's session back for the tests that follow.
    AppData::setStaffSessionFacts(std::nullopt, std::nullopt);
}

TEST_F(SettingsPageTest, TheAboutAreaListsVersionSupportAndShortcuts) {
    openPage();
    expand(QStringLiteral("about"));
    QStringList rows;
    for (auto *row : find(QStringLiteral("aboutArea"))->findChildren<desk::FieldRow *>())
        rows << row->findChild<QLabel *>()->text() + "=" + row->valueText();
    // One list holds all rows, so an extra, missing or moved row fails as well as a changed text.
    EXPECT_EQ(rows, (QStringList{"Version=1.0.0", "Support=" + AppConfig::supportEmail(), "Signed in as=Shop owner",
                                 "Ctrl+N=New order", "Ctrl+F=Search the current list",
                                 "Ctrl+S=Save the order you are writing", "F5=Refresh from the server",
                                 "Ctrl+1 \u2026 Ctrl+9=Jump to a section in the sidebar",
                                 "\u2191 / \u2193, Enter=Move through a list and open a row",
                                 "Esc=Close the details panel or cancel", "Del=Delete the selected order (owners)"}));
}

TEST_F(SettingsPageTest, PicturesOfThePage) {
    ShopProfile p = storedProfile();
    AppData::shop().save(p, false);
    flush();
    openPage({1180, 1000});
    saveTo("owner-profile.png");

    // Areas of the last picture are closed first, so each picture holds only the open areas in its
    // file name.
    page_->expander("profile")->setExpanded(false);
    expand(QStringLiteral("shifts"));
    expand(QStringLiteral("colours"));
    saveTo("owner-shifts-colours.png");

    page_->expander("shifts")->setExpanded(false);
    page_->expander("colours")->setExpanded(false);
    // Both changes stay in the log for the rest of the test: the owner is shown two rows, the
    // sales role one.
    queueOp("OP-1", "orders", QStringLiteral("TR-1A2B3C4D"), "payment", Json::parse(R"({"amount":50})"), "failed",
            QStringLiteral("Order is locked"), QDateTime::currentDateTimeUtc());
    queueOp("OP-2", "branches", QStringLiteral("BR-7"), "create", Json::object(), "failed");
    expand(QStringLiteral("sync"));
    expand(QStringLiteral("export"));
    expand(QStringLiteral("receipts"));
    // Builds a condition for waitUntil that counts the visible rows by their name prefix. The
    // count is copied into the inner lambda because the parameter is gone once the outer one
    // returns. A row inside a closed area is not visible, so the sync area has to be open.
    const auto rowsShown = [&](int rows) {
        return [this, rows] {
            QApplication::processEvents();
            int n = 0;
            for (QWidget *w : page_->findChildren<QWidget *>())
                if (w->objectName().startsWith(QStringLiteral("failed_")) && w->isVisible()) ++n;
            return n == rows;
        };
    };
    ASSERT_TRUE(waitUntil(rowsShown(2)));
    saveTo("owner-sync-export-receipts.png");

    AppData::setStaffSessionFacts(QStringLiteral("U-1"), QStringLiteral("sales"));
    openPage({1180, 1000});
    expand(QStringLiteral("about"));
    // The branch is the owner's to change: a cashier reviews only the order's row.
    ASSERT_TRUE(waitUntil(rowsShown(1)));
    saveTo("sales-sync-about.png");
    AppData::setStaffSessionFacts(std::nullopt, std::nullopt);
}

} // namespace
