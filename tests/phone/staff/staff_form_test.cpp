// The phone's staff form: its rules, its branch choices and the save with the PIN.

#include "staff_fixture.h"

#include "core/clock.h"
#include "core/network/auth_token_store.h"
#include "features/staff/models/shift_rules.h"
#include "features/staff/views/add_staff_view.h"
#include "features/staff/views/staff_cards.h"
#include "features/staff/views/staff_management_view.h"
#include "phone_widgets/icon_button.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_drop_down.h"
#include "phone_widgets/phone_text_field.h"

#include <QDir>
#include <QFile>

using namespace corvela;
using namespace corvela::test;

namespace {

// Drives the staff form through a real window: a test signs the owner in, opens the form by its
// route, types into the fields and presses save. It then compares the field errors, the current
// route, the repository, the operation log and the requests the fake server received. Where a save
// is expected to queue something, flush() comes before the log is read, and drain() before the
// server's requests are.
class StaffFormTest : public StaffScreenTest {
protected:
    // Without a member the form opens for adding, with one for editing. The result is null when
    // the page on top is not the form, hence the ASSERT_NE in the tests before it is used.
    AddStaffView *openForm(std::optional<StaffMember> m = std::nullopt) {
        return openRoute<AddStaffView>(RouteRequests::staffAdd(std::move(m)));
    }
    // Clears the field first because an edit form opens already filled in. The new text then goes
    // in through typeText, so what the field refuses while typing is refused here too.
    static void fill(PhoneTextField *field, const QString &text) {
        field->edit()->selectAll();
        field->edit()->del();
        typeText(field->edit(), text);
    }
    // Gives phone and email values that pass, so a refusal can come from the name or PIN alone.
    // Role and branch stay as the form chose them.
    void fillAll(AddStaffView *form, const QString &name, const QString &pin) {
        fill(form->nameField(), name);
        fill(form->phoneField(), QStringLiteral("0244111222"));
        fill(form->emailField(), QStringLiteral("ama@corvela.shop"));
        fill(form->pinField(), pin);
    }
    // A file that cannot be opened gives an empty array, so an absent -wal file counts as holding
    // nothing.
    static QByteArray fileBytes(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Operations of other domains are left out, so work queued elsewhere in the app does not
    // disturb the counts.
    static int staffOps() {
        int n = 0;
        for (const OpLogEntry &op : ops())
            if (op.domain == QStringLiteral("staff")) ++n;
        return n;
    }
};

TEST_P(StaffFormTest, TheRulesOfEachMode) {
    openApp(size());
    signIn();
    seed(member(QStringLiteral("ST-AMA00001"), QStringLiteral("Ama Owusu")));
    // A null error means the field must show none. A row with three nulls is a valid form and is
    // expected to save.
    struct Case {
        bool edit;
        const char *name;
        const char *email;
        const char *pin;
        const char *nameError;
        const char *emailError;
        const char *pinError;
    };
    const char *pinMessage = "Enter a 6-digit security code";
    // Adding demands a PIN, while editing takes an empty or blank one as "leave it alone".
    // "12a456" and "12 456" have six characters but five digits, so length is not enough. A name
    // of spaces counts as missing, and "x@" passes as an email because the check is loose.
    const Case cases[] = {
        {false, "Ama", "a@b", "", nullptr, nullptr, pinMessage},
        {false, "Ama", "a@b", "12345", nullptr, nullptr, pinMessage},
        {false, "Ama", "a@b", "123 45", nullptr, nullptr, pinMessage},
        {false, "Ama", "a@b", "12a456", nullptr, nullptr, pinMessage},
        {false, "   ", "", "123456", "Please enter the staff member's name", "Email address is required", nullptr},
        {false, "Ama", "ama.corvela.shop", "123456", nullptr, "Enter a valid email address", nullptr},
        {true, "Ama", "x@", "", nullptr, nullptr, nullptr},
        {true, "Ama", "x@", "   ", nullptr, nullptr, nullptr},
        {true, "Ama", "x@", "12345", nullptr, nullptr, pinMessage},
        {true, "Ama", "x@", "12 456", nullptr, nullptr, pinMessage},
    };
    for (const Case &c : cases) {
        // The member is read from the repository again for each edit row, since an earlier valid
        // row has saved its changes to it.
        AddStaffView *form = openForm(c.edit ? std::optional(*AppData::staff().byId(QStringLiteral("ST-AMA00001")))
                                             : std::nullopt);
        ASSERT_NE(form, nullptr);
        fill(form->nameField(), QString::fromLatin1(c.name));
        fill(form->phoneField(), QStringLiteral("0244111222"));
        fill(form->emailField(), QString::fromLatin1(c.email));
        fill(form->pinField(), QString::fromLatin1(c.pin));
        const bool valid = !c.nameError && !c.emailError && !c.pinError;
        // The errors are read right after this click, before any wait: a valid form closes itself
        // a little later, and its fields must not be touched after that.
        click(form->saveButton());
        auto expect = [&](PhoneTextField *field, const char *error) {
            EXPECT_EQ(field->error(), error ? std::optional(QString::fromLatin1(error)) : std::nullopt)
                << c.name << "/" << c.email << "/" << c.pin;
        };
        expect(form->nameField(), c.nameError);
        expect(form->emailField(), c.emailError);
        expect(form->pinField(), c.pinError);
        if (c.edit && c.pinError) {
            ASSERT_TRUE(grab(QStringLiteral("staff-form-edit-messages")));
        }
        if (!c.edit && c.nameError) {
            ASSERT_TRUE(grab(QStringLiteral("staff-form-add-messages")));
        }
        if (valid) {
            // A valid form saves and closes itself.
            ASSERT_TRUE(waitUntil([&] { return path() == QStringLiteral("/home"); })) << c.pin;
        } else {
            // A refused form stays on top and is popped here, so the next row starts from home
            // just as it does after a save.
            EXPECT_FALSE(form->saving());
            EXPECT_EQ(path(), QStringLiteral("/staffAdd"));
            nav()->pop();
        }
        settle();
    }
    // The PIN field takes no seventh character and hides what it holds until the eye shows it.
    AddStaffView *form = openForm();
    // Typed without clearing, as a new form's PIN field is empty: seven digits go in and "123456"
    // stays.
    typeText(form->pinField()->edit(), QStringLiteral("1234567"));
    EXPECT_EQ(form->pinField()->text(), QStringLiteral("123456"));
    EXPECT_EQ(form->pinField()->edit()->echoMode(), QLineEdit::Password);
    click(form->eyeButton());
    EXPECT_EQ(form->pinField()->edit()->echoMode(), QLineEdit::Normal);
    click(form->eyeButton());
    EXPECT_EQ(form->pinField()->edit()->echoMode(), QLineEdit::Password);
}

// The member signs in with this phone, so it gets at least the check a customer's gets;
// names keep to the shared limit.
TEST_P(StaffFormTest, APhoneNoOneCanSignInWithAndAnOverlongNameAreRefused) {
    openApp(size());
    signIn();
    // The emoji comes as a picker commits it; no key types it.
    auto name = [](AddStaffView *form, const QString &text) {
        form->nameField()->edit()->selectAll();
        form->nameField()->edit()->del();
        commitText(form->nameField()->edit(), text);
    };
    // Eighty characters with an emoji among them; one more is too many.
    const QString fits = QStringLiteral("Ama \U0001F9FA") + QString(75, QLatin1Char('x'));
    // The limit counts characters, not QString units. "Ama " is 4, the emoji 1 and the x's 75,
    // which makes 80, though size() gives 81 because the emoji takes two units. A check on size()
    // would refuse the name that has to fit; this one is 81 characters.
    const QString longName = fits + QLatin1Char('x');
    // Letters and a number of four digits are invalid, and blanks count as missing. The last row's
    // phone has spaces between its digits and is accepted, so the name is the one thing wrong
    // there.
    const struct {
        QString name;
        const char *phone, *nameError, *phoneError;
    } cases[] = {
        {QStringLiteral("Ama"), "abcd", nullptr, "Enter a valid phone number"},
        {QStringLiteral("Ama"), "0244", nullptr, "Enter a valid phone number"},
        {QStringLiteral("Ama"), "  ", nullptr, "Phone number is required"},
        {longName, "024 411 1222", "Keep the name to 80 characters or fewer", nullptr},
    };
    for (const auto &c : cases) {
        AddStaffView *form = openForm();
        ASSERT_NE(form, nullptr);
        // Everything is made valid first, then the row's name and phone replace two of the values,
        // so an error can be traced to the row.
        fillAll(form, QStringLiteral("Ama"), QStringLiteral("123456"));
        name(form, c.name);
        fill(form->phoneField(), QString::fromLatin1(c.phone));
        click(form->saveButton());
        EXPECT_EQ(form->nameField()->error(), c.nameError ? std::optional(QString::fromLatin1(c.nameError)) : std::nullopt);
        EXPECT_EQ(form->phoneField()->error(), c.phoneError ? std::optional(QString::fromLatin1(c.phoneError)) : std::nullopt)
            << c.phone;
        // The loop variable is a reference, so its address tells the first row from the others and
        // the picture is taken once.
        if (&c == &cases[0]) {
            ASSERT_TRUE(grab(QStringLiteral("staff-form-bad-phone")));
        }
        EXPECT_EQ(path(), QStringLiteral("/staffAdd"));
        EXPECT_EQ(staffOps(), 0);
        nav()->pop();
        settle();
    }
    // The name of exactly 80 characters has to go through, which pins the limit from the other
    // side.
    AddStaffView *form = openForm();
    fillAll(form, QStringLiteral("Ama"), QStringLiteral("123456"));
    name(form, fits);
    click(form->saveButton());
    EXPECT_EQ(form->nameField()->error(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return path() == QStringLiteral("/home"); }));
}

TEST_P(StaffFormTest, BranchChoicesAlwaysHoldTheCurrentBranch) {
    openApp(size());
    signIn();
    // With no branch seeded, the main branch is still offered under its own name.
    EXPECT_EQ(AddStaffView::branchChoices(QStringLiteral("BR-MAIN")),
              (QList<std::pair<QString, QString>>{{QStringLiteral("BR-MAIN"), QStringLiteral("Main Branch")}}));
    // The active branch is offered by name. The pending one appears because it is the current
    // branch, and then as "Current branch" instead of its stored name.
    seedBranch(QStringLiteral("BR-EAST"), QStringLiteral("East Legon"));
    seedBranch(QStringLiteral("BR-NEW"), QStringLiteral("Pending Place"), BranchStatus::pending);
    EXPECT_EQ(AddStaffView::branchChoices(QStringLiteral("BR-NEW")),
              (QList<std::pair<QString, QString>>{{QStringLiteral("BR-EAST"), QStringLiteral("East Legon")},
                                                  {QStringLiteral("BR-NEW"), QStringLiteral("Current branch")}}));
    // A current branch that is active is listed once, and the pending one drops out now that it is
    // nobody's current choice.
    EXPECT_EQ(AddStaffView::branchChoices(QStringLiteral("BR-EAST")),
              (QList<std::pair<QString, QString>>{{QStringLiteral("BR-EAST"), QStringLiteral("East Legon")}}));

    StaffMember pending = member(QStringLiteral("ST-AMA00001"), QStringLiteral("Ama Owusu"));
    pending.branchPublicId = QStringLiteral("BR-NEW");
    seed(pending);
    // The box must open on the member's own branch and carry its identifier as data, or an
    // untouched form would show a different branch from the one stored.
    AddStaffView *form = openForm(pending);
    EXPECT_EQ(form->branchBox()->currentText(), QStringLiteral("Current branch"));
    EXPECT_EQ(form->branchBox()->currentData().toString(), QStringLiteral("BR-NEW"));
}

// The owner's whole road: list, form, PIN "123456", saved, back on the list, sent.
TEST_P(StaffFormTest, AddingWithAPinSendsItOnceAndLeavesItNowhere) {
    const QString pin = QStringLiteral("123456");
    // Installed before the app opens, so messages from start-up and sign-in are captured as well.
    LogCapture logs;
    openApp(size());
    signIn();
    auto *list = openRoute<StaffManagementView>(RouteRequests::staffManagement());
    ASSERT_NE(list, nullptr);
    // The list's first load has to end before the add button is pressed, so the checks on its
    // cards are not mixed up with that load.
    ASSERT_TRUE(waitUntil([&] { return !list->firstLoad(); }));
    click(list->addButton());
    settle();
    auto *form = current<AddStaffView>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->roleBox()->currentText(), QStringLiteral("Sales"));
    // The spaces around the name are there to be trimmed: the stored member and the snack bar must
    // both read "Akua Asante".
    fillAll(form, QStringLiteral("  Akua Asante "), pin);
    ASSERT_TRUE(grab(QStringLiteral("staff-form-add")));
    // Taps after the first valid one do nothing: one member, one PIN.
    click(form->saveButton());
    click(form->saveButton());
    // The form reports saved before it leaves the screen. The disabled button and the cleared PIN
    // are checked in that gap.
    ASSERT_TRUE(waitUntil([&] { return form->saved(); }));
    click(form->saveButton());
    EXPECT_TRUE(form->saveButton()->text().endsWith(QStringLiteral("Saved")));
    EXPECT_FALSE(form->saveButton()->isEnabled());
    // text() returns a line edit's real content even when it is masked, so this passes only if the
    // PIN field has been emptied, not merely hidden.
    for (const QString &text : shownTexts()) EXPECT_FALSE(text.contains(pin)) << text.toStdString();
    ASSERT_TRUE(waitUntil([&] { return path() == QStringLiteral("/staffManagement"); }));
    SnackBar *bar = waitForSnackBar(nav());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->message(), QStringLiteral("Akua Asante has been added to staff"));
    ASSERT_EQ(AppData::staff().members().size(), 1);
    const StaffMember added = AppData::staff().members().first();
    EXPECT_EQ(added.name, QStringLiteral("Akua Asante"));
    // A new hire's starting values.
    EXPECT_TRUE(added.id.startsWith(QStringLiteral("ST-")));
    EXPECT_EQ(added.status, StaffStatus::active);
    EXPECT_EQ(added.performanceRating, 5.0);
    EXPECT_EQ(added.shiftReliability, 100);
    EXPECT_EQ(added.reliabilityLabel, QStringLiteral("New Hire"));
    EXPECT_EQ(added.reliabilityNote, QStringLiteral("Just onboarded"));
    EXPECT_EQ(added.metric1Value, QStringLiteral("\u2014"));
    EXPECT_EQ(added.metric2Value, QStringLiteral("0h"));
    EXPECT_EQ(added.workLocation, QStringLiteral("Main Branch"));
    EXPECT_EQ(added.branchPublicId, QStringLiteral("BR-MAIN"));
    EXPECT_EQ(added.joinedDate, joinedDateText(Clock::now()));
    EXPECT_EQ(list->filteredMembers().size(), 1);
    // Cards are rebuilt after the repository changes, and a replaced one may linger for a moment,
    // so the visible ones are counted until exactly one is left.
    EXPECT_TRUE(waitUntil([&] {
        int shown = 0;
        for (auto *card : list->findChildren<StaffCard *>()) shown += card->isVisibleTo(list) ? 1 : 0;
        return shown == 1;
    }));

    flush();
    ASSERT_EQ(staffOps(), 1);
    const OpLogEntry op = lastOp();
    EXPECT_EQ(op.verb, QStringLiteral("create"));
    EXPECT_FALSE(op.payloadJson.contains(pin));
    // Until it is sent, the PIN waits in the token store under the operation's identifier, while
    // the payload in the log goes without it.
    EXPECT_EQ(runTask(AuthTokenStore().readPendingPin(op.opId)), pin);
    // Recent writes may sit in the write-ahead log. The checkpoint copies them into the main file,
    // and both files are then searched byte by byte for the PIN.
    runTask(AppData::db().read([](DbConnection &c) { c.exec(QStringLiteral("PRAGMA wal_checkpoint(FULL)")); }));
    for (const QString &suffix : {QString(), QStringLiteral("-wal")})
        EXPECT_FALSE(fileBytes(AppData::db().filePath() + suffix).contains(pin.toUtf8())) << suffix.toStdString();

    drain();
    const auto creates = server.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/shop/staff"));
    ASSERT_EQ(creates.size(), 1);
    // The PIN joins the request body when the operation is sent. The operation's identifier serves
    // as the idempotency key, and the stored PIN is gone afterwards.
    EXPECT_EQ(creates.first().json().value("tempPin", std::string()), "123456");
    EXPECT_EQ(creates.first().idempotencyKey, op.opId);
    EXPECT_FALSE(runTask(AuthTokenStore().readPendingPin(op.opId)));
    // Checked after drain(), so that messages logged while sending are covered too.
    for (const QString &line : LogCapture::lines()) EXPECT_FALSE(line.contains(pin)) << line.toStdString();
    for (const QString &line : log.blocks) EXPECT_FALSE(line.contains(pin));
}

TEST_P(StaffFormTest, AnEditWithoutAPinSendsNoPinAndTheListShowsTheChange) {
    openApp(size());
    signIn();
    seedBranch(QStringLiteral("BR-EAST"), QStringLiteral("East Legon"));
    StaffMember ama = member(QStringLiteral("ST-AMA00001"), QStringLiteral("Ama Owusu"));
    ama.shiftNote = QStringLiteral("Morning");
    // Server and phone both hold the member. seed queues nothing, so the edit is what lastOp()
    // finds later.
    serverMember(ama);
    seed(ama);
    AddStaffView *form = openForm(ama);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->pinField()->text().isEmpty());
    fill(form->nameField(), QStringLiteral("Ama Serwaa"));
    form->roleBox()->setCurrentIndex(form->roleBox()->findText(QStringLiteral("Manager")));
    form->branchBox()->setCurrentIndex(form->branchBox()->findData(QStringLiteral("BR-EAST")));
    // Setting a combo box's index from code does not emit activated, which Qt keeps for a choice
    // made by the user, so the test emits it itself.
    emit form->branchBox()->activated(form->branchBox()->currentIndex());
    ASSERT_TRUE(grab(QStringLiteral("staff-form-edit")));
    click(form->saveButton());
    ASSERT_TRUE(waitUntil([&] { return path() == QStringLiteral("/home"); }));
    EXPECT_EQ(waitForSnackBar(nav())->message(), QStringLiteral("Staff member updated"));
    const StaffMember stored = *AppData::staff().byId(ama.id);
    EXPECT_EQ(stored.name, QStringLiteral("Ama Serwaa"));
    EXPECT_EQ(stored.role, StaffRole::manager);
    // The work location follows the chosen branch's name. The shift note and joined date were not
    // edited and must survive, so the save has to build on the existing member.
    EXPECT_EQ(stored.workLocation, QStringLiteral("East Legon"));
    EXPECT_EQ(stored.shiftNote, QStringLiteral("Morning"));
    EXPECT_EQ(stored.joinedDate, ama.joinedDate);
    flush();
    EXPECT_EQ(lastOp().verb, QStringLiteral("update"));
    EXPECT_FALSE(runTask(AuthTokenStore().readPendingPin(lastOp().opId)));
    drain();
    const auto puts = server.requestsTo(QStringLiteral("PUT"), QStringLiteral("/api/v1/shop/staff/ST-AMA00001"));
    ASSERT_EQ(puts.size(), 1);
    // The key must be absent altogether; an empty value would not do.
    EXPECT_FALSE(puts.first().json().contains("tempPin"));
}

// A member removed while its form was open: nothing is written and the form says so.
TEST_P(StaffFormTest, EditingAMemberThatIsGoneWritesNothing) {
    openApp(size());
    signIn();
    const StaffMember ama = member(QStringLiteral("ST-AMA00001"), QStringLiteral("Ama Owusu"));
    seed(ama);
    AddStaffView *form = openForm(ama);
    // Removed after the form has opened, so the form still holds its own copy and takes the name
    // in its message from there.
    AppData::staff().remove(ama.id);
    flush();
    // Counted after the flush, so whatever the removal itself queued is already included and any
    // increase would come from the save.
    const int before = staffOps();
    fill(form->pinField(), QStringLiteral("654321"));
    click(form->saveButton());
    ASSERT_TRUE(waitUntil([&] { return path() == QStringLiteral("/home"); }));
    EXPECT_EQ(waitForSnackBar(nav())->message(), QStringLiteral("Ama Owusu is no longer on your staff. Nothing was saved."));
    flush();
    EXPECT_EQ(staffOps(), before);
    EXPECT_FALSE(AppData::staff().byId(ama.id));
}

// A failed write: the form says why, keeps what was typed, and a retry adds the same member.
TEST_P(StaffFormTest, AFailedWriteIsShownAndTheRetryKeepsTheIdentifier) {
    openApp(size());
    signIn();
    AddStaffView *form = openForm();
    ASSERT_NE(form, nullptr);
    // The trigger makes SQLite abort inserts into the staff table with this text, which the form
    // must pass on in its failure message. It is created after the form opens and stays until it
    // is dropped before the retry.
    sql(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON staff_members BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    fillAll(form, QStringLiteral("Akua Asante"), QStringLiteral("123456"));
    click(form->saveButton());
    ASSERT_TRUE(waitUntil([&] { return !form->failureText().isEmpty(); }));
    EXPECT_TRUE(form->failureText().contains(QStringLiteral("disk full"))) << form->failureText().toStdString();
    EXPECT_FALSE(form->saving());
    EXPECT_FALSE(form->saved());
    EXPECT_TRUE(form->saveButton()->isEnabled());
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("Akua Asante"));
    EXPECT_EQ(form->pinField()->text(), QStringLiteral("123456"));
    // The failed insert must leave no member behind in the repository's list, or the retry would
    // end with two.
    EXPECT_TRUE(AppData::staff().members().isEmpty());
    EXPECT_EQ(path(), QStringLiteral("/staffAdd"));

    sql(QStringLiteral("DROP TRIGGER refuse"));
    click(form->saveButton());
    ASSERT_TRUE(waitUntil([&] { return path() == QStringLiteral("/home"); }));
    ASSERT_EQ(AppData::staff().members().size(), 1);
    flush();
    // One operation in total: the failed attempt queued none, and the one from the retry names the
    // stored member.
    EXPECT_EQ(staffOps(), 1);
    EXPECT_EQ(lastOp().publicId, AppData::staff().members().first().id);
}

// Runs the tests at both phone sizes; grab() puts the width in the picture's file name to tell
// them apart.
INSTANTIATE_TEST_SUITE_P(Phones, StaffFormTest, ::testing::Values(kPhoneSmall, kPhoneWide));

} // namespace
