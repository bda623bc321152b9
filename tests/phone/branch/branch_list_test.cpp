// The branch list on the phone: order, search and filter, the placeholders, deleting,
// and the refresh with its triggers, against the fake shop server.

#include "branch_fixture.h"

#include "core/sync/op_log_sync.h"
#include "features/home/views/custom_search_field.h"
#include "phone_widgets/elided_label.h"
#include "phone_widgets/icon_button.h"

#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

using namespace corvela;
using namespace corvela::test;

namespace {

// The tests share one order: open the app, sign in, fill the server, then openList(), so the list
// has the shop's branches to show from the start. Being parameterised, each test takes its window
// size from size().
class BranchListTest : public BranchTest {
protected:
    const QString kMain = QStringLiteral("BR-MAIN");
    // The rows are listed in another order than the screen should show them, so an unsorted list
    // fails. By code units the names run Accra, Beta, Zongo, alpha; the main branch is the Zongo
    // one, so it stands first only if the rule for the main branch beats the sorting.
    void serverShop() {
        serverBranches({branch(kMain, QStringLiteral("Zongo Main"), QStringLiteral("Owner"), QStringLiteral("1 Castle Road, Osu")),
                        branch(QStringLiteral("BR-ALPHA001"), QStringLiteral("alpha Point"), QStringLiteral("Kofi Mensah"),
                               QStringLiteral("4 Oxford Street, Osu")),
                        branch(QStringLiteral("BR-BETA0002"), QStringLiteral("Beta Lane"), QStringLiteral("Esi Manu"),
                               QStringLiteral("9 Spintex Road"), BranchStatus::pending),
                        branch(QStringLiteral("BR-ACCRA003"), QStringLiteral("Accra Mall"), QStringLiteral("Yaw Boateng"),
                               QStringLiteral("Tetteh Quarshie, Accra"))});
    }
};

TEST_P(BranchListTest, TheMainBranchLeadsThenNamesByCodeUnitsUnderSearchAndFilter) {
    openApp(size());
    signIn();
    serverShop();
    BranchManagementView *view = openList();
    ASSERT_NE(view, nullptr);
    const QString alpha = QStringLiteral("BR-ALPHA001"), beta = QStringLiteral("BR-BETA0002"),
                  accra = QStringLiteral("BR-ACCRA003");
    // The ids carry the expected order as well as the expected set, because the comparison below
    // is between whole lists.
    struct Case {
        const char *search;
        bool activeOnly;
        QStringList ids;
    };
    const Case cases[] = {
        {"", false, {kMain, accra, beta, alpha}}, // upper case before lower case
        {"", true, {kMain, accra, alpha}},        // the pending branch goes
        {"ESI", false, {beta}},                   // by manager, any case
        {"  spintex ", false, {beta}},            // by address, trimmed
        {"spintex", true, {}},
        {"accra", false, {accra}},                // name and address both match once
        {"nowhere", false, {}},
    };
    // The cases share one view, so each clears the search text and clicks a pill. Otherwise the
    // text or filter of the case before would still apply.
    for (const Case &c : cases) {
        view->searchField()->clear();
        typeText(view->searchField(), QString::fromLatin1(c.search));
        // Several cases in a row click the pill that is already checked. It has to stay checked
        // then, which the two checks on the pills cover.
        click(c.activeOnly ? view->activePill() : view->allPill());
        EXPECT_EQ(cardIds(view), c.ids) << c.search << " active only " << c.activeOnly;
        EXPECT_EQ(view->activePill()->isChecked(), c.activeOnly);
        EXPECT_EQ(view->allPill()->isChecked(), !c.activeOnly);
        EXPECT_EQ(newCardShown(view), !c.ids.isEmpty()) << c.search;
        // The shop does have branches here, so an empty result must say that nothing matches, not
        // that there are none yet.
        if (c.ids.isEmpty()) {
            EXPECT_EQ(view->bodyState(), QStringLiteral("empty"));
            EXPECT_TRUE(findByName(view, QStringLiteral("branchNoMatches"))->isVisibleTo(view));
            EXPECT_FALSE(findByName(view, QStringLiteral("branchNoneYet"))->isVisibleTo(view));
        }
    }
    // The last case leaves a search without matches and so no cards. The checks below use the
    // cards by id and need the whole list back.
    view->searchField()->clear();
    click(view->allPill());
    // The main branch has no delete control; every other one has.
    EXPECT_EQ(card(view, kMain)->deleteButton(), nullptr);
    EXPECT_NE(card(view, alpha)->deleteButton(), nullptr);
    EXPECT_EQ(card(view, beta)->pill()->label(), QStringLiteral("Pending Approval"));
    EXPECT_EQ(card(view, accra)->pill()->label(), QStringLiteral("Active"));
    ASSERT_TRUE(grab(QStringLiteral("branch-list")));
}

TEST_P(BranchListTest, WithNoBranchesAtAllThePlaceholderStandsAloneAndTheButtonStillOpensTheForm) {
    openApp(size());
    signIn();
    serverBranches({});
    BranchManagementView *view = openList();
    ASSERT_NE(view, nullptr);
    // The state is "empty" for a search without matches too, so the two placeholders have to be
    // told apart by name.
    EXPECT_EQ(view->bodyState(), QStringLiteral("empty"));
    EXPECT_TRUE(findByName(view, QStringLiteral("branchNoneYet"))->isVisibleTo(view));
    EXPECT_FALSE(findByName(view, QStringLiteral("branchNoMatches"))->isVisibleTo(view));
    EXPECT_FALSE(newCardShown(view));
    ASSERT_TRUE(grab(QStringLiteral("branch-list-empty")));
    click(view->addButton());
    settle();
    EXPECT_EQ(path(), QStringLiteral("/branchAdd"));
}

// The dialog is answered twice: first with no, which must leave both the card and the operation
// log alone, then with yes, which is followed from the card through the log to the server.
TEST_P(BranchListTest, DeletingSendsTheDeleteAndTheMainBranchOffersNone) {
    openApp(size());
    signIn();
    serverShop();
    BranchManagementView *view = openList();
    ASSERT_NE(view, nullptr);
    const QString alpha = QStringLiteral("BR-ALPHA001");
    // "Cancel" keeps it.
    click(card(view, alpha)->deleteButton());
    ASSERT_TRUE(waitUntil([&] { return dialogShown(); }));
    ASSERT_TRUE(answer(false));
    // Gives anything the answer has queued a chance to run, so that a delete started by mistake
    // shows in the two checks that follow.
    QCoreApplication::processEvents();
    EXPECT_TRUE(cardIds(view).contains(alpha));
    EXPECT_EQ(opsOf(QStringLiteral("branches"), QStringLiteral("delete")), 0);

    click(card(view, alpha)->deleteButton());
    ASSERT_TRUE(waitUntil([&] { return dialogShown(); }));
    ASSERT_TRUE(grab(QStringLiteral("branch-delete-dialog")));
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("Branch deleted"); }));
    EXPECT_FALSE(cardIds(view).contains(alpha));
    // The delete is first of all one operation in the log. The request to the server is checked
    // after drain(), which sends what the log holds.
    EXPECT_EQ(opsOf(QStringLiteral("branches"), QStringLiteral("delete")), 1);
    drain();
    EXPECT_EQ(requestsTo(QStringLiteral("DELETE"), QStringLiteral("/api/v1/shop/branches/") + alpha), 1);
    EXPECT_TRUE(serverRecord(shop().branches, alpha).is_null());
    EXPECT_EQ(card(view, kMain)->deleteButton(), nullptr);
}

// A delete the database refuses must not look done: the stored list comes back with the
// failure's text.
TEST_P(BranchListTest, ADeleteTheDatabaseRefusesPutsTheBranchBackAndSaysWhy) {
    openApp(size());
    signIn();
    serverShop();
    BranchManagementView *view = openList();
    ASSERT_NE(view, nullptr);
    const QString beta = QStringLiteral("BR-BETA0002");
    // The trigger stands on UPDATE, so the test relies on a branch's deletion being written as an
    // update of its row. RAISE(ABORT) undoes the statement and hands "disk full" on as the error
    // text.
    sql(QStringLiteral("CREATE TRIGGER refuse_branch_delete BEFORE UPDATE ON branches "
                       "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    click(card(view, beta)->deleteButton());
    ASSERT_TRUE(waitUntil([&] { return dialogShown(); }));
    ASSERT_TRUE(answer(true));
    // Waits for any message, not for the expected one, so a wrong text fails in the next check,
    // where it is printed, and not as a bare timeout.
    ASSERT_TRUE(waitUntil([&] { return !snack().isEmpty(); }));
    EXPECT_TRUE(snack().contains(QStringLiteral("disk full"))) << snack().toStdString();
    EXPECT_TRUE(cardIds(view).contains(beta));
    // The card alone would not prove it: the store in memory must hold the branch again as well,
    // and no delete may be left in the log to be sent later.
    EXPECT_TRUE(AppData::branches().byId(beta));
    EXPECT_EQ(opsOf(QStringLiteral("branches"), QStringLiteral("delete")), 0);
    sql(QStringLiteral("DROP TRIGGER refuse_branch_delete"));
}

TEST_P(BranchListTest, AReturnOfTheConnectionRefreshesOnceAndAnOfflineRefreshKeepsTheSavedBranches) {
    openApp(size());
    signIn();
    serverShop();
    BranchManagementView *view = openList();
    ASSERT_NE(view, nullptr);
    // Opening the list may have started refreshes of its own, so this test and the ones below
    // count from a number read at this point, not from zero.
    const int opened = view->refreshesStarted();
    monitor.send({ConnectionKind::none});
    QCoreApplication::processEvents();
    EXPECT_EQ(view->refreshesStarted(), opened) << "going offline starts nothing";
    monitor.send({ConnectionKind::wifi});
    ASSERT_TRUE(waitUntil([&] { return view->refreshesStarted() == opened + 1 && !view->loading(); }));
    // One more turn of the event loop, so that a second refresh caused by the same change of
    // connection would show in the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(view->refreshesStarted(), opened + 1);

    // Offline: the saved branches stay, with the reason and "Retry".
    server.stop();
    // The monitor still reports wifi here. The refresh learns that the server is gone from its own
    // failed request, not from the connection state.
    runTask(view->refreshFromServer());
    EXPECT_EQ(view->refreshError(), QStringLiteral("Offline \u2014 showing saved branches"));
    EXPECT_TRUE(view->retryButton()->isVisibleTo(view));
    EXPECT_TRUE(view->retryButton()->isEnabled());
    EXPECT_EQ(cardIds(view).size(), 4);
    ASSERT_TRUE(grab(QStringLiteral("branch-list-offline")));
    ASSERT_TRUE(server.restart());
    // Read again because the failed refresh above has counted too.
    const int before = view->refreshesStarted();
    click(view->retryButton());
    ASSERT_TRUE(waitUntil([&] { return view->refreshesStarted() == before + 1 && !view->loading(); }));
    EXPECT_EQ(view->refreshError(), QString());
    EXPECT_FALSE(view->retryButton()->isVisibleTo(view));
}

// The count goes from opened to opened + 1 with the held refresh and to opened + 2 once that is
// released. Five completions in between must merge into that single further refresh.
TEST_P(BranchListTest, FiveOperationsCompletingDuringOneRefreshCauseExactlyOneMore) {
    openApp(size());
    signIn();
    serverShop();
    BranchManagementView *view = openList();
    ASSERT_NE(view, nullptr);
    const int opened = view->refreshesStarted();
    // Holding the answer keeps the refresh running for as long as the test needs. A held count of
    // 1 shows that the request has reached the server.
    server.holdNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/branches"));
    PhonePlatform::instance().setApplicationState(Qt::ApplicationActive); // back to the foreground
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    EXPECT_TRUE(view->loading());
    // Customers, not branches: the list refreshes after completed operations of another kind as
    // well. The ids run from CUS-FIVE0000 to CUS-FIVE0004.
    for (int i = 0; i < 5; ++i) AppData::customers().add(customer(QStringLiteral("CUS-FIVE000%1").arg(i)));
    flush();
    // The spy has to exist before drain() sends the operations, or it would miss their
    // completions.
    QSignalSpy completed(OpLogSync::notifier(), &OpLogSyncNotifier::completedRevisionChanged);
    drain();
    EXPECT_GE(completed.count(), 5);
    EXPECT_EQ(view->refreshesStarted(), opened + 1) << "no refresh overlaps the running one";
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !view->loading() && view->refreshesStarted() == opened + 2; }));
    // Settle: nothing more follows.
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    // The condition above is never true, so that wait runs its full 300 ms, time enough for a
    // third refresh to show itself.
    EXPECT_EQ(view->refreshesStarted(), opened + 2);
}

TEST_P(BranchListTest, PullingAndReturningFromAPushedScreenRefresh) {
    openApp(size());
    signIn();
    serverShop();
    BranchManagementView *view = openList();
    ASSERT_NE(view, nullptr);
    int count = view->refreshesStarted();
    pullDown(view->scrollArea(), 200);
    ASSERT_TRUE(waitUntil([&] { return view->refreshesStarted() == count + 1 && !view->loading(); }));
    // Taken before the detail screen is pushed. The last check asks for exactly one more, so
    // leaving the list must not start a refresh, but coming back must.
    count = view->refreshesStarted();
    BranchCard *alpha = card(view, QStringLiteral("BR-ALPHA001"));
    // The point matters because the card has a control of its own, the delete button. This one is
    // halfway across and 60 px above the bottom edge.
    click(alpha, QPoint(alpha->width() / 2, alpha->height() - 60));
    settle();
    EXPECT_EQ(path(), QStringLiteral("/branchDetail"));
    nav()->pop();
    settle();
    ASSERT_TRUE(waitUntil([&] { return view->refreshesStarted() == count + 1 && !view->loading(); }));
}

// A change of one branch makes its card again where it stands; the other cards stay.
TEST_P(BranchListTest, AChangedBranchRemakesOnlyItsCard) {
    openApp(size());
    signIn();
    serverShop();
    BranchManagementView *view = openList();
    ASSERT_NE(view, nullptr);
    const QStringList ids = cardIds(view);
    QHash<QString, BranchCard *> before;
    // The addresses are kept to tell a card that was remade from one that was left alone; they are
    // compared and not used to reach the cards.
    for (const QString &id : ids) before.insert(id, card(view, id));
    // This is a copy, so the store learns of the new manager through update() and not through the
    // assignment.
    Branch alpha = *AppData::branches().byId(QStringLiteral("BR-ALPHA001"));
    alpha.manager = QStringLiteral("Abena Ofori");
    AppData::branches().update(alpha, false);
    settle();
    // The list sorts by name, and only the manager has changed, so the ids must keep their order.
    EXPECT_EQ(cardIds(view), ids);
    for (const QString &id : ids) {
        if (id == alpha.id) EXPECT_NE(card(view, id), before.value(id)) << "not made again";
        else EXPECT_EQ(card(view, id), before.value(id)) << id.toStdString() << " was made again";
    }
    EXPECT_EQ(card(view, alpha.id)->findChild<ElidedLabel *>(QStringLiteral("branchCardManager"))->text(),
              QStringLiteral("Abena Ofori"));
}

// Runs each test above twice, once for each of the two window sizes.
INSTANTIATE_TEST_SUITE_P(Phones, BranchListTest, ::testing::Values(kPhoneSmall, kPhoneWide));

} // namespace
