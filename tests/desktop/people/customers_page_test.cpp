/*
 * Exercises the customers page from the seeded list to the server: figures in the subtitle and
 * filters, search, sorting, the side pane, row menus, roles, and the add, edit and delete flows.
 * Changes are made either through the page or straight in the AppData repositories, and the page
 * has to follow at the end of the turn, mending single rows where it can. Signal spies, stored
 * pointers and freshly built pages tell a mended table from a rebuilt one. Where the outcome on
 * the server matters, flush comes first and drain after it, and then the server's answer is
 * checked.
 */
#include "people_fixture.h"
#include "server_adoption.h"

#include "core/formatters/formatters.h"
#include "core/sync/op_log_sync.h"
#include "desktop/controls/detail_pane.h"
#include "desktop/controls/pill_toggle_group.h"
#include "desktop/pages/customers/customers_page.h"
#include "desktop/pages/customers/order_link_row.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

namespace corvela::test {
namespace {

class CustomersPageTest : public PeopleTest {
protected:
    // Each customer covers a case: Ama owes and has a stored order count, Kofi owes nothing and
    // has a lower-case name, Akosua has a negative balance, Yaw has no phone, and the walk-in has
    // no identifier.
    void SetUp() override {
        PeopleTest::SetUp();
        Customer ama = person(QStringLiteral("CUS-A"), QStringLiteral("Ama Mensah"), QStringLiteral("0244000111"), 25.5);
        ama.lastOrderDate = QStringLiteral("Mar 2025");
        ama.totalOrders = 7;
        Customer kofi = person(QStringLiteral("CUS-B"), QStringLiteral("kofi Boateng"), QStringLiteral("0201234567"), 0);
        kofi.lastOrderDate = QStringLiteral("Dec 2025");
        Customer akosua = person(QStringLiteral("CUS-C"), QStringLiteral("Akosua Frimpong"), QStringLiteral("0244999888"), -10);
        akosua.lastOrderDate = QStringLiteral("Jan 2026");
        akosua.totalOrders = 2;
        const Customer yaw = person(QStringLiteral("CUS-D"), QStringLiteral("Yaw Appiah"), QString(), 40);
        const Customer walkIn = person(QString(), QStringLiteral("Walk-in Esi"), QStringLiteral("0277000000"), 5);
        // Its balance of 100 makes a mistake easy to see: if this entry were counted, the total
        // owed would be 160.5 instead of 60.5.
        const Customer blank = person(QString(), QStringLiteral("  "), QStringLiteral(" "), 100);
        for (const Customer &c : {blank, walkIn, yaw, akosua, kofi, ama}) AppData::customers().add(c, false);
        // Kofi has two orders here but no stored count.
        AppData::orders().addFirst(orderFor(QStringLiteral("TR-K1"), QStringLiteral("CUS-B"), OrderStatus::Ready, 40, 10), false);
        // addFirst puts TR-K2 ahead of TR-K1, and the pane tests expect that order. TR-K2 is paid
        // in full, while TR-K1 still owes 40 - 10 = 30.
        AppData::orders().addFirst(orderFor(QStringLiteral("TR-K2"), QStringLiteral("CUS-B"), OrderStatus::Washing, 25, 25), false);
        flush();
    }

    // Takes a copy of the stored customer into the order, so the customer must already be in the
    // repository. Being static, it can be called from the steps' lambdas, which capture nothing.
    static Order orderFor(const QString &id, const QString &customerId, OrderStatus status, double amount, double paid) {
        Order o = order(id, amount, customerId);
        o.customer = *AppData::customers().byId(customerId);
        setOrderStatus(o, status);
        o.amountPaid = paid;
        return o;
    }

    static PillToggleGroup *filterOf(QWidget *page) { return findByName<PillToggleGroup>(page, QStringLiteral("customerFilter")); }
    static QString subtitleOf(QWidget *page) { return findByName<QLabel>(page, QStringLiteral("pageSubtitle"))->text(); }
    // Null while no pane is open; several tests wait for it to change or check it for null.
    static DetailPane *paneOf(QWidget *page) { return findByName<DetailPane>(page, QStringLiteral("customerPane")); }
    // Gives an empty list both for a missing pane and for one without buttons. The role test
    // relies on the second case.
    static QStringList paneButtons(QWidget *page) {
        QStringList out;
        if (DetailPane *pane = paneOf(page))
            for (QPushButton *b : pane->findChildren<QPushButton *>()) out << b->text();
        return out;
    }
    // Tool buttons without a default action are passed over, so the list holds the texts of the
    // real commands.
    static QStringList commands(QWidget *page) {
        QStringList out;
        if (auto *bar = page->findChild<CommandBar *>())
            for (QToolButton *b : bar->findChildren<QToolButton *>())
                if (b->defaultAction()) out << b->defaultAction()->text();
        return out;
    }
};

TEST_F(CustomersPageTest, SubtitleCountsFiltersAndSearch) {
    auto *page = openPage<CustomersPage>();
    auto *table = page->table();
    // The blank customer is nowhere: not listed, not counted, not in the total; the
    // negative balance lowers it.
    EXPECT_EQ(subtitleOf(page), QStringLiteral("5 customers \u00b7 ") + formatAmount(60.5) + QStringLiteral(" owed"));
    EXPECT_EQ(filterOf(page)->button(0)->text(), QStringLiteral("All (5)"));
    EXPECT_EQ(filterOf(page)->button(1)->text(), QStringLiteral("Owes money (3)"));
    // Sorted by name, lower-cased; the walk-in is keyed by its phone.
    EXPECT_EQ(shownIds(table), QStringList({"CUS-C", "CUS-A", "CUS-B", "0277000000", "CUS-D"}));

    struct Case {
        bool owesOnly;
        const char *search;
        QStringList ids;
    };
    // Name searches ignore case and outer spaces. "0244" finds Akosua and Ama by phone, in name
    // order; with the switch on, Akosua drops out because her balance is -10.
    const Case cases[] = {
        {false, "  AMA ", {"CUS-A"}},
        {false, "ama", {"CUS-A"}},
        {false, "0244", {"CUS-C", "CUS-A"}},
        {false, "KOFI", {"CUS-B"}},
        {true, "", {"CUS-A", "0277000000", "CUS-D"}},
        {true, "0244", {"CUS-A"}},
        {true, "zzz", {}},
    };
    auto *search = findByName<QLineEdit>(page, QStringLiteral("customerSearch"));
    EXPECT_EQ(search->placeholderText(), QStringLiteral("Search name or phone (Ctrl+F)"));
    EXPECT_EQ(search->width(), 280);
    for (const Case &c : cases) {
        // Sets the filter before the text, so each case shows both working together, whatever the
        // previous case left behind.
        click(filterOf(page)->button(c.owesOnly ? 1 : 0));
        search->clear();
        typeText(search, QString::fromUtf8(c.search));
        EXPECT_EQ(shownIds(table), c.ids) << c.search << " owes " << c.owesOnly;
        EXPECT_EQ(filterOf(page)->currentIndex(), c.owesOnly ? 1 : 0);
        // The counts ignore both the search and the switch.
        EXPECT_EQ(filterOf(page)->button(0)->text(), QStringLiteral("All (5)"));
        EXPECT_EQ(filterOf(page)->button(1)->text(), QStringLiteral("Owes money (3)"));
    }
    // Depends on the last case above having left the table empty: "zzz" matches nobody.
    EXPECT_TRUE(labelsOf(table).contains(QStringLiteral("No customers match")));
    EXPECT_TRUE(labelsOf(table).contains(QStringLiteral("Try a different search.")));

    // A change from elsewhere rebuilds the page around what the user typed and chose.
    search->clear();
    typeText(search, QStringLiteral("zz"));
    // Zzinga matches the typed "zz" and owes 3, so she passes both the search and the filter that
    // is still on from the last case. The counts go from 5 to 6 and from 3 to 4.
    AppData::customers().add(person(QStringLiteral("CUS-Z"), QStringLiteral("Zzinga"), QString(), 3), false);
    QApplication::processEvents(); // the page follows once the turn is over
    EXPECT_EQ(search->text(), QStringLiteral("zz"));
    EXPECT_EQ(filterOf(page)->currentIndex(), 1);
    EXPECT_EQ(shownIds(table), QStringList({"CUS-Z"}));
    EXPECT_EQ(filterOf(page)->button(0)->text(), QStringLiteral("All (6)"));
    EXPECT_EQ(filterOf(page)->button(1)->text(), QStringLiteral("Owes money (4)"));

    // Ctrl+F reaches the box through the shell.
    search->clearFocus();
    // The focus is cleared first, so finding it in the box afterwards is the work of this call.
    shell_.focusSearch();
    EXPECT_TRUE(search->hasFocus());
}

TEST_F(CustomersPageTest, ASearchFindsACustomerByTheirNumberInAnyForm) {
    // Stored with spaces on purpose, so that a match has to compare digits and not the text as
    // written.
    AppData::customers().add(person(QStringLiteral("CUS-AK"), QStringLiteral("Akua Owusu"), QStringLiteral("020 111 2233"), 0), false);
    flush();
    auto *page = openPage<CustomersPage>();
    auto *search = findByName<QLineEdit>(page, QStringLiteral("customerSearch"));
    struct Case {
        const char *typed;
        QStringList ids;
    };
    // +233 and 233 stand for the leading 0, and the number is also found without either or by its
    // last seven digits. "+233 24" works as the start 024 and finds two customers, but not the
    // walk-in at 027. One wrong final digit finds nobody.
    const Case cases[] = {
        {"0201112233", {"CUS-AK"}},
        {"+233 20 111 2233", {"CUS-AK"}},
        {"233201112233", {"CUS-AK"}},
        {"201112233", {"CUS-AK"}},
        {"1112233", {"CUS-AK"}},
        {"+233 24", {"CUS-C", "CUS-A"}},
        {"0201112234", {}},
    };
    for (const Case &c : cases) {
        search->clear();
        typeText(search, QString::fromUtf8(c.typed));
        EXPECT_EQ(shownIds(page->table()), c.ids) << c.typed;
    }
    search->clear();
    typeText(search, QStringLiteral("+233 20 111 2233"));
    // The number is brought to a common form for the comparison only; the box keeps what the user
    // typed.
    EXPECT_EQ(search->text(), QStringLiteral("+233 20 111 2233"));
    EXPECT_TRUE(saveGrab(page->window(), QStringLiteral(CORVELA_PICTURES_DIR "/customers-search-by-number.png")));
}

TEST_F(CustomersPageTest, ColumnsAndSortKeys) {
    auto *page = openPage<CustomersPage>();
    auto *table = page->table();
    QStringList labels;
    for (const auto &c : table->columns()) labels << c.label;
    EXPECT_EQ(labels, QStringList({"Name", "Phone", "Orders", "Last order", "Balance"}));
    EXPECT_EQ(table->columns()[2].width, 90);
    EXPECT_TRUE(table->columns()[2].numeric);
    EXPECT_EQ(table->columns()[4].width, 120);
    EXPECT_EQ(table->rowHeight(), 44);

    // Looks the row up anew on each call, so it does not depend on the current sort. The
    // identifier must be shown, as a missing one would give row -1.
    const auto cellOf = [&](const QString &id, int column) {
        const QStringList ids = shownIds(table);
        return table->cellAt(int(ids.indexOf(id)), column);
    };
    EXPECT_EQ(cellOf("CUS-A", 0).kind, TableCell::Kind::Avatar);
    EXPECT_EQ(cellOf("CUS-D", 1).text, QStringLiteral("\u2014"));
    EXPECT_EQ(cellOf("CUS-A", 2).text, QStringLiteral("7"));
    EXPECT_EQ(cellOf("CUS-B", 2).text, QStringLiteral("2")); // the local orders
    EXPECT_EQ(cellOf("CUS-D", 3).text, QStringLiteral("\u2014"));
    EXPECT_EQ(cellOf("CUS-A", 4).text, formatAmount(25.5));
    // An amount owed is set in weight 600. Zero and negative balances show a dash instead, as the
    // checks below confirm.
    EXPECT_EQ(cellOf("CUS-A", 4).weight, 600);
    EXPECT_EQ(cellOf("CUS-B", 4).text, QStringLiteral("\u2014")); // zero
    EXPECT_EQ(cellOf("CUS-C", 4).text, QStringLiteral("\u2014")); // negative

    struct Sort {
        int column;
        QStringList ascending;
    };
    // Balances sort by the real figures, although Akosua's -10 and Kofi's 0 both show a dash: -10,
    // 0, 5, 25.5, 40. A missing phone sorts before every number.
    const Sort sorts[] = {
        // Kofi shows 2 local orders but sorts as 0, with the customers without a count.
        {2, {"CUS-B", "0277000000", "CUS-D", "CUS-C", "CUS-A"}},
        // Month texts sort as texts: "" < "Dec 2025" < "Jan 2026" < "Mar 2025".
        {3, {"0277000000", "CUS-D", "CUS-B", "CUS-C", "CUS-A"}},
        {4, {"CUS-C", "CUS-B", "0277000000", "CUS-A", "CUS-D"}},
        {1, {"CUS-D", "CUS-B", "CUS-A", "CUS-C", "0277000000"}},
    };
    for (const Sort &s : sorts) {
        // Each entry names a different column, so each click is the first on that column and sorts
        // it ascending.
        click(table->sortButton(s.column));
        QStringList shown = shownIds(table);
        // Equal keys may come in any order: compare the keys' runs as sets.
        const auto key = [&](const QString &id) {
            // Finds the customer behind an identifier and asks the column for its sort key. The
            // pointer stays null for an identifier that is not in the table, so the expected lists
            // may hold seeded customers only.
            const Customer *c = nullptr;
            for (int r = 0; r < table->rowCount(); ++r)
                if (table->rowIdAt(r) == id) c = table->rowAt(r);
            return table->columns()[size_t(s.column)].sortKey(*c);
        };
        // Compares the keys position by position, not the identifiers. In the Orders column Kofi,
        // the walk-in and Yaw share a key and may change places, but Ama with 7 must still be
        // last.
        for (qsizetype i = 0; i < shown.size(); ++i) EXPECT_TRUE(key(shown[i]) == key(s.ascending[i])) << s.column << " row " << i;
    }
}

// Orders that come, move to another customer, change status or go keep the local counts
// and the pane right, redrawing the rows of the customers they name; the table is never
// made again and the selection stays.
TEST_F(CustomersPageTest, OrderChangesMoveTheLocalCountsRowByRow) {
    auto *page = openPage<CustomersPage>();
    auto *table = page->table();
    clickRow(table, QStringLiteral("CUS-B"));
    ASSERT_TRUE(waitUntil([&] { return paneOf(page) != nullptr; }));
    // Attached after the row is selected, so resets from opening the page are not counted; any
    // later one means the table was rebuilt.
    QSignalSpy resets(table->view()->model(), &QAbstractItemModel::modelReset);
    const auto countOf = [&](const QString &id) {
        return table->cellAt(int(shownIds(table).indexOf(id)), 2).text;
    };
    // Joins the identifier and the facts of each order row, so one comparison covers which orders
    // are listed, their order and their texts.
    const auto paneOrders = [&] {
        QStringList out;
        for (OrderLinkRow *row : paneOf(page)->findChildren<OrderLinkRow *>()) out << row->orderId() + QLatin1Char(' ') + row->facts();
        return out;
    };

    struct Step {
        const char *name;
        std::function<void()> change;
        QString kofi, yaw;
        QStringList pane;
    };
    // TR-K2 costs 25 and 25 is paid, so its text has no "owes" part, unlike TR-K1 with 30 left.
    const QString washing = QStringLiteral("Washing \u00b7 ") + formatAmount(25);
    // The steps build on one another. TR-K3 is added for Kofi, moves to Yaw and is deleted in the
    // last step, so neither the order of the steps nor a single step can be changed without
    // working out the later figures again.
    const Step steps[] = {
        {"a new order of Kofi's",
         [] { AppData::orders().addFirst(orderFor(QStringLiteral("TR-K3"), QStringLiteral("CUS-B"), OrderStatus::Pending, 5, 5), false); },
         QStringLiteral("3"), QStringLiteral("0"),
         {QStringLiteral("TR-K3 Pending \u00b7 ") + formatAmount(5), QStringLiteral("TR-K2 ") + washing,
          QStringLiteral("TR-K1 Ready \u00b7 ") + formatAmount(40) + QStringLiteral(" \u00b7 owes ") + formatAmount(30)}},
        {"it moves to Yaw",
         [] {
             Order o = *AppData::orders().byId(QStringLiteral("TR-K3"));
             // The order now carries Yaw's record, so two rows change at once: Kofi goes from 3 to
             // 2 and Yaw from 0 to 1.
             o.customer = *AppData::customers().byId(QStringLiteral("CUS-D"));
             AppData::orders().update(o, false);
         },
         QStringLiteral("2"), QStringLiteral("1"),
         {QStringLiteral("TR-K2 ") + washing,
          QStringLiteral("TR-K1 Ready \u00b7 ") + formatAmount(40) + QStringLiteral(" \u00b7 owes ") + formatAmount(30)}},
        {"a status move of Kofi's",
         [] {
             Order o = *AppData::orders().byId(QStringLiteral("TR-K1"));
             // A delivered order still counts in this column, so Kofi stays at 2, and the pane
             // keeps showing the 30 owed.
             setOrderStatus(o, OrderStatus::Delivered);
             AppData::orders().update(o, false);
         },
         QStringLiteral("2"), QStringLiteral("1"),
         {QStringLiteral("TR-K2 ") + washing,
          QStringLiteral("TR-K1 Delivered \u00b7 ") + formatAmount(40) + QStringLiteral(" \u00b7 owes ") + formatAmount(30)}},
        {"Kofi's order goes",
         [] { AppData::orders().deleteOrder(QStringLiteral("TR-K2")); },
         QStringLiteral("1"), QStringLiteral("1"),
         {QStringLiteral("TR-K1 Delivered \u00b7 ") + formatAmount(40) + QStringLiteral(" \u00b7 owes ") + formatAmount(30)}},
        {"Yaw's order goes",
         [] { AppData::orders().deleteOrder(QStringLiteral("TR-K3")); },
         QStringLiteral("1"), QStringLiteral("0"),
         {QStringLiteral("TR-K1 Delivered \u00b7 ") + formatAmount(40) + QStringLiteral(" \u00b7 owes ") + formatAmount(30)}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        QApplication::processEvents();
        EXPECT_EQ(countOf(QStringLiteral("CUS-B")), step.kofi);
        EXPECT_EQ(countOf(QStringLiteral("CUS-D")), step.yaw);
        EXPECT_EQ(page->selectedKey(), QStringLiteral("CUS-B"));
        ASSERT_TRUE(paneOf(page));
        EXPECT_EQ(paneOrders(), step.pane);
    }
    // Checked once after the loop, so it covers the steps together.
    EXPECT_EQ(resets.size(), 0);
    // What a rebuild counts, the page had already.
    const QStringList before = shownIds(table);
    QStringList counts;
    for (const QString &id : before) counts << countOf(id);
    // Changing the search text and clearing it makes the page work out its rows again. A lone
    // space is trimmed away and hides nobody, so the same identifiers can be read before and
    // after.
    page->findChild<QLineEdit *>()->setText(QStringLiteral(" "));
    page->findChild<QLineEdit *>()->clear();
    QStringList again;
    for (const QString &id : before) again << countOf(id);
    EXPECT_EQ(again, counts);
}

// A change of one customer from elsewhere redraws that row alone: the table is not
// made again, and the selected customer's pane stays as it is.
TEST_F(CustomersPageTest, AChangedCustomerRedrawsOnlyItsRow) {
    auto *page = openPage<CustomersPage>();
    auto *table = page->table();
    clickRow(table, QStringLiteral("CUS-C"));
    ASSERT_TRUE(waitUntil([&] { return paneOf(page) != nullptr; }));
    // A QPointer, so that if the pane is destroyed it reads null and cannot be mistaken for a new
    // pane at the same address.
    QPointer<DetailPane> pane = paneOf(page);
    QSignalSpy resets(table->view()->model(), &QAbstractItemModel::modelReset);
    QSignalSpy redrawn(table->view()->model(), &QAbstractItemModel::dataChanged);
    Customer kofi = *AppData::customers().byId(QStringLiteral("CUS-B"));
    // The last order date is not what the table is sorted by here, so the row keeps its place and
    // one redraw is enough.
    kofi.lastOrderDate = QStringLiteral("Feb 2026");
    AppData::customers().update(kofi, false);
    QApplication::processEvents();
    EXPECT_EQ(resets.size(), 0);
    // Has to be an assertion that stops the test, because the lines below read the first recorded
    // signal.
    ASSERT_EQ(redrawn.size(), 1);
    const int row = int(shownIds(table).indexOf(QStringLiteral("CUS-B")));
    // The first two arguments of dataChanged are the top left and bottom right cells. Both in
    // Kofi's row means no other row was redrawn.
    EXPECT_EQ(redrawn.front().at(0).value<QModelIndex>().row(), row);
    EXPECT_EQ(redrawn.front().at(1).value<QModelIndex>().row(), row);
    EXPECT_EQ(table->cellAt(row, 3).text, QStringLiteral("Feb 2026"));
    EXPECT_EQ(page->selectedKey(), QStringLiteral("CUS-C"));
    EXPECT_EQ(paneOf(page), pane.data()) << "the pane of another customer was made again";
}

// Changes that name a few customers, none of whom comes into the list or leaves it, mend
// their rows where they lie (the table's list of rows is not made again) and keep the
// counts and the sum owed as a fresh page counts them.
TEST_F(CustomersPageTest, NamedChangesMendTheirRowsAndKeepTheFigures) {
    auto *page = openPage<CustomersPage>();
    auto *table = page->table();
    auto *model = table->view()->model();
    // The address of the first row serves as a mark: while it stays the same, the list was neither
    // rebuilt nor copied. constData is used because it does not detach a shared list. The pointer
    // is compared and never read through.
    const auto storage = [table] { return table->rows().constData(); };
    // Changes one balance in the repository, as a change from elsewhere would. The identifier must
    // exist, since the result of byId is used directly.
    const auto balance = [](const char *id, double owed) {
        Customer c = *AppData::customers().byId(QString::fromLatin1(id));
        c.outstandingBalance = owed;
        AppData::customers().update(c, false);
    };
    struct Step {
        const char *what;
        std::function<void()> change;
        bool inPlace;
    };
    // The number who owe runs 3, 2, 2, 2, 3, 4, 5 from the seed through the steps. Amounts such as
    // 0.1, 0.2 and 0.7 have no exact binary form, so a running total that drifted from a fresh sum
    // could show up here.
    const Step steps[] = {
        {"Ama pays off", [&] { balance("CUS-A", 0); }, true},
        {"Yaw owes less", [&] { balance("CUS-D", 12.25); }, true},
        {"a status move of Kofi's order",
         [] {
             Order o = *AppData::orders().byId(QStringLiteral("TR-K1"));
             setOrderStatus(o, OrderStatus::Delivered);
             AppData::orders().update(o, false);
         },
         true},
        {"Akosua owes again", [&] { balance("CUS-C", 0.1); }, true},
        {"a new customer", [] { AppData::customers().add(person(QStringLiteral("CUS-N"), QStringLiteral("Nana"), QStringLiteral("0209990000"), 0.2), false); }, false},
        {"Ama owes again", [&] { balance("CUS-A", 0.7); }, true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        const auto *before = storage();
        // Created in each step, so the counts start at zero and belong to this change alone.
        QSignalSpy resets(model, &QAbstractItemModel::modelReset), redrawn(model, &QAbstractItemModel::dataChanged);
        step.change();
        QApplication::processEvents();
        // Not applied to the new customer, who adds a row; there the figures must be right, but
        // the list may be made again.
        if (step.inPlace) {
            EXPECT_EQ(storage(), before) << "the rows were made again";
            EXPECT_EQ(resets.size(), 0);
            EXPECT_EQ(redrawn.size(), 1);
        }
        // A page built now works out everything from the repositories, so it serves as the
        // expected result for the page that was mended along the way.
        CustomersPage fresh;
        EXPECT_EQ(subtitleOf(page), subtitleOf(&fresh));
        EXPECT_EQ(filterOf(page)->button(0)->text(), filterOf(&fresh)->button(0)->text());
        EXPECT_EQ(filterOf(page)->button(1)->text(), filterOf(&fresh)->button(1)->text());
        EXPECT_EQ(shownIds(table), shownIds(fresh.table()));
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 0; c < 5; ++c) EXPECT_EQ(table->cellAt(r, c).text, fresh.table()->cellAt(r, c).text) << r << c;
    }
    // Ama, Akosua, Yaw, Nana and the walk-in owe at the end; Kofi stays at zero.
    EXPECT_EQ(filterOf(page)->button(1)->text(), QStringLiteral("Owes money (5)"));
}

// The server gives a customer made here its own identifier and its own name while the
// customer is selected: the row and the pane show the server's name, and the selection
// follows the customer to the new identifier.
TEST_F(CustomersPageTest, ASelectedCustomerFollowsItsNewIdentifier) {
    Order first = order(QStringLiteral("TR-ESI1"), 30, QStringLiteral("CUS-LOCAL1"));
    first.customer.edit().name = QStringLiteral("Esi Local");
    // Recording the order also brings its customer into the list, and that is where the row
    // clicked below comes from.
    AppData::recordNewOrder(first);
    flush();
    auto *page = openPage<CustomersPage>();
    auto *table = page->table();
    clickRow(table, QStringLiteral("CUS-LOCAL1"));
    ASSERT_TRUE(waitUntil([&] { return paneOf(page) != nullptr; }));
    // The server's identifier and name arrive together, so the row's key and its text both change
    // while the row is selected.
    reKeyCustomer(QStringLiteral("TR-ESI1"), QStringLiteral("CUS-LOCAL1"), QStringLiteral("77"), QStringLiteral("Esi Server"));
    QApplication::processEvents();
    // The second round lets work that was queued during the first one run as well.
    QApplication::processEvents();

    EXPECT_FALSE(shownIds(table).contains(QStringLiteral("CUS-LOCAL1")));
    const int row = int(shownIds(table).indexOf(QStringLiteral("77")));
    // Stops the test if the new identifier is not shown, because the row number is used right
    // after this.
    ASSERT_GE(row, 0);
    EXPECT_EQ(table->cellAt(row, 0).text, QStringLiteral("Esi Server"));
    EXPECT_EQ(page->selectedKey(), QStringLiteral("77"));
    ASSERT_TRUE(paneOf(page));
    EXPECT_TRUE(labelsOf(paneOf(page)).contains(QStringLiteral("Esi Server")));
    // An enabled Edit shows that the new key leads to a stored customer, not just that the text
    // was carried over.
    EXPECT_TRUE(command(page, QStringLiteral("Edit"))->isEnabled());
}

// The edit dialog was opened before the server gave the customer its identifier: saved
// afterwards, its change lands on the customer under the new identifier, their own phone
// is no other customer's, and the toast says so only because it was stored.
TEST_F(CustomersPageTest, AnEditDialogOpenedBeforeANewIdentifierSavesOntoTheCustomer) {
    Order first = order(QStringLiteral("TR-KW1"), 30, QStringLiteral("CUS-LOCAL2"));
    first.customer.edit().name = QStringLiteral("Kwesi Local");
    AppData::recordNewOrder(first);
    flush();
    auto *page = openPage<CustomersPage>();
    clickRow(page->table(), QStringLiteral("CUS-LOCAL2"));
    click(command(page, QStringLiteral("Edit")));
    QPointer<ContentDialog> dialog = waitForDialog();
    ASSERT_TRUE(dialog);
    // The dialog is open at this moment and still holds the customer under the old identifier, so
    // saving has to find its way to 78.
    reKeyCustomer(QStringLiteral("TR-KW1"), QStringLiteral("CUS-LOCAL2"), QStringLiteral("78"));
    QApplication::processEvents();

    fill(dialog, QStringLiteral("customerName"), QStringLiteral("Kwesi Mensah"));
    ASSERT_TRUE(answerDialog(QStringLiteral("Save")));
    ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); })) << "the dialog refused the customer's own phone";
    auto *toast = static_cast<InfoBar *>(waitForToast(window_.get()));
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->message(), QStringLiteral("Kwesi Mensah updated."));
    // The save must not bring the old identifier back as a second customer.
    EXPECT_FALSE(AppData::customers().byId(QStringLiteral("CUS-LOCAL2")));
    EXPECT_EQ(AppData::customers().byId(QStringLiteral("78"))->name, QStringLiteral("Kwesi Mensah"));
    // The order recorded at the start stays counted, so the save did not reset the customer's
    // figures.
    EXPECT_EQ(AppData::customers().byId(QStringLiteral("78"))->totalOrders, 1);
    flush();
    // Reads the database itself after flush, so the check does not rest on the copy in memory
    // alone. The queued operation must name the new identifier too.
    EXPECT_EQ(runTask(AppData::db().customerByPublicId(QStringLiteral("78")))->name, QStringLiteral("Kwesi Mensah"));
    EXPECT_EQ(lastOp().publicId, QStringLiteral("78"));
    grab(QStringLiteral("customers-edit-after-new-identifier"));
}

// Beside the pane a narrow window still shows the whole search box: it takes a line of
// its own under the filters rather than slide under the pane.
TEST_F(CustomersPageTest, TheSearchBoxStaysWholeBesideThePane) {
    for (int width : {1280, 900}) {
        SCOPED_TRACE(width);
        window_->resize(width, 800);
        auto *page = openPage<CustomersPage>();
        clickRow(page->table(), QStringLiteral("CUS-B"));
        ASSERT_TRUE(paneOf(page));
        QApplication::processEvents();
        auto *search = findByName<QLineEdit>(page, QStringLiteral("customerSearch"));
        // The rectangles are all mapped into the page's coordinates. The widgets may have
        // different parents, and their own positions could not be compared.
        const QRect box(search->mapTo(page, QPoint(0, 0)), search->size());
        const QRect pane(paneOf(page)->mapTo(page, QPoint(0, 0)), paneOf(page)->size());
        const QRect table(page->table()->mapTo(page, QPoint(0, 0)), page->table()->size());
        // Contents that need too much room would widen the page beyond the window, and the
        // comparisons below could then pass with the pane out of sight.
        EXPECT_EQ(page->width(), width) << "the page fits the window";
        EXPECT_LE(pane.right(), page->width());
        EXPECT_EQ(box.width(), 280);
        EXPECT_LE(box.right(), table.right()) << "the box ends where the table ends";
        EXPECT_LT(box.right(), pane.left());
        EXPECT_LE(box.bottom(), table.top());
        const QRect filters(filterOf(page)->mapTo(page, QPoint(0, 0)), filterOf(page)->size());
        // Holds for both layouts: the box beside the filters or on a line under them.
        EXPECT_FALSE(filters.intersects(box));
        grab(QStringLiteral("customers-search-beside-pane-%1").arg(width));
        // Each width gets its own page, so the old one must be gone before the next is opened.
        delete page;
    }
}

TEST_F(CustomersPageTest, PaneShowsTheCustomerWithTheirOrdersAndOpensAnOrder) {
    auto *page = openPage<CustomersPage>();
    auto *table = page->table();
    EXPECT_EQ(paneOf(page), nullptr);
    clickRow(table, QStringLiteral("CUS-B"));
    ASSERT_TRUE(paneOf(page));
    EXPECT_EQ(paneOf(page)->width(), 400);
    const QStringList texts = labelsOf(paneOf(page));
    // Missing details still get their line: the address shows a dash, and the debt of nothing is
    // written out as an amount, where the table's Balance cell shows a dash.
    for (const QString &t : {QStringLiteral("kofi Boateng"), QStringLiteral("0201234567"), QStringLiteral("DETAILS"),
                             QStringLiteral("Address"), QStringLiteral("\u2014"), QStringLiteral("Owes"), formatAmount(0)})
        EXPECT_TRUE(texts.contains(t)) << t.toStdString() << " in " << texts.join(" | ").toStdString();
    QList<OrderLinkRow *> rows = paneOf(page)->findChildren<OrderLinkRow *>();
    // Stops the test on a wrong number of rows, because both are used by index below.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->orderId(), QStringLiteral("TR-K2")); // the order list's order
    EXPECT_EQ(rows[0]->facts(), QStringLiteral("Washing \u00b7 ") + formatAmount(25));
    EXPECT_EQ(rows[1]->facts(), QStringLiteral("Ready \u00b7 ") + formatAmount(40) + QStringLiteral(" \u00b7 owes ") + formatAmount(30));
    // With orders here the owner may edit but not delete.
    EXPECT_EQ(paneButtons(page), QStringList({"Edit"}));
    grab(QStringLiteral("customers-page-pane"));
    // Everything fits: no scroll bar.
    EXPECT_FALSE(paneOf(page)->findChild<QScrollArea *>(QStringLiteral("paneScroll"))->verticalScrollBar()->isVisible());

    click(rows[1]);
    // Clicking an order passes its identifier to the shell and switches the section, so the orders
    // page knows which order to show.
    EXPECT_EQ(shell_.focusOrder(), QStringLiteral("TR-K1"));
    EXPECT_EQ(shell_.section(), DesktopSection::orders);

    // A customer without phone or orders.
    clickRow(table, QStringLiteral("CUS-D"));
    ASSERT_TRUE(paneOf(page));
    EXPECT_EQ(findByName<QLabel>(paneOf(page), QStringLiteral("paneSubtitle"))->text(), QStringLiteral("No phone number"));
    EXPECT_TRUE(findByName<QLabel>(paneOf(page), QStringLiteral("paneNoOrders")));
    // Yaw has no orders here, so Delete joins Edit. Kofi's pane left it out.
    EXPECT_EQ(paneButtons(page), QStringList({"Edit", "Delete"}));

    // Escape and the close button clear the selection.
    pressKey(table->view(), Qt::Key_Escape);
    EXPECT_EQ(page->selectedKey(), std::nullopt);
    EXPECT_EQ(paneOf(page), nullptr);
    // Opens a pane again for the second way of closing it. Escape was sent to the table, while
    // this one goes through the pane's own button.
    clickRow(table, QStringLiteral("CUS-A"));
    click(findByName<QWidget>(paneOf(page), QStringLiteral("paneClose")));
    EXPECT_EQ(paneOf(page), nullptr);
    EXPECT_FALSE(command(page, QStringLiteral("Edit"))->isEnabled());

    // The pane follows the data, and a selected customer that leaves keeps its key.
    clickRow(table, QStringLiteral("CUS-A"));
    Customer ama = *AppData::customers().byId(QStringLiteral("CUS-A"));
    ama.address = QStringLiteral("Osu");
    // Updated in the repository, not through the page, so the pane has to take up the new address
    // by itself.
    AppData::customers().update(ama, false);
    QApplication::processEvents();
    EXPECT_TRUE(labelsOf(paneOf(page)).contains(QStringLiteral("Osu")));
    AppData::customers().deleteCustomer(QStringLiteral("CUS-A"));
    QApplication::processEvents();
    EXPECT_EQ(paneOf(page), nullptr);
    // The key outlives a delete made elsewhere, though there is no pane for it. A delete through
    // the page clears it, as the delete test shows.
    EXPECT_EQ(page->selectedKey(), QStringLiteral("CUS-A"));
}

TEST_F(CustomersPageTest, WhoSeesWhatPerRole) {
    struct Role {
        std::optional<QString> role;
        QStringList commands;
        QStringList menu;
        QStringList pane;
    };
    // No role stands for the owner, who sees everything. A manager loses New customer and Delete,
    // sales keeps New order, and auditing has no commands. Opening details and copying the phone
    // number stay for each of them. The "-" entry is the menu's separator.
    const Role roles[] = {
        {std::nullopt, {"New customer", "New order", "Edit"},
         {"Open details", "Copy phone number", "Edit\u2026", "-", "Delete\u2026"}, {"Edit", "Delete"}},
        {QStringLiteral("manager"), {"New order", "Edit"}, {"Open details", "Copy phone number", "Edit\u2026"}, {"Edit"}},
        {QStringLiteral("sales"), {"New order"}, {"Open details", "Copy phone number"}, {}},
        {QStringLiteral("auditing"), {}, {"Open details", "Copy phone number"}, {}},
    };
    for (const Role &r : roles) {
        const std::string who = r.role.value_or(QStringLiteral("owner")).toStdString();
        // The session is set before the page is opened, so the page is built for that role.
        sessionAs(r.role);
        auto *page = openPage<CustomersPage>();
        EXPECT_EQ(commands(page), r.commands) << who;
        EXPECT_EQ(rowMenu(page->table(), QStringLiteral("CUS-A")), r.menu) << who;
        page->table()->openMenu()->close();
        // CUS-A has no orders on this computer.
        EXPECT_EQ(page->selectedKey(), QStringLiteral("CUS-A")) << who;
        EXPECT_EQ(paneButtons(page), r.pane) << who;
        // A walk-in has no record to change: nobody gets Edit or Delete for it.
        EXPECT_EQ(rowMenu(page->table(), QStringLiteral("0277000000")), QStringList({"Open details", "Copy phone number"})) << who;
        page->table()->openMenu()->close();
        EXPECT_EQ(paneButtons(page), QStringList()) << who;
        // For roles without Edit the command is missing and the pointer is null. Where it exists,
        // it has to be disabled for a walk-in.
        if (QToolButton *edit = command(page, QStringLiteral("Edit"))) {
            EXPECT_FALSE(edit->isEnabled()) << who;
        }
        delete page;
    }
}

TEST_F(CustomersPageTest, CopyPhoneNumberAndNewOrder) {
    sessionAs(QStringLiteral("sales"));
    auto *page = openPage<CustomersPage>();
    // Puts a known text on the clipboard first, so a number left there by something else cannot
    // make the check pass.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // The entries are not needed here; the call is made because chooseMenu works on a menu that is
    // already open.
    rowMenu(page->table(), QStringLiteral("CUS-C"));
    ASSERT_TRUE(chooseMenu(page->table(), QStringLiteral("Copy phone number")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("0244999888"));
    // No phone, no copy entry.
    EXPECT_EQ(rowMenu(page->table(), QStringLiteral("CUS-D")), QStringList({"Open details"}));
    page->table()->openMenu()->close();

    EXPECT_EQ(command(page, QStringLiteral("New order"))->toolTip(), QStringLiteral("Ctrl+N"));
    click(command(page, QStringLiteral("New order")));
    // The page leaves the request with the shell and switches to the orders section; it does not
    // open a form of its own.
    EXPECT_TRUE(shell_.newOrderPending());
    EXPECT_EQ(shell_.section(), DesktopSection::orders);
}

TEST_F(CustomersPageTest, DeleteIsRefusedWithOrdersAndConfirmedWithout) {
    auto *page = openPage<CustomersPage>();
    auto *table = page->table();
    rowMenu(table, QStringLiteral("CUS-B"));
    // The menu offers Delete even for a customer with orders, and the refusal comes after the
    // choice. The pane leaves the button out from the start.
    ASSERT_TRUE(chooseMenu(table, QStringLiteral("Delete\u2026")));
    auto *toast = static_cast<InfoBar *>(waitForToast(window_.get()));
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->title(), QStringLiteral("Can't delete"));
    EXPECT_EQ(toast->message(), QStringLiteral("kofi Boateng has orders, so they stay in your records."));
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_TRUE(AppData::customers().byId(QStringLiteral("CUS-B")));
    // Closed so that this message does not remain while the second half of the test runs.
    toast->close();

    clickRow(table, QStringLiteral("CUS-D"));
    click(findByName<QPushButton>(paneOf(page), QStringLiteral("paneDelete")));
    QPointer<ContentDialog> dialog = waitForDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Delete Yaw Appiah?"));
    EXPECT_TRUE(labelsOf(dialog).contains(QStringLiteral("This customer has no orders. You cannot undo this.")));
    grab(QStringLiteral("customers-delete-confirm"));
    ASSERT_TRUE(answerDialog(QStringLiteral("Cancel")));
    ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); }));
    // Cancel must leave the customer stored and selected, since the next click uses the same pane.
    EXPECT_TRUE(AppData::customers().byId(QStringLiteral("CUS-D")));

    click(findByName<QPushButton>(paneOf(page), QStringLiteral("paneDelete")));
    ASSERT_TRUE(waitForDialog());
    ASSERT_TRUE(answerDialog(QStringLiteral("Delete customer")));
    // Deleting goes on after the dialog is answered, so the test waits until the customer has left
    // the repository.
    ASSERT_TRUE(waitUntil([] { return !AppData::customers().byId(QStringLiteral("CUS-D")); }));
    EXPECT_EQ(page->selectedKey(), std::nullopt);
    EXPECT_FALSE(shownIds(table).contains(QStringLiteral("CUS-D")));
    flush();
    EXPECT_EQ(lastOp().verb, QStringLiteral("delete"));
    EXPECT_EQ(lastOp().publicId, QStringLiteral("CUS-D"));
}

TEST_F(CustomersPageTest, EditUpdatesAndQueuesInTheOwnersAndAManagersSession) {
    for (const bool owner : {true, false}) {
        sessionAs(owner ? std::nullopt : std::optional<QString>(QStringLiteral("manager")));
        // Counted after the session is set and before the edit, so the difference is what this
        // round's edit has queued.
        const qsizetype before = ops().size();
        auto *page = openPage<CustomersPage>();
        clickRow(page->table(), QStringLiteral("CUS-C"));
        click(command(page, QStringLiteral("Edit")));
        QPointer<ContentDialog> dialog = waitForDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit customer"));
        // Each session saves a different name, so the second round is a real change and cannot
        // pass on the first round's result.
        const QString name = owner ? QStringLiteral("Akosua F.") : QStringLiteral("Akosua M.");
        fill(dialog, QStringLiteral("customerName"), name);
        ASSERT_TRUE(answerDialog(QStringLiteral("Save")));
        auto *toast = static_cast<InfoBar *>(waitForToast(window_.get()));
        ASSERT_TRUE(toast);
        EXPECT_EQ(toast->message(), name + QStringLiteral(" updated."));
        // Otherwise the next round's waitForToast could find this one and read the wrong name.
        toast->close();
        EXPECT_EQ(AppData::customers().byId(QStringLiteral("CUS-C"))->name, name);
        // The balance has to survive an edit of the name, even though it is negative.
        EXPECT_EQ(AppData::customers().byId(QStringLiteral("CUS-C"))->outstandingBalance, -10);
        flush();
        // A manager's edit goes to the server as the owner's does.
        ASSERT_EQ(ops().size(), before + 1) << owner;
        EXPECT_EQ(ops().back().domain, QStringLiteral("customers"));
        EXPECT_EQ(ops().back().verb, QStringLiteral("update"));
        delete page;
    }
}

TEST_F(CustomersPageTest, ADeleteTheServerRefusesBringsTheCustomerBack) {
    shop().customers.push_back({{"id", "CUS-S"}, {"name", "Serwaa Asare"}, {"phone", "0244111222"}});
    // The order exists on the server only. The page finds no orders here and lets the delete
    // through, so the refusal has to come from the server.
    shop().orders.push_back({{"id", "TR-S1"}, {"customer", {{"id", "CUS-S"}, {"name", "Serwaa Asare"}}}});
    AppData::customers().add(person(QStringLiteral("CUS-S"), QStringLiteral("Serwaa Asare"), QStringLiteral("0244111222")), false);
    flush();
    auto *page = openPage<CustomersPage>();
    rowMenu(page->table(), QStringLiteral("CUS-S"));
    ASSERT_TRUE(chooseMenu(page->table(), QStringLiteral("Delete\u2026")));
    ASSERT_TRUE(waitForDialog());
    ASSERT_TRUE(answerDialog(QStringLiteral("Delete customer")));
    // The customer leaves at once, before the server has been asked. The wait further down is for
    // the return.
    ASSERT_TRUE(waitUntil([] { return !AppData::customers().byId(QStringLiteral("CUS-S")); }));
    // The order matters: flush gets the queued delete written, and drain then sends it and meets
    // the refusal.
    flush();
    drain();
    ASSERT_TRUE(waitUntil([&] { return shownIds(page->table()).contains(QStringLiteral("CUS-S")); }));
    EXPECT_EQ(AppData::customers().byId(QStringLiteral("CUS-S"))->name, QStringLiteral("Serwaa Asare"));
    // Checked before it is dereferenced in the next line. The server's reason is kept word for
    // word.
    ASSERT_TRUE(OpLogSync::lastError());
    EXPECT_EQ(*OpLogSync::lastError(), QStringLiteral("Customer has order history and cannot be deleted."));
}

// Emptying the Address field removes the address here and, once sent, on the server.
TEST_F(CustomersPageTest, AnEmptiedAddressIsClearedHereAndOnTheServer) {
    // The address is on the server as well as here, so a save that only cleared the local copy
    // would be found out at the end.
    shop().customers.push_back({{"id", "CUS-S"}, {"name", "Serwaa Asare"}, {"phone", "0244111222"}, {"address", "Osu"}});
    Customer serwaa = person(QStringLiteral("CUS-S"), QStringLiteral("Serwaa Asare"), QStringLiteral("0244111222"));
    serwaa.address = QStringLiteral("Osu");
    AppData::customers().add(serwaa, false);
    flush();
    auto *page = openPage<CustomersPage>();
    clickRow(page->table(), QStringLiteral("CUS-S"));
    ASSERT_TRUE(labelsOf(paneOf(page)).contains(QStringLiteral("Osu")));
    click(findByName<QPushButton>(paneOf(page), QStringLiteral("paneEdit")));
    QPointer<ContentDialog> dialog = waitForDialog();
    ASSERT_TRUE(dialog);
    // Spaces count as empty, so this clears the address just as an empty field does.
    fill(dialog, QStringLiteral("customerAddress"), QStringLiteral("   "));
    ASSERT_TRUE(answerDialog(QStringLiteral("Save")));
    ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); }));
    EXPECT_EQ(AppData::customers().byId(QStringLiteral("CUS-S"))->address, std::nullopt);
    QApplication::processEvents();
    EXPECT_FALSE(labelsOf(paneOf(page)).contains(QStringLiteral("Osu")));
    flush();
    drain();
    const Json sent = serverRecord(shop().customers, QStringLiteral("CUS-S"));
    ASSERT_TRUE(sent.is_object());
    // A key that is gone and a key set to null both mean no address, so either is accepted. The
    // record is printed on failure.
    EXPECT_TRUE(!sent.contains("address") || sent["address"].is_null()) << sent.dump();
}

TEST_F(CustomersPageTest, FlowsStopWhenThePageIsGone) {
    QPointer<CustomersPage> page = openPage<CustomersPage>();
    const qsizetype before = AppData::customers().customers().size();
    click(command(page, QStringLiteral("New customer")));
    QPointer<ContentDialog> dialog = waitForDialog();
    ASSERT_TRUE(dialog);
    fill(dialog, QStringLiteral("customerName"), QStringLiteral("Late Caller"));
    // The page goes while its dialog is open; the dialog lives on and can still be answered.
    delete page.data();
    ASSERT_TRUE(answerDialog(QStringLiteral("Add customer")));
    ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); }));
    // Gives anything that was waiting for the dialog's answer the chance to run, so a late save
    // would show in the count.
    QApplication::processEvents();
    EXPECT_EQ(AppData::customers().customers().size(), before);
}

TEST_F(CustomersPageTest, EmptyShopSaysSo) {
    // Walks a copy, since each delete changes the list. Kofi goes too in spite of his orders: the
    // refusal seen in the delete test is made by the page, not by this repository call.
    for (const Customer &c : QList<Customer>(AppData::customers().customers())) AppData::customers().deleteCustomer(c.id);
    auto *page = openPage<CustomersPage>();
    // Zero takes the plural, and the sum is still written out as an amount.
    EXPECT_EQ(subtitleOf(page), QStringLiteral("0 customers \u00b7 ") + formatAmount(0) + QStringLiteral(" owed"));
    const QStringList texts = labelsOf(page->table());
    EXPECT_TRUE(texts.contains(QStringLiteral("No customers yet")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Customers are added when you take an order, or with New customer.")));
}

} // namespace
} // namespace corvela::test
