// The staff list on the phone: search, filter, the bodies, the server merge.

#include "staff_fixture.h"

#include "core/clock.h"
#include "core/data/app_data_notifier.h"
#include "features/staff/models/shift_rules.h"
#include "features/staff/views/attendance_view.h"
#include "features/staff/views/staff_cards.h"
#include "features/staff/views/staff_management_view.h"
#include "features/staff/views/staff_profile_view.h"
#include "features/staff/views/staff_status_pill.h"
#include "phone_widgets/phone_alert_dialog.h"
#include "phone_widgets/phone_button.h"

#include <QPushButton>
#include <QScrollArea>

using namespace corvela;
using namespace corvela::test;

namespace {

class StaffListTest : public StaffScreenTest {
protected:
    StaffManagementView *openList() { return openRoute<StaffManagementView>(RouteRequests::staffManagement()); }
    QStringList cardIds(StaffManagementView *view) {
        QStringList ids;
        for (auto *card : view->findChildren<StaffCard *>())
            if (card->isVisibleTo(view)) ids << card->memberId();
        return ids;
    }
    bool hireCardShown(StaffManagementView *view) {
        for (auto *card : view->findChildren<HireStaffCard *>())
            if (card->isVisibleTo(view)) return true;
        return false;
    }
    const QString ama = QStringLiteral("ST-AMA00001"), kofi = QStringLiteral("ST-KOFI0002"),
                  esi = QStringLiteral("ST-ESI00003"), yaw = QStringLiteral("ST-YAW00004");
    // Kofi's stored status reads On Shift and Esi's Off Shift, neither clocked in; Yaw as
    // the test wants him.
    void seedStatuses(StaffMember yawAs) {
        seed(member(ama, QStringLiteral("Ama Owusu"), StaffRole::manager));
        seed(member(kofi, QStringLiteral("Kofi Mensah"), StaffRole::auditing, StaffStatus::onShift));
        seed(member(esi, QStringLiteral("Esi Manu"), StaffRole::sales, StaffStatus::offShift));
        seed(std::move(yawAs));
    }
    void seedTeam() {
        seed(member(ama, QStringLiteral("Ama Owusu"), StaffRole::manager, StaffStatus::onShift));
        seed(member(kofi, QStringLiteral("Kofi Mensah"), StaffRole::auditing));
        seed(member(esi, QStringLiteral("Esi Manu"), StaffRole::sales));
        seed(member(yaw, QStringLiteral("Yaw Boateng"), StaffRole::auditing,
                    StaffStatus::onShift));
        // Both clocked in, so on shift by the attendance too; Yaw deactivated since.
        clockIn(ama, Clock::now().addSecs(-600));
        clockIn(yaw, Clock::now().addSecs(-600));
        deactivate(yaw);
    }
    static AttendanceLog clockIn(const QString &id, const QDateTime &at) {
        AttendanceSettings hours;
        hours.shiftStart = QStringLiteral("09:00");
        hours.shiftEnd = QStringLiteral("17:00");
        const AttendanceLog shift = runTask(AppData::staff().clockIn(id, hours, at));
        flush();
        return shift;
    }
    static void deactivate(const QString &id) {
        StaffMember m = *AppData::staff().byId(id);
        m.deactivated = true;
        StaffWriteOptions o;
        o.enqueueSync = false;
        AppData::staff().update(m, o);
        flush();
    }
};

TEST_P(StaffListTest, SearchAndFilterKeepTheRepositoryOrderAndNeverListTheDeactivated) {
    openApp(size());
    signIn();
    seedTeam();
    StaffManagementView *view = openList();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !view->firstLoad(); }));
    struct Case {
        const char *search;
        bool onShift;
        QStringList ids;
    };
    const Case cases[] = {
        {"", false, {ama, kofi, esi}},
        {"AUD", false, {kofi}},            // by role label, in capitals
        {"man", false, {ama, esi}},        // Manager by role, Manu by name
        {"  esi ", false, {esi}},          // trimmed
        {"Yaw Boateng", false, {}},        // deactivated, even named exactly
        {"", true, {ama}},                 // on shift only; Yaw is deactivated
        {"kofi", true, {}},
    };
    for (const Case &c : cases) {
        view->searchField()->clear();
        typeText(view->searchField(), QString::fromLatin1(c.search));
        click(c.onShift ? view->onShiftPill() : view->allRolesPill());
        EXPECT_EQ(cardIds(view), c.ids) << c.search << " on shift " << c.onShift;
        EXPECT_EQ(view->onShiftPill()->isChecked(), c.onShift);
        EXPECT_EQ(view->allRolesPill()->isChecked(), !c.onShift);
        if (c.ids.isEmpty()) {
            EXPECT_EQ(view->bodyState(), QStringLiteral("empty")) << c.search;
            EXPECT_FALSE(hireCardShown(view)) << "no hire card beside the empty state";
        } else {
            EXPECT_EQ(view->bodyState(), QStringLiteral("grid"));
            EXPECT_TRUE(hireCardShown(view));
        }
    }
}

// "On Shift" lists who is clocked in, as every other on-shift figure counts them: not the
// members whose stored status reads On Shift.
TEST_P(StaffListTest, OnShiftListsWhoIsClockedInWhateverTheirStatusSays) {
    openApp(size());
    signIn();
    seedStatuses(member(yaw, QStringLiteral("Yaw Boateng"), StaffRole::sales, StaffStatus::onShift));
    const QDateTime now = Clock::now();
    clockIn(ama, now.addSecs(-1800));
    // Left open three days ago: the attendance screens still run its clock until it is closed.
    const AttendanceLog forgotten = clockIn(esi, now.addDays(-3));
    // Deactivated while on shift: the shift stays open, to be clocked out.
    clockIn(yaw, now.addSecs(-3600));
    deactivate(yaw);

    StaffManagementView *view = openList();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !view->firstLoad(); }));
    click(view->onShiftPill());
    EXPECT_EQ(cardIds(view), (QStringList{ama, esi}));
    EXPECT_EQ(view->bodyState(), QStringLiteral("grid"));

    runTask(AppData::staff().clockOut(forgotten.id, now, std::nullopt));
    flush();
    click(view->allRolesPill());
    EXPECT_EQ(cardIds(view), (QStringList{ama, kofi, esi}));
    click(view->onShiftPill());
    EXPECT_EQ(cardIds(view), (QStringList{ama}));
    ASSERT_TRUE(grab(QStringLiteral("staff-list-on-shift")));
}

// A card's status says what the "On Shift" filter and every on-shift count say: On Shift
// exactly while clocked in. Deactivating someone on shift says the shift stays open; the
// list drops them and the attendance picker keeps them only to clock out.
TEST_P(StaffListTest, ACardSaysOnShiftExactlyWhileClockedInAndDeactivatingSaysTheShiftStaysOpen) {
    openApp(size());
    signIn();
    seedStatuses(member(yaw, QStringLiteral("Yaw Boateng")));
    clockIn(ama, Clock::now().addSecs(-1800));
    clockIn(yaw, Clock::now().addSecs(-600));

    StaffManagementView *view = openList();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !view->firstLoad(); }));
    const auto labels = [&] {
        QStringList out;
        for (auto *card : view->findChildren<StaffCard *>())
            if (card->isVisibleTo(view)) out << card->memberId() + QLatin1Char(' ') + card->pill()->label();
        return out;
    };
    EXPECT_EQ(labels(), (QStringList{ama + " On Shift", kofi + " Active", esi + " Off Shift", yaw + " On Shift"}));
    ASSERT_TRUE(grab(QStringLiteral("staff-list-labels")));
    click(view->onShiftPill());
    EXPECT_EQ(labels(), (QStringList{ama + " On Shift", yaw + " On Shift"}));

    StaffCard *yawCard = nullptr;
    for (auto *card : view->findChildren<StaffCard *>())
        if (card->isVisibleTo(view) && card->memberId() == yaw) yawCard = card;
    ASSERT_TRUE(yawCard);
    click(yawCard, QPoint(yawCard->width() / 2, 20));
    settle();
    auto *profile = current<StaffProfileView>();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->findChild<StaffStatusPill *>()->label(), QStringLiteral("On Shift"));
    click(findByName<QPushButton>(profile, QStringLiteral("profileDeactivate")));
    PhoneAlertDialog *dialog = visibleAlert();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(findByName<QLabel>(dialog, QStringLiteral("dialogMessage"))->text(),
              QStringLiteral("Deactivating this staff member will revoke all system access immediately. Their "
                             "historical data will remain archived.\n\nYaw Boateng is on shift now. Their shift "
                             "stays open, and counts as on shift, until they are clocked out."));
    ASSERT_TRUE(grab(QStringLiteral("staff-profile-deactivate-on-shift")));
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(waitUntil([&] { return current<StaffManagementView>() == view; }));
    // The list reads the repository again once the profile is popped.
    EXPECT_TRUE(waitUntil([&] { return labels() == QStringList{ama + " On Shift"}; }))
        << labels().join(", ").toStdString();
    // Still on shift: counted, and offered on the attendance screen only to clock out.
    EXPECT_TRUE(onShiftNow(AppData::staff().members(), AppData::staff().attendance()).contains(yaw));
    QStringList pickable;
    for (const StaffMember &m : AttendanceView::choosableMembers()) pickable << m.id;
    EXPECT_EQ(pickable, (QStringList{ama, kofi, esi, yaw}));
}

TEST_P(StaffListTest, PlaceholdersShowOnlyUntilTheFirstRefreshOfAnEmptyList) {
    openApp(size());
    signIn();
    server.holdNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/staff"));
    StaffManagementView *view = openList();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->bodyState(), QStringLiteral("loading"));
    ASSERT_TRUE(grab(QStringLiteral("staff-list-loading")));
    // Under load the screen shows its placeholders before its request reaches the server.
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return view->bodyState() == QStringLiteral("empty"); }));
    EXPECT_FALSE(view->firstLoad());
}

TEST_P(StaffListTest, TheMergeKeepsQueuedMembersReplacesOthersInPlaceAndAppendsNewOnes) {
    openApp(size());
    signIn();
    seed(member(QStringLiteral("ST-AMA00001"), QStringLiteral("Ama Owusu")));
    seed(member(QStringLiteral("ST-KOFI0002"), QStringLiteral("Kofi Mensah")));
    // A local rename still queued.
    StaffMember renamed = member(QStringLiteral("ST-AMA00001"), QStringLiteral("Ama Local"));
    AppData::staff().update(renamed);
    flush();
    serverMember(member(QStringLiteral("ST-AMA00001"), QStringLiteral("Ama Server")));
    serverMember(member(QStringLiteral("ST-KOFI0002"), QStringLiteral("Kofi Server")));
    serverMember(member(QStringLiteral("ST-NEW00003"), QStringLiteral("Akua New")));

    StaffManagementView *view = openList();
    ASSERT_NE(view, nullptr);
    runTask(view->refreshFromServer());
    QStringList names;
    for (const StaffMember &m : AppData::staff().members()) names << m.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("Ama Local"), QStringLiteral("Kofi Server"), QStringLiteral("Akua New")}));
    EXPECT_EQ(cardIds(view), (QStringList{QStringLiteral("ST-AMA00001"), QStringLiteral("ST-KOFI0002"),
                                          QStringLiteral("ST-NEW00003")}));
    // Nothing of the merge is queued: at most the rename, which the engine may already have sent.
    flush();
    for (const OpLogEntry &op : ops()) {
        if (op.domain == QStringLiteral("staff")) {
            EXPECT_EQ(op.publicId, std::optional<QString>(QStringLiteral("ST-AMA00001")));
        }
    }
}

// Binding another account while the merge awaits must not write this shop's staff into it.
TEST_P(StaffListTest, TheMergeStopsWhenTheAccountChangesBetweenMembers) {
    openApp(size());
    signIn();
    StaffManagementView *view = openList();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !view->firstLoad(); }));
    serverMember(member(QStringLiteral("ST-ONE00001"), QStringLiteral("First Member")));
    serverMember(member(QStringLiteral("ST-TWO00002"), QStringLiteral("Second Member")));
    const std::optional<QString> shopOwner = AppData::cacheOwner();
    // Other work of the signed-in shop (the dashboard's figures) may move the revision
    // first: the switch waits for the merge's first member.
    QMetaObject::Connection once;
    once = QObject::connect(AppData::notifier(), &AppDataNotifier::revisionChanged, [&] {
        if (!AppData::staff().byId(QStringLiteral("ST-ONE00001"))) return;
        QObject::disconnect(once);
        AppData::setCacheOwner(QStringLiteral("T-ANOTHER"));
    });
    runTask(view->refreshFromServer());
    QObject::disconnect(once);
    AppData::setCacheOwner(shopOwner);
    EXPECT_TRUE(AppData::staff().byId(QStringLiteral("ST-ONE00001")));
    EXPECT_FALSE(AppData::staff().byId(QStringLiteral("ST-TWO00002")));
}

TEST_P(StaffListTest, TheOwnerHiresFromTheGridAndAStaffSessionOnlyOpensProfiles) {
    openApp(size());
    signIn();
    seedTeam();
    StaffManagementView *view = openList();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !view->firstLoad(); }));
    ASSERT_NE(view->addButton(), nullptr);
    EXPECT_TRUE(view->addButton()->isVisible());
    EXPECT_TRUE(hireCardShown(view));
    // A pill of a card being replaced may still await its deletion: look at those shown.
    QList<StaffStatusPill *> pills;
    ASSERT_TRUE(waitUntil([&] {
        pills.clear();
        for (StaffStatusPill *pill : view->findChildren<StaffStatusPill *>())
            if (pill->isVisible()) pills << pill;
        return !pills.isEmpty() && pills.first()->dot()->animating();
    }));
    EXPECT_EQ(pills.first()->label(), QStringLiteral("On Shift"));
    ASSERT_TRUE(grab(QStringLiteral("staff-list")));

    click(view->findChildren<HireStaffCard *>().first());
    settle();
    EXPECT_EQ(path(), QStringLiteral("/staffAdd"));
    nav()->pop();
    settle();

    AppData::setStaffSessionFacts(QStringLiteral("U-9"), QStringLiteral("manager"));
    nav()->pop();
    auto *staffView = openList();
    ASSERT_NE(staffView, nullptr);
    EXPECT_EQ(staffView->addButton(), nullptr);
    EXPECT_FALSE(hireCardShown(staffView));
    StaffCard *card = staffView->findChildren<StaffCard *>().first();
    click(card, QPoint(card->width() / 2, 20));
    settle();
    EXPECT_EQ(path(), QStringLiteral("/staffProfile"));
    AppData::setStaffSessionFacts(std::nullopt, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Phones, StaffListTest, ::testing::Values(kPhoneSmall, kPhoneWide));

} // namespace
