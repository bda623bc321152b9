#include "desktop_fixture.h"
#include "ui_test.h"

#include "desktop/controls/desktop_table.h"
#include "desktop/controls/empty_state.h"
#include "desktop/controls/icons.h"
#include "desktop/controls/menu_flyout.h"
#include "desktop/controls/table_delegate.h"
#include "desktop/controls/table_header.h"
#include "desktop/controls/table_skeleton.h"
#include "desktop/desktop_colors.h"
#include "ui/skeleton_box.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <random>

namespace corvela::test {
namespace {

using namespace desk;

struct Row {
    QString id;
    QString name;
    std::optional<double> amount;
};

// A page in miniature: it owns rows and selection, and records what the table reported.
class TableFixture : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        auto *layout = new QVBoxLayout(window_.get());
        table_ = new DesktopTable<Row>;
        layout->addWidget(table_);
        std::vector<TableColumn<Row>> columns;
        columns.push_back({"Id", [](const Row &r) { return TableCell::plain(r.id, 700); }, 1, 90,
                           [](const Row &r) { return TableSortKey(r.id); }});
        columns.push_back({"Name", [](const Row &r) { return TableCell::avatar(r.name); }, 2, std::nullopt,
                           [](const Row &r) { return TableSortKey(r.name); }});
        columns.push_back({"Note", [](const Row &) { return TableCell::pill("Ready", kSuccess); }, 1});
        columns.push_back({"Amount",
                           [](const Row &r) { return TableCell::plain(r.amount ? QString::number(*r.amount, 'f', 2) : "—"); },
                           1, 120,
                           [](const Row &r) { return r.amount ? TableSortKey(*r.amount) : TableSortKey(); }, true});
        table_->setColumns(std::move(columns));
        table_->setRowId([](const Row &r) { return r.id; });
        table_->setOnSelect([this](const Row &r) {
            selected_.push_back(r.id);
            table_->setSelectedId(r.id);
        });
        table_->setOnOpen([this](const Row &r) { opened_.push_back(r.id); });
    }

    void setRows(int count) {
        QList<Row> rows;
        for (int i = 0; i < count; ++i)
            rows.push_back({QStringLiteral("R%1").arg(i, 3, 10, QChar('0')), QStringLiteral("Name %1").arg(i),
                            i % 3 == 1 ? std::nullopt : std::optional<double>(100 - i)});
        table_->setRows(rows);
    }

    QStringList shownIds() const {
        QStringList ids;
        for (int r = 0; r < table_->rowCount(); ++r) ids << table_->rowIdAt(r);
        return ids;
    }

    // Whether the table used the key (false: it passed on to the page and shell).
    bool key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(table_->view(), &e);
        return e.isAccepted();
    }

    QPoint rowPoint(int displayRow) const {
        return table_->view()->visualRect(table_->view()->model()->index(displayRow, 1)).center();
    }

    DesktopTable<Row> *table_ = nullptr;
    QStringList selected_, opened_;
};

TEST_F(TableFixture, SortsOnHeaderClicksWithNullsLastThenFirst) {
    QList<Row> rows = {{"c", "Cy", 3.0}, {"a", "Al", std::nullopt}, {"b", "Bo", 1.0}, {"d", "Di", 2.0}};
    table_->setRows(rows);
    show();
    // No initial sort: the page's order.
    EXPECT_EQ(shownIds(), QStringList({"c", "a", "b", "d"}));
    EXPECT_EQ(table_->sortButton(2), nullptr); // no sort key, no button
    EXPECT_EQ(table_->sortButton(3)->accessibleName(), "Sort by Amount");

    click(table_->sortButton(3));
    EXPECT_EQ(shownIds(), QStringList({"b", "d", "c", "a"}));
    click(table_->sortButton(3));
    EXPECT_EQ(shownIds(), QStringList({"a", "c", "d", "b"}));
    EXPECT_FALSE(table_->sortAscending());
    // Another column starts ascending; the sort survives new rows from the page.
    click(table_->sortButton(1));
    EXPECT_TRUE(table_->sortAscending());
    rows.push_back({"e", "Ab", 9.0});
    table_->setRows(rows);
    EXPECT_EQ(shownIds(), QStringList({"e", "a", "b", "c", "d"}));
    // Sorting leaves the selection alone.
    table_->setSelectedId(QString("b"));
    click(table_->sortButton(1));
    EXPECT_EQ(table_->rowIdAt(table_->selectedRow()), "b");
    EXPECT_TRUE(selected_.isEmpty());
}

// Keys are taken once per row and kept across header clicks, and new rows, even as
// many as before, are sorted by their own keys; the selection mark follows its row.
TEST_F(TableFixture, NewRowsAreSortedByTheirOwnKeysAndTheMarkFollows) {
    table_->setRows({{"a", "Cy", 1.0}, {"b", "Al", 2.0}, {"c", "Bo", std::nullopt}});
    show();
    table_->setSelectedId(QString("a"));
    click(table_->sortButton(1));
    EXPECT_EQ(shownIds(), QStringList({"b", "c", "a"}));
    EXPECT_EQ(table_->selectedRow(), 2);
    click(table_->sortButton(3));
    EXPECT_EQ(shownIds(), QStringList({"a", "b", "c"}));
    EXPECT_EQ(table_->selectedRow(), 0);
    click(table_->sortButton(3));
    EXPECT_EQ(shownIds(), QStringList({"c", "b", "a"}));
    EXPECT_EQ(table_->selectedRow(), 2);
    click(table_->sortButton(1));
    EXPECT_EQ(shownIds(), QStringList({"b", "c", "a"}));
    // The same identifiers with other names and amounts.
    table_->setRows({{"a", "Ab", 5.0}, {"b", "Zu", std::nullopt}, {"c", "Mo", 3.0}});
    EXPECT_EQ(shownIds(), QStringList({"a", "c", "b"}));
    EXPECT_EQ(table_->selectedRow(), 0);
    click(table_->sortButton(3));
    EXPECT_EQ(shownIds(), QStringList({"c", "a", "b"}));
    EXPECT_EQ(table_->selectedRow(), 1);
    // Another selection after the sort, then a row that is gone.
    table_->setSelectedId(QString("b"));
    EXPECT_EQ(table_->selectedRow(), 2);
    table_->setRows({{"a", "Ab", 5.0}, {"c", "Mo", 3.0}});
    EXPECT_EQ(table_->selectedRow(), -1);
    EXPECT_TRUE(selected_.isEmpty()) << "sorting and new rows select nothing";
}

// The view's own copy of the rows, kept only from what the model tells it: an edit that
// tells a row too few leaves the copy behind.
struct ToldRows {
    explicit ToldRows(QAbstractItemModel *model) : model(model) {
        const auto told = [model](int r) {
            return model->index(r, 0).data(TableModel::kRowIdRole).toString() + '|' +
                   model->index(r, 1).data(Qt::DisplayRole).toString();
        };
        const auto all = [this, model, told] {
            rows.clear();
            for (int r = 0; r < model->rowCount(); ++r) rows << told(r);
        };
        all();
        QObject::connect(model, &QAbstractItemModel::modelReset, &context, all);
        QObject::connect(model, &QAbstractItemModel::layoutChanged, &context, all);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &context, [this](const QModelIndex &, int first, int last) {
            rows.remove(first, last - first + 1);
            removed += last - first + 1;
        });
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &context, [this, told](const QModelIndex &, int first, int last) {
            for (int r = first; r <= last; ++r) rows.insert(r, told(r));
            inserted += last - first + 1;
        });
        QObject::connect(model, &QAbstractItemModel::dataChanged, &context,
                         [this, told](const QModelIndex &from, const QModelIndex &to) {
                             for (int r = from.row(); r <= to.row(); ++r) rows[r] = told(r);
                         });
    }
    QStringList now() const {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, 0).data(TableModel::kRowIdRole).toString() + '|' +
                       model->index(r, 1).data(Qt::DisplayRole).toString();
        return out;
    }
    QAbstractItemModel *model;
    QObject context; // the connections end with the copy
    QStringList rows;
    int removed = 0, inserted = 0;
};

// Rows that go, come and change, mended where they lie, in random edits both small and
// large (which take other ways through the list), in the page's order and sorted.
TEST_F(TableFixture, RowsMendedInPlaceTellTheViewEveryRowThatWentCameOrChanged) {
    const std::uint32_t seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    const auto draw = [&random](int below) { return int(std::uniform_int_distribution<int>(0, below - 1)(random)); };
    int made = 0;
    const auto fresh = [&made] {
        ++made;
        return Row{QStringLiteral("R%1").arg(made, 4, 10, QChar('0')), QStringLiteral("Name %1").arg(made * 7919 % 1000),
                   double(made)};
    };
    QList<Row> rows;
    for (int i = 0; i < 40; ++i) rows << fresh();
    table_->setRows(rows);
    show();
    ToldRows told(table_->view()->model());
    for (int round = 0; round < 80; ++round) {
        SCOPED_TRACE(round);
        if (round == 40) click(table_->sortButton(1));
        // Few or many of each, so that both ways of mending the list are taken.
        const int sizes[] = {0, 1, 2, 12};
        std::vector<int> gone;
        for (int i = 0; i < rows.size(); ++i)
            if (draw(rows.size()) < sizes[draw(4)]) gone.push_back(i);
        QList<Row> kept;
        for (int i = 0; i < rows.size(); ++i)
            if (!std::binary_search(gone.cbegin(), gone.cend(), i)) kept << rows[i];
        const int coming = sizes[draw(4)];
        std::vector<std::pair<int, Row>> came;
        QList<Row> after = kept;
        for (int k = 0; k < coming; ++k) after.insert(draw(int(after.size()) + 1), Row{});
        std::vector<std::pair<int, Row>> changed;
        for (int i = 0; i < after.size(); ++i) {
            if (after[i].id.isEmpty()) {
                after[i] = fresh();
                came.emplace_back(i, after[i]);
            } else if (draw(10) == 0) {
                after[i].name += " (changed)";
                changed.emplace_back(i, after[i]);
            }
        }
        const int removedBefore = told.removed, insertedBefore = told.inserted;
        table_->editRowsInPlace(gone, came, changed);
        rows = after;
        ASSERT_EQ(table_->rows().size(), rows.size());
        for (int i = 0; i < rows.size(); ++i) ASSERT_EQ(table_->rows()[i].name, rows[i].name) << i;
        ASSERT_EQ(told.rows, told.now());
        if (round < 40) {
            // In the page's order only the rows that went and came move.
            EXPECT_EQ(told.removed - removedBefore, int(gone.size()));
            EXPECT_EQ(told.inserted - insertedBefore, int(came.size()));
            EXPECT_EQ(table_->rowIdAt(0), rows.value(0).id);
        }
    }
}

TEST_F(TableFixture, InitialSortDescending) {
    table_->setInitialSort(3, false);
    table_->setRows({{"x", "X", 1.0}, {"y", "Y", std::nullopt}, {"z", "Z", 5.0}});
    EXPECT_EQ(shownIds(), QStringList({"y", "z", "x"}));
    // A position without a sort key keeps the page's order.
    table_->setInitialSort(2, true);
    EXPECT_EQ(shownIds(), QStringList({"x", "y", "z"}));
}

TEST_F(TableFixture, ArrowsClampAndEnterOpens) {
    setRows(3);
    show();
    // Nothing selected: Enter passes on; either arrow selects the first row.
    EXPECT_FALSE(key(Qt::Key_Return));
    EXPECT_TRUE(opened_.isEmpty());
    EXPECT_TRUE(key(Qt::Key_Up));
    EXPECT_EQ(selected_, QStringList({"R000"}));
    table_->setSelectedId(std::nullopt);
    EXPECT_TRUE(key(Qt::Key_Down));
    EXPECT_TRUE(key(Qt::Key_Down));
    EXPECT_TRUE(key(Qt::Key_Down));
    // On the last row, down selects it again.
    EXPECT_TRUE(key(Qt::Key_Down));
    EXPECT_EQ(selected_, QStringList({"R000", "R000", "R001", "R002", "R002"}));
    EXPECT_TRUE(key(Qt::Key_Enter));
    EXPECT_EQ(opened_, QStringList({"R002"}));
    // Other keys and modified arrows are the page's and the shell's.
    for (auto k : {Qt::Key_Home, Qt::Key_End, Qt::Key_PageDown, Qt::Key_Escape, Qt::Key_Delete, Qt::Key_F5})
        EXPECT_FALSE(key(k)) << k;
    EXPECT_FALSE(key(Qt::Key_N, Qt::ControlModifier));
    EXPECT_FALSE(key(Qt::Key_Down, Qt::ControlModifier));
    // A selection that no shown row has marks nothing; arrows start from the first row.
    table_->setSelectedId(QString("gone"));
    EXPECT_EQ(table_->selectedRow(), -1);
    EXPECT_TRUE(key(Qt::Key_Down));
    EXPECT_EQ(selected_.back(), "R000");
}

TEST_F(TableFixture, EnterWithoutOpenIsStillConsumed) {
    table_->setOnOpen({});
    setRows(2);
    table_->setSelectedId(QString("R001"));
    EXPECT_TRUE(key(Qt::Key_Return));
    // No rows: every key passes on.
    table_->setRows({});
    EXPECT_FALSE(key(Qt::Key_Down));
}

TEST_F(TableFixture, KeyboardSelectionScrollsIntoView) {
    window_->resize(700, 300);
    setRows(200);
    show();
    auto *bar = table_->view()->verticalScrollBar();
    const int visible = table_->view()->viewport()->height();
    for (int i = 0; i < 40; ++i) key(Qt::Key_Down);
    EXPECT_EQ(bar->value(), 40 * 44 - visible); // row 39's lower edge at the bottom
    table_->setSelectedId(QString("R010"));
    key(Qt::Key_Up);
    EXPECT_EQ(bar->value(), 9 * 44); // row 9 at the top
}

TEST_F(TableFixture, ClickSelectsAfterTheDoubleClickIntervalAndDoubleClickOnlyOpens) {
    setRows(5);
    show();
    table_->setClickDelay(0);
    QTest::mouseClick(table_->view()->viewport(), Qt::LeftButton, {}, rowPoint(2));
    EXPECT_TRUE(waitUntil([&] { return table_->view()->hasFocus(); }));
    EXPECT_TRUE(waitUntil([&] { return !selected_.isEmpty(); }));
    EXPECT_EQ(selected_, QStringList({"R002"}));

    table_->setClickDelay(60'000);
    QTest::mouseDClick(table_->view()->viewport(), Qt::LeftButton, {}, rowPoint(3));
    QTest::qWait(20);
    EXPECT_EQ(opened_, QStringList({"R003"}));
    EXPECT_EQ(selected_, QStringList({"R002"}));
}

TEST_F(TableFixture, RightClickSelectsThenOpensTheMenu) {
    setRows(4);
    show();
    QStringList chosen;
    bool emptyMenu = true;
    table_->setMenu([&](const Row &r) {
        std::vector<TableMenuEntry> entries;
        if (emptyMenu) return entries;
        entries.push_back(TableMenuEntry::item("Open details", [&chosen, r] { chosen << r.id; }));
        entries.push_back(TableMenuEntry::separatorLine());
        entries.push_back(TableMenuEntry::submenu("Set status", {TableMenuEntry::item("Ready", [] {})}));
        return entries;
    });
    QTest::mouseClick(table_->view()->viewport(), Qt::RightButton, {}, rowPoint(1));
    EXPECT_EQ(selected_, QStringList({"R001"}));
    EXPECT_EQ(table_->openMenu(), nullptr);

    emptyMenu = false;
    QTest::mouseClick(table_->view()->viewport(), Qt::RightButton, {}, rowPoint(2));
    EXPECT_EQ(selected_, QStringList({"R001", "R002"}));
    MenuFlyout *menu = table_->openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_TRUE(menu->actions()[1]->isSeparator());
    EXPECT_NE(menu->actions()[2]->menu(), nullptr);
    menu->actions()[0]->trigger();
    EXPECT_EQ(chosen, QStringList({"R002"}));

    // The menu key opens the selected row's menu; with no selection it passes on.
    menu->close();
    EXPECT_TRUE(key(Qt::Key_Menu));
    ASSERT_NE(table_->openMenu(), nullptr);
    EXPECT_EQ(table_->openMenu()->actions().size(), 3);
    table_->openMenu()->close();
    table_->setSelectedId(std::nullopt);
    EXPECT_FALSE(key(Qt::Key_F10, Qt::ShiftModifier));

    // Without a menu builder a right click does nothing at all.
    table_->setMenu({});
    const auto before = selected_.size();
    QTest::mouseClick(table_->view()->viewport(), Qt::RightButton, {}, rowPoint(0));
    EXPECT_EQ(selected_.size(), before);
}

TEST_F(TableFixture, LoadingEmptyAndBlankBodies) {
    show();
    table_->setLoading(true);
    EXPECT_TRUE(waitUntil([&] { return table_->skeleton()->isVisible(); }));
    EXPECT_EQ(table_->skeleton()->objectName(), "table-skeleton");
    EXPECT_EQ(table_->skeleton()->findChildren<SkeletonBox *>().size(), 8 * 4);
    // Rows win over loading.
    setRows(2);
    EXPECT_TRUE(table_->view()->isVisible());
    EXPECT_FALSE(table_->skeleton()->isVisible());
    // No rows, not loading, no empty control: a blank body under the header.
    table_->setRows({});
    table_->setLoading(false);
    EXPECT_FALSE(table_->view()->isVisible());
    EXPECT_FALSE(table_->skeleton()->isVisible());
    EXPECT_TRUE(table_->header()->isVisible());
    auto *empty = new EmptyState(glyphs::kInbox, "Nothing here");
    table_->setEmpty(empty);
    EXPECT_TRUE(empty->isVisible());
    table_->setLoading(true);
    EXPECT_FALSE(empty->isVisible());
}

// Making a table, with or without a parent, and giving it an empty control shows no
// widget as a window of its own: such a window would take the activation from the
// application's window, and screens that refresh on a return to the application would
// ask their server again.
TEST_F(DesktopFixture, MakingATableOpensNoWindowOfItsOwn) {
    struct WindowShows : QObject {
        QStringList shown;
        bool eventFilter(QObject *o, QEvent *e) override {
            if (e->type() == QEvent::Show)
                if (auto *w = qobject_cast<QWidget *>(o); w && w->isWindow())
                    shown << QString::fromLatin1(w->metaObject()->className());
            return false;
        }
    } shows;
    auto *layout = new QVBoxLayout(window_.get());
    show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get(), kHangDeadlineMs));
    qApp->installEventFilter(&shows);
    auto *loose = new DesktopTable<Row>;
    loose->setEmpty(new EmptyState(glyphs::kInbox, "Nothing here"));
    auto *placed = new DesktopTable<Row>(window_.get());
    layout->addWidget(placed);
    placed->setEmpty(new EmptyState(glyphs::kInbox, "Nothing here"));
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&shows);
    EXPECT_EQ(shows.shown.join(QStringLiteral(", ")).toStdString(), "");
    EXPECT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
    delete loose;
}

// Only the shown page of the body is resized, so a table that shows no rows yet must still
// lay its header over the whole width (the empty state and the skeleton read the same columns).
TEST_F(TableFixture, TheHeaderSpansTheWidthWhileNoRowsAreShown) {
    table_->setEmpty(new EmptyState(glyphs::kInbox, "Nothing here"));
    window_->resize(420, 300);
    show();
    window_->resize(900, 300);
    const auto spread = [&] {
        const int right = table_->header()->width();
        return table_->sortButton(1)->width() > 100 && table_->sortButton(3)->geometry().right() > right - 40;
    };
    EXPECT_TRUE(waitUntil(spread));
    table_->setLoading(true);
    window_->resize(1000, 300);
    EXPECT_TRUE(waitUntil(spread));
}

// A flex share that would cut a column's text borrows from columns with room to spare,
// never more than they can give; the columns still fill the width exactly.
TEST_F(DesktopFixture, FlexColumnsGiveRoomToTextThatNeedsIt) {
    struct Member {
        QString branch, phone, day;
    };
    auto *table = new DesktopTable<Member>(window_.get());
    std::vector<TableColumn<Member>> columns;
    columns.push_back({"Branch", [](const Member &m) { return TableCell::plain(m.branch); }, 1});
    columns.push_back({"Phone", [](const Member &m) { return TableCell::plain(m.phone); }, 1});
    columns.push_back({"Day", [](const Member &m) { return TableCell::plain(m.day); }, 4});
    columns.push_back({"Id", [](const Member &) { return TableCell::plain("ST-1"); }, 1, 80});
    table->setColumns(std::move(columns));
    table->setRows({{"Main Branch, Osu Market Road", "+233 20 111 2233 44", "Tue"}, {"East Legon", "020", "Wednesday"}});
    auto need = [&](int c, const QString &longest) {
        return std::max(table->header()->labelWidth(c),
                        TableDelegate::cellWidth(TableCell::plain(longest), false, table->view()->viewport()));
    };
    const int branch = need(0, "Main Branch, Osu Market Road"), phone = need(1, "+233 20 111 2233 44"),
              day = need(2, "Wednesday"), id = need(3, "ST-1");
    struct Case {
        int width;
        bool everythingFits;
    };
    for (const Case c : {Case{branch + phone + day + 80 + 40, true}, Case{2400, true}, Case{branch + 80, false}}) {
        const std::vector<QRect> rects = table->columnRects(c.width);
        ASSERT_EQ(rects.size(), 4u);
        int sum = 0;
        for (const QRect &r : rects) {
            EXPECT_GE(r.width(), 0) << c.width;
            sum += r.width();
        }
        EXPECT_EQ(sum + 2 * (rects[0].left()), c.width) << c.width;
        if (c.everythingFits) {
            EXPECT_EQ(rects[3].width(), 80);
            EXPECT_GE(rects[0].width(), branch) << c.width;
            EXPECT_GE(rects[1].width(), phone) << c.width;
            EXPECT_GE(rects[2].width(), day) << c.width;
        } else {
            // Nothing fits: the short columns, the fixed one too, keep what they need and
            // the others share the rest.
            EXPECT_LT(rects[0].width(), branch);
            EXPECT_EQ(rects[2].width(), day);
            EXPECT_EQ(rects[3].width(), id);
        }
    }
    // With room for every share, the shares stay as the columns ask.
    const std::vector<QRect> wide = table->columnRects(2400);
    EXPECT_NEAR(wide[2].width(), 4 * wide[0].width(), 4);
}

TEST_F(DesktopFixture, AnEmptyColumnAndSpareFixedOnesMakeRoomAlsoForRowsThatCameByEdits) {
    struct Shift {
        QString day, name, reason;
    };
    auto *table = new DesktopTable<Shift>(window_.get());
    std::vector<TableColumn<Shift>> columns;
    columns.push_back({"Date", [](const Shift &s) { return TableCell::plain(s.day); }, 3});
    columns.push_back({"Staff", [](const Shift &s) { return TableCell::plain(s.name); }, 2});
    columns.push_back({"In", [](const Shift &) { return TableCell::plain("08:02"); }, 1, 90});
    columns.push_back({"Reason", [](const Shift &s) { return TableCell::plain(s.reason); }, 3});
    table->setColumns(std::move(columns));
    table->setRowId([](const Shift &s) { return s.day + s.name; });
    table->setRows({});
    // The rows arrive later, as an edit of the empty list.
    const QList<Shift> rows{{"Tuesday, 8 December 2026", "Esi Appiah-Boateng", ""},
                            {"Wednesday, 9 December 2026", "Kofi Mensah", ""}};
    RowEdit edit;
    edit.newCount = 2;
    edit.fresh = {0, 1};
    table->editRows(rows, edit);
    auto need = [&](int c, const QString &text) {
        return std::max(table->header()->labelWidth(c),
                        TableDelegate::cellWidth(TableCell::plain(text), false, table->view()->viewport()));
    };
    const int day = need(0, "Wednesday, 9 December 2026"), name = need(1, "Esi Appiah-Boateng"), in = need(2, "08:02"),
              reason = need(3, "");
    // Short of room by what the empty column and the fixed one hold beyond their text.
    const int width = day + name + in + reason + 2 * 8 + 10;
    const std::vector<QRect> rects = table->columnRects(width);
    EXPECT_GE(rects[0].width(), day);
    EXPECT_GE(rects[1].width(), name);
    EXPECT_GE(rects[2].width(), in);
    EXPECT_LT(rects[3].width(), rects[0].width() / 2) << "the empty column gave its room";
}

TEST_F(DesktopFixture, WhereRoomIsShortCellsTakeTheirShorterFormThenEmptyAndRankedColumnsGo) {
    struct Order {
        QString name, phone, items;
    };
    auto *table = new DesktopTable<Order>(window_.get());
    std::vector<TableColumn<Order>> columns;
    columns.push_back({"Customer", [](const Order &o) { return TableCell::withTrailing(o.name, o.phone); }, 3});
    columns.push_back({"Items", [](const Order &o) { return TableCell::plain(o.items); }, 2, std::nullopt, nullptr, false, 1});
    columns.push_back({"Note", [](const Order &) { return TableCell::plain(""); }, 1});
    columns.push_back({"Total", [](const Order &) { return TableCell::plain("GH₵ 1,250.00"); }, 1, 100, nullptr, true, 2});
    columns.push_back({"Status", [](const Order &) { return TableCell::pill("Washing", kSuccess); }, 1, 90});
    table->setColumns(std::move(columns));
    table->setRows({{"Nana Akosua Owusu-Ansah", "024 400 0111", "Shirt +2 more"}, {"Yaw Darko", "", "Duvet"}});
    QWidget *on = table->view()->viewport();
    auto need = [&](int c, const TableCell &cell, bool numeric = false) {
        return std::max(table->header()->labelWidth(c), TableDelegate::cellWidth(cell, numeric, on));
    };
    const int name = need(0, TableCell::withTrailing("Nana Akosua Owusu-Ansah", "024 400 0111")),
              shortName = need(0, TableCell::plain("Nana Akosua Owusu-Ansah")), items = need(1, TableCell::plain("Shirt +2 more")),
              note = need(2, TableCell::plain("")), total = need(3, TableCell::plain("GH₵ 1,250.00"), true),
              status = need(4, TableCell::pill("Washing", kSuccess));
    const int insets = 2 * 8, compact = shortName + items + note + total + status;
    struct Case {
        int width;
        int customerNeeds;
        std::vector<bool> shown;
    };
    const Case cases[] = {
        {name + items + note + total + status + insets, name, {true, true, true, true, true}},
        {name + items + note + total + status + insets - 1, shortName, {true, true, true, true, true}},
        {compact + insets - 1, shortName, {true, true, false, true, true}},
        {compact - note + insets - 1, shortName, {true, false, false, true, true}},
        {compact - note - items + insets - 1, shortName, {true, false, false, false, true}},
    };
    const int needs[] = {0, items, note, total, status};
    for (const Case &c : cases) {
        const std::vector<QRect> rects = table->columnRects(c.width);
        ASSERT_EQ(rects.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(rects[i].width() > 0, c.shown[i]) << c.width << " column " << i;
            if (c.shown[i]) {
                EXPECT_GE(rects[i].width(), i == 0 ? c.customerNeeds : needs[i]) << c.width << " column " << i;
            }
        }
        EXPECT_LE(rects.back().right(), c.width - 8) << c.width;
    }
    // Without rows no column counts as empty: only the ranked ones go.
    table->setRows({});
    int labels = 0;
    for (int c = 0; c < 5; ++c) labels += table->header()->labelWidth(c);
    const std::vector<QRect> bare = table->columnRects(labels + insets - 1);
    EXPECT_EQ(bare[1].width(), 0);
    EXPECT_GT(bare[2].width(), 0);
}

TEST_F(TableFixture, PaintedRowsPicture) {
    window_->resize(760, 420);
    setRows(30);
    table_->setSelectedId(QString("R002"));
    click(table_->sortButton(3));
    show();
    QTest::mouseMove(table_->view()->viewport(), rowPoint(4));
    EXPECT_TRUE(saveGrab(window_.get(), QStringLiteral(CORVELA_PICTURES_DIR "/table-rows.png")));
    table_->setRows({});
    table_->setLoading(true);
    table_->skeleton()->setVisible(true);
    EXPECT_TRUE(saveGrab(window_.get(), QStringLiteral(CORVELA_PICTURES_DIR "/table-loading.png")));
}

} // namespace
} // namespace corvela::test
