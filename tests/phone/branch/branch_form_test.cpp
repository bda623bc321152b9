// The branch form and the branch details on the phone: adding, approving, editing, the
// form's messages, the figures, the staff at a branch, and the owner-only writes.

#include "branch_fixture.h"

#include "core/clock.h"
#include "core/network/api_error.h"
#include "core/network/auth_token_store.h"
#include "features/branch/data/remote_branches_service.h"
#include "features/branch/views/branch_detail_parts.h"
#include "phone_widgets/icon_button.h"

#include <QLineEdit>

using namespace corvela;
using namespace corvela::test;

namespace {

// Drives the add and edit form and the details screen through real clicks, then compares three
// places: the widgets, the local AppData store with its operation log, and the fake server's
// records. Every test starts with openApp(size()), so it runs once for each phone size given at
// the end of the file.
class BranchFormTest : public BranchTest {
protected:
    // Without a branch the form opens empty for adding. The edit tests do not pass one here; they
    // reach the form through the edit button on the details.
    AddBranchView *openForm(std::optional<Branch> b = std::nullopt) {
        return openRoute<AddBranchView>(RouteRequests::branchAdd(std::move(b)));
    }
    BranchDetailView *openDetail(const Branch &b) { return openRoute<BranchDetailView>(RouteRequests::branchDetail(b)); }
    void fill(AddBranchView *form, const QString &name, const QString &manager, const QString &phone,
              const QString &address, const QString &hours) {
        type(form->nameField(), name);
        type(form->managerField(), manager);
        type(form->phoneField(), phone);
        type(form->addressField(), address);
        type(form->hoursField(), hours);
    }
    // A plain text match on the payload, so it relies on compact JSON with no space after the
    // colon.
    static bool sendsActive(const OpLogEntry &op) { return op.payloadJson.contains(QStringLiteral("\"status\":\"active\"")); }
};

TEST_P(BranchFormTest, TheOwnerAddsNorthsideWhichShowsPendingAtOnceAndReachesTheServerOnce) {
    // The joined date is taken from the clock, so it is pinned to make the "March 5, 2026" checked
    // further down hold on any day.
    const ScopedFixedClock clock(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    openApp(size());
    signIn();
    serverBranches({branch(QStringLiteral("BR-MAIN"), QStringLiteral("Main Branch"))});
    BranchManagementView *list = openList();
    ASSERT_NE(list, nullptr);
    click(list->addButton());
    settle();
    auto *form = current<AddBranchView>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->sideBySide(), size().width() >= 599) << "the form is 520 px wide only on the wider phone";
    // The padding is deliberate: the saved values are expected trimmed, so "  Northside " becomes
    // "Northside". Hours made of three blanks count as not given and come back as the default
    // 08:00 to 20:00.
    fill(form, QStringLiteral("  Northside "), QStringLiteral(" Kwame Asante"), QStringLiteral(" 0244 123 456 "),
         QStringLiteral("5 Liberation Road "), QStringLiteral("   "));
    // Taps during the saved pause do nothing: one branch, one create.
    click(form->saveButton());
    EXPECT_TRUE(form->saved());
    // The label may begin with something else, so only its last five characters, the length of
    // "Saved", are compared.
    EXPECT_EQ(form->saveButton()->text().right(5), QStringLiteral("Saved"));
    ASSERT_TRUE(grab(QStringLiteral("branch-form-saved")));
    click(form->saveButton());
    click(form->saveButton());
    // Comparing pointers proves that the form went back to the very list opened earlier, which
    // keeps the later card lookups on that list valid.
    ASSERT_TRUE(waitUntil([&] { return current<BranchManagementView>() == list; }));
    EXPECT_EQ(snack(), QStringLiteral("Northside has been submitted for approval"));
    EXPECT_EQ(opsOf(QStringLiteral("branches"), QStringLiteral("create")), 1);
    QString id;
    // The id is made during the save and is not known beforehand, so the branch is found by name.
    // If none matches, the id stays empty and the assertion stops the test before byId is
    // dereferenced.
    for (const Branch &b : AppData::branches().branches())
        if (b.name == QStringLiteral("Northside")) id = b.id;
    ASSERT_FALSE(id.isEmpty());
    EXPECT_TRUE(id.startsWith(QStringLiteral("BR-")));
    const Branch saved = *AppData::branches().byId(id);
    EXPECT_EQ(saved.manager, QStringLiteral("Kwame Asante"));
    EXPECT_EQ(saved.phone, QStringLiteral("0244 123 456"));
    EXPECT_EQ(saved.address, QStringLiteral("5 Liberation Road"));
    EXPECT_EQ(saved.operatingHours, QStringLiteral("08:00 \u2013 20:00"));
    EXPECT_EQ(saved.joinedDate, QStringLiteral("March 5, 2026"));
    EXPECT_EQ(saved.status, BranchStatus::pending);
    ASSERT_NE(card(list, id), nullptr);
    EXPECT_EQ(card(list, id)->pill()->label(), QStringLiteral("Pending Approval"));
    // Everything above reads the device's own state. The server is looked at only after draining,
    // when the logged create has been sent.
    drain();
    EXPECT_EQ(requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/shop/branches")), 1);
    EXPECT_FALSE(serverRecord(shop().branches, id).is_null());
}

TEST_P(BranchFormTest, ValidationMessagesShowOnSaveAndNothingIsWritten) {
    openApp(size());
    signIn();
    AddBranchView *form = openForm();
    ASSERT_NE(form, nullptr);
    struct Case {
        const char *name, *manager, *phone, *address;
        std::optional<QString> nameError, managerError, phoneError, addressError;
    };
    // Typed as an optional so that "no message" compares directly with what error() returns.
    const auto none = std::optional<QString>();
    // The rows cover empty fields, fields with only blanks or a tab, and a partly filled form. In
    // the last one "Osu" and "0244" pass, so just the manager and the address are reported.
    const Case cases[] = {
        {"", "", "", "", QStringLiteral("Please enter the branch name"), QStringLiteral("Branch manager is required"),
         QStringLiteral("Phone number is required"), QStringLiteral("Street address is required")},
        {"   ", " ", "  ", "\t", QStringLiteral("Please enter the branch name"),
         QStringLiteral("Branch manager is required"), QStringLiteral("Phone number is required"),
         QStringLiteral("Street address is required")},
        {"Osu", "", "0244", "", none, QStringLiteral("Branch manager is required"), none,
         QStringLiteral("Street address is required")},
    };
    type(form->nameField(), QStringLiteral(" "));
    EXPECT_EQ(form->nameField()->error(), none) << "no message while typing";
    // One form serves all rows, so each pass must also clear old messages: the second row leaves
    // errors on the name and the phone, and the third expects both gone.
    for (const Case &c : cases) {
        fill(form, QString::fromLatin1(c.name), QString::fromLatin1(c.manager), QString::fromLatin1(c.phone),
             QString::fromLatin1(c.address), QString());
        click(form->saveButton());
        EXPECT_EQ(form->nameField()->error(), c.nameError) << c.name;
        EXPECT_EQ(form->managerField()->error(), c.managerError) << c.name;
        EXPECT_EQ(form->phoneField()->error(), c.phoneError) << c.name;
        EXPECT_EQ(form->addressField()->error(), c.addressError) << c.name;
        EXPECT_FALSE(form->saved());
    }
    ASSERT_TRUE(grab(QStringLiteral("branch-form-messages")));
    // Flushing before the count gives a stray write the chance to appear in the log, so that zero
    // means something.
    flush();
    EXPECT_EQ(opsOf(QStringLiteral("branches"), QStringLiteral("create")), 0);
    click(form->cancelButton());
    settle();
    EXPECT_NE(path(), QStringLiteral("/branchAdd"));
    EXPECT_EQ(opsOf(QStringLiteral("branches"), QStringLiteral("create")), 0);
}

// Follows one branch from pending to active and then through an edit, checking the screen, the
// logged payload and the server record after both steps. The edit must carry the approved status
// along and not the pending one the branch started with.
TEST_P(BranchFormTest, ApprovingSendsActiveAndEditingKeepsTheStatus) {
    openApp(size());
    signIn();
    const Branch pending = branch(QStringLiteral("BR-NORTH001"), QStringLiteral("Northside"), QStringLiteral("Kwame Asante"),
                                  QStringLiteral("5 Liberation Road"), BranchStatus::pending);
    serverBranches({branch(QStringLiteral("BR-MAIN"), QStringLiteral("Main Branch")), pending});
    BranchManagementView *list = openList();
    ASSERT_NE(list, nullptr);
    BranchCard *northCard = card(list, pending.id);
    ASSERT_NE(northCard, nullptr);
    // The click lands at half the width, 60 px above the card's bottom edge. That spot has to open
    // the details, so a change to the card's layout may require another point.
    click(northCard, QPoint(northCard->width() / 2, northCard->height() - 60));
    settle();
    auto *detail = current<BranchDetailView>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->summary()->pill()->label(), QStringLiteral("Pending Approval"));
    EXPECT_TRUE(detail->approveButton()->isVisibleTo(detail));
    ASSERT_TRUE(grab(QStringLiteral("branch-detail-pending")));

    click(detail->approveButton());
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("Northside approved"); }));
    EXPECT_EQ(detail->summary()->pill()->label(), QStringLiteral("Active"));
    EXPECT_FALSE(detail->approveButton()->isVisibleTo(detail));
    // Asserted, not just expected, because lastOp() on the next line needs an entry to read.
    ASSERT_EQ(opsOf(QStringLiteral("branches"), QStringLiteral("update")), 1);
    EXPECT_TRUE(sendsActive(lastOp())) << lastOp().payloadJson.toStdString();
    drain();
    // The empty default turns a record without a status into a failed comparison.
    EXPECT_EQ(QString::fromStdString(serverRecord(shop().branches, pending.id).value("status", std::string())),
              QStringLiteral("active"));

    // Editing from the details keeps "active" and shows the new values at once.
    click(detail->summary()->editButton());
    settle();
    auto *form = current<AddBranchView>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("Northside"));
    type(form->managerField(), QStringLiteral("Abena Darko"));
    click(form->saveButton());
    // The details screen is the same object as before the edit, so the new manager must have
    // reached it without the screen being opened again.
    ASSERT_TRUE(waitUntil([&] { return current<BranchDetailView>() == detail; }));
    EXPECT_EQ(snack(), QStringLiteral("Branch updated"));
    EXPECT_EQ(detail->summary()->infoLines().first(), QStringLiteral("Manager: Abena Darko"));
    EXPECT_EQ(AppData::branches().byId(pending.id)->status, BranchStatus::active);
    EXPECT_TRUE(sendsActive(lastOp())) << lastOp().payloadJson.toStdString();
    drain();
    EXPECT_EQ(QString::fromStdString(serverRecord(shop().branches, pending.id).value("manager", std::string())),
              QStringLiteral("Abena Darko"));
}

// Shows that the staff count is a stored number while the tiles come from matching staff records,
// so the two may differ.
TEST_P(BranchFormTest, FiguresAndTheStaffWhoseWorkLocationIsTheNameExactly) {
    openApp(size());
    signIn();
    Branch b = branch(QStringLiteral("BR-OSU00001"), QStringLiteral("Osu"));
    b.openOrders = 7;
    b.staffCount = 5;
    // Displayed with a thousands separator and two decimals: 1250 becomes 1,250.00.
    b.revenueToday = 1250;
    AppData::branches().add(b, false);
    // Three near matches for "Osu": the exact name, one in lower case and one with a trailing
    // space. Only the first may get a tile, so the comparison must neither fold case nor trim.
    StaffMember here = member(QStringLiteral("ST-HERE0001"), QStringLiteral("Ama Here"));
    here.workLocation = QStringLiteral("Osu");
    StaffMember cased = member(QStringLiteral("ST-CASE0002"), QStringLiteral("Kofi Case"));
    cased.workLocation = QStringLiteral("osu");
    StaffMember spaced = member(QStringLiteral("ST-SPAC0003"), QStringLiteral("Esi Space"));
    spaced.workLocation = QStringLiteral("Osu ");
    seed(here);
    seed(cased);
    seed(spaced);
    BranchDetailView *detail = openDetail(b);
    ASSERT_NE(detail, nullptr);
    struct Figure {
        const char *label;
        QString value;
    };
    // The rows are in screen order, since the loop pairs them with the metrics by index. Nothing
    // in the test sets a capacity, and 0% is what shows then.
    const Figure figures[] = {{"Open Orders", QStringLiteral("7")},
                              {"Staff Count", QStringLiteral("5")},
                              {"Revenue Today", QStringLiteral("GH\u20b5 1,250.00")},
                              {"Capacity Utilized", QStringLiteral("0%")}};
    // Stops the test if the number differs, because the loop below indexes four metrics.
    ASSERT_EQ(detail->metrics().size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(detail->metrics()[i]->label(), QString::fromLatin1(figures[i].label));
        EXPECT_EQ(detail->metrics()[i]->value(), figures[i].value) << figures[i].label;
    }
    EXPECT_EQ(detail->metricsInOneRow(), size().width() >= 599);
    // Five on record, one tile: each from its own source.
    EXPECT_EQ(detail->staffShown(), QStringList{here.id});
    EXPECT_FALSE(detail->approveButton()->isVisibleTo(detail));
    EXPECT_NE(detail->manageButton(), nullptr);
    EXPECT_EQ(detail->summary()->infoLines(),
              (QStringList{QStringLiteral("Manager: Ama Owusu"), QStringLiteral("0302000111"),
                           QStringLiteral("12 Ring Road, Accra"), QStringLiteral("Open 07:00 \u2013 19:00"),
                           QStringLiteral("Operational since March 5, 2026")}));
    ASSERT_TRUE(grab(QStringLiteral("branch-detail")));
}

// A branch opened from a notice may be the server's copy only: the repository would ignore
// the write, so nothing is written and the screen says so instead of reporting success.
TEST_P(BranchFormTest, ABranchNotStoredHereIsNeitherEditedNorApprovedAndTheScreenSaysSo) {
    openApp(size());
    signIn();
    // This branch is only handed to the route and is added neither to AppData nor to the server,
    // which is what makes it unknown on the device.
    const Branch remote = branch(QStringLiteral("BR-REMOTE01"), QStringLiteral("Remote Point"), QStringLiteral("Yaw"),
                                 QStringLiteral("1 Far Road"), BranchStatus::pending);
    BranchDetailView *detail = openDetail(remote);
    ASSERT_NE(detail, nullptr);
    click(detail->approveButton());
    // Waits for any message instead of the expected one, so a wrong text shows up in the
    // comparison and not as a timeout.
    ASSERT_TRUE(waitUntil([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), QStringLiteral("Remote Point is not among the branches saved on this device. Nothing was approved."));
    EXPECT_EQ(detail->summary()->pill()->label(), QStringLiteral("Pending Approval"));

    click(detail->summary()->editButton());
    settle();
    auto *form = current<AddBranchView>();
    ASSERT_NE(form, nullptr);
    type(form->managerField(), QStringLiteral("Somebody Else"));
    click(form->saveButton());
    // The form closes even though nothing was stored, and the refusal is told on the details
    // screen. Its ending, "changed" in place of "approved", tells it apart from the earlier
    // message.
    ASSERT_TRUE(waitUntil([&] { return current<BranchDetailView>() == detail; }));
    EXPECT_EQ(snack(),
              QStringLiteral("Remote Point is not among the branches saved on this device. Nothing was changed."));
    flush();
    EXPECT_EQ(opsOf(QStringLiteral("branches"), QStringLiteral("update")), 0);
}

// A branch notice opens the details for any user, with the approval and the edit form
// as the owner sees them; the approval and the form refuse a staff member's change, the
// staff list stays out of reach of a role that may not see staff, and the server refuses
// a staff token's branch write as well.
TEST_P(BranchFormTest, OnlyTheOwnerApprovesOrEditsAndTheServerRefusesStaffWrites) {
    openApp(size());
    signIn();
    const Branch pending = branch(QStringLiteral("BR-NORTH001"), QStringLiteral("Northside"), QStringLiteral("Kwame"),
                                  QStringLiteral("5 Liberation Road"), BranchStatus::pending);
    // The branch is stored before the role changes. Otherwise the refusals below could come from
    // the branch being unknown here and not from the role.
    AppData::branches().add(pending, false);
    flush();
    // From here the app acts for a staff member with the sales role, until both facts are cleared
    // again further down.
    AppData::setStaffSessionFacts(QStringLiteral("ADMIN-7"), QStringLiteral("sales"));
    BranchDetailView *detail = openDetail(pending);
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(detail->approveButton()->isVisibleTo(detail));
    click(detail->approveButton());
    ASSERT_TRUE(waitUntil([&] { return snack() == AddBranchView::kOwnerOnly; })) << snack().toStdString();
    EXPECT_EQ(AppData::branches().byId(pending.id)->status, BranchStatus::pending);
    EXPECT_EQ(detail->summary()->pill()->label(), QStringLiteral("Pending Approval"));
    // The figures test finds this button for the owner; for the sales role it is not there at all,
    // so code using it must allow for null.
    EXPECT_EQ(detail->manageButton(), nullptr);
    ASSERT_NE(detail->summary()->editButton(), nullptr);
    click(detail->summary()->editButton());
    settle();
    auto *form = current<AddBranchView>();
    ASSERT_NE(form, nullptr);
    // No wait follows: the refusal is set during the click itself, and the form stays open with
    // its text instead of going back.
    click(form->saveButton());
    EXPECT_EQ(form->failureText(), AddBranchView::kOwnerOnly);
    EXPECT_FALSE(form->saved());
    AppData::setStaffSessionFacts(std::nullopt, std::nullopt);
    flush();
    EXPECT_EQ(opsOf(QStringLiteral("branches"), QStringLiteral("update")), 0);

    // The server's side: a staff token may read branches but not write them.
    const FakeUser staff = server.addStaffUser(tenant, QStringLiteral("0245550001"), QStringLiteral("123456"), "sales");
    // The stored token is replaced by the staff member's and the service is called directly. That
    // bypasses the owner check in the screens, so the answers below are the server's own.
    runTask(AuthTokenStore().writeTokens(server.tokenFor(tenant, staff)));
    RemoteBranchesService remote(client());
    EXPECT_NO_THROW(runTask(remote.list()));
    // Attempt 0 updates and attempt 1 removes. The try block sits inside the loop so that a
    // refused update does not keep the removal from being tried.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (attempt == 0) runTask(remote.update(pending));
            else runTask(remote.remove(pending.id));
            ADD_FAILURE() << "accepted";
        } catch (const ApiError &e) {
            EXPECT_EQ(e.code(), 403) << attempt;
        }
    }
}

// Both widths are needed because the form's columns and the row of figures are expected to change
// at 599 px.
INSTANTIATE_TEST_SUITE_P(Phones, BranchFormTest, ::testing::Values(kPhoneSmall, kPhoneWide));

} // namespace
