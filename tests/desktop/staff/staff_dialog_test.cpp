/*
 * Drives the staff add and edit dialog through its own widgets and checks what it refuses, what it
 * returns and how it words the PIN box. A test starts the dialog as a task, types or clicks in
 * fields found by name, then runs the task to get its result: a member with an optional PIN after
 * a submit, nothing after Cancel or Escape. Branches have to be seeded before the dialog opens,
 * since its branch choices are checked straight away. The task is held until the dialog is
 * answered, because it carries the result.
 */
#include "people_fixture.h"

#include "desktop/controls/info_bar.h"
#include "desktop/controls/password_box.h"
#include "desktop/pages/staff/staff_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace corvela::test {
namespace {

using desk::StaffDialogResult;

class StaffDialogTest : public PeopleUiTest {
protected:
    // These tests open no page, so nothing else would show the window that the dialog is opened
    // over.
    void SetUp() override {
        PeopleUiTest::SetUp();
        window_->show();
    }
    // No member gives the add form, a member gives the edit form. The dialog is already up when
    // this returns, so a caller can use the fields at once and run the task last. The check is an
    // EXPECT because an ASSERT cannot be used in a function that returns a value.
    QCoro::Task<std::optional<StaffDialogResult>> openDialogFor(const std::optional<StaffMember> &m = std::nullopt) {
        auto task = desk::showStaffDialog(window_.get(), m);
        EXPECT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
        return task;
    }
    // Looks in whichever dialog is open now, so the same call works for each dialog a loop opens.
    // Combo boxes and buttons have to name their type.
    template <typename T = QLineEdit> T *field(const char *name) {
        return findByName<T>(openDialog(), QString::fromLatin1(name));
    }
    // Clears the box by keyboard before typing, so an empty text leaves it empty. Real key
    // presses, unlike setText(), also pass through whatever limits the box puts on typing.
    void type(const char *name, const QString &text) {
        auto *box = field(name);
        box->selectAll();
        pressKey(box, Qt::Key_Delete);
        typeText(box, text);
    }
    void submit() { click(field<QPushButton>("staffDialogSubmit")); }
    // Joins title and message, as in "Check the details: Enter a name." A missing dialog, a
    // missing bar and a hidden bar all give an empty string, so none of them can match an expected
    // warning.
    QString warning() {
        auto *bar = openDialog() ? findByName<desk::InfoBar>(openDialog(), QStringLiteral("dialogWarning")) : nullptr;
        return bar && bar->isVisible() ? bar->title() + QStringLiteral(": ") + bar->message() : QString();
    }
};

// Each row is typed into a fresh add dialog and submitted; the first failing check
// names the message and the dialog stays open with every value kept.
TEST_F(StaffDialogTest, ChecksInOrderWithTheirMessages) {
    // Rows with several bad values fix the order of the checks: name, PIN length, phone, email.
    // The first row is wrong in all four and reports the name; "Kofi" with no phone, five digits
    // and "bad" reports the PIN. The phone message also depends on the PIN: "0244" with a PIN is
    // told that staff sign in with it, without one that it may be left empty.
    const struct {
        const char *name, *phone, *pin, *email, *message;
    } cases[] = {
        {"", "0244", "12", "x", "Enter a name."},
        {"   ", "", "", "", "Enter a name."},
        {"Kofi", "0244", "12345", "", "The PIN must be exactly 6 digits."},
        {"Kofi", "0244", "1234567", "", "The PIN must be exactly 6 digits."},
        {"Kofi", "0244", "12a456", "", "The PIN must be exactly 6 digits."},
        {"Kofi", "0244", "12 456", "", "The PIN must be exactly 6 digits."},
        {"Kofi", "", "12345", "bad", "The PIN must be exactly 6 digits."},
        {"Kofi", "", "123456", "", "Staff sign in with their phone number. Add one to give them a PIN."},
        {"Kofi", "  ", "123456", "bad", "Staff sign in with their phone number. Add one to give them a PIN."},
        // They sign in with the phone: it gets the customer's check, and with a PIN it is
        // not optional.
        {"Kofi", "abcd", "123456", "", "Enter a valid phone number. Staff sign in with it."},
        {"Kofi", "0244", "123456", "", "Enter a valid phone number. Staff sign in with it."},
        {"Kofi", "0244", "", "", "Enter a valid phone number or leave it empty."},
        {"Kofi", "+233 24 123 4567 8901 2", "", "", "Enter a valid phone number or leave it empty."},
        {"Kofi", "0244 123 456", "", "kofi.example.com", "Enter a valid email or leave it empty."},
        {"Kofi", "", "", "kofi at shop", "Enter a valid email or leave it empty."},
    };
    for (const auto &c : cases) {
        auto task = openDialogFor();
        type("staffName", QString::fromUtf8(c.name));
        type("staffPhone", QString::fromUtf8(c.phone));
        type("staffPin", QString::fromUtf8(c.pin));
        type("staffEmail", QString::fromUtf8(c.email));
        submit();
        // Gives a dialog that took the input the chance to close, so the next check would notice
        // it.
        QCoreApplication::processEvents();
        ASSERT_TRUE(openDialog()) << c.message;
        // The loop variable is a reference into the array, so its address tells the first row
        // apart; only that row saves a picture.
        if (&c == &cases[0]) {
            EXPECT_TRUE(saveGrab(window_.get(), QStringLiteral(CORVELA_PICTURES_DIR "/staff-dialog-refused.png")));
        }
        EXPECT_EQ(warning(), QStringLiteral("Check the details: ") + QString::fromUtf8(c.message)) << c.name << "/" << c.pin;
        // "1234567" and "12a456" are still there in full: the box neither cuts nor filters what is
        // typed, and the rule is applied on submit.
        EXPECT_EQ(field("staffPin")->text(), QString::fromUtf8(c.pin));
        EXPECT_EQ(field("staffEmail")->text(), QString::fromUtf8(c.email));
        click(field<QPushButton>("staffDialogCancel"));
        EXPECT_FALSE(runTask(std::move(task)));
    }
}

// Accepted input: a PIN with blanks around it, an empty PIN with an empty phone, any
// email with an at sign.
TEST_F(StaffDialogTest, AcceptsAndBuildsANewMember) {
    seedBranch(QStringLiteral("BR-MAIN"), QStringLiteral("Main Branch"));
    seedBranch(QStringLiteral("BR-EAST0001"), QStringLiteral("East Legon"));
    // An empty PIN has to come back as no value rather than as an empty string.
    const struct {
        const char *phone, *pin, *email;
        std::optional<QString> savedPin;
    } cases[] = {{"0244000111", "  123456 ", "kofi@shop.gh", QStringLiteral("123456")},
                 {"", "", "", std::nullopt},
                 {" 0201 234 567 ", "", "@", std::nullopt}};
    for (const auto &c : cases) {
        auto task = openDialogFor();
        EXPECT_EQ(openDialog()->windowTitle(), QStringLiteral("Add staff member"));
        EXPECT_EQ(openDialog()->focusWidget(), field("staffName"));
        EXPECT_EQ(field<QComboBox>("staffRole")->currentText(), QStringLiteral("Sales"));
        EXPECT_EQ(field<QComboBox>("staffBranch")->currentText(), QStringLiteral("Main Branch"));
        typeText(field("staffName"), QStringLiteral("  Kofi Mensah "));
        typeText(field("staffPhone"), QString::fromUtf8(c.phone));
        typeText(field("staffEmail"), QString::fromUtf8(c.email));
        // The role and branch by keyboard: Manager is above Sales; East Legon is second.
        pressKey(field<QComboBox>("staffRole"), Qt::Key_Up);
        // One key press moves one item, so the role and branch expected below depend on the
        // starting choices checked above.
        pressKey(field<QComboBox>("staffBranch"), Qt::Key_Down);
        typeText(field("staffPin"), QString::fromUtf8(c.pin));
        EXPECT_EQ(field("staffPin")->echoMode(), QLineEdit::Password);
        pressKey(field("staffPin"), Qt::Key_Return); // Enter in the PIN box submits
        const auto result = runTask(std::move(task));
        ASSERT_TRUE(result) << c.pin;
        EXPECT_EQ(result->pin, c.savedPin);
        const StaffMember &m = result->member;
        EXPECT_TRUE(m.id.startsWith(QStringLiteral("ST-")));
        // Three characters of prefix and eight more.
        EXPECT_EQ(m.id.size(), 11);
        EXPECT_EQ(m.name, QStringLiteral("Kofi Mensah"));
        // Only the outer blanks go: " 0201 234 567 " is saved as "0201 234 567".
        EXPECT_EQ(m.phone, QString::fromUtf8(c.phone).trimmed());
        EXPECT_EQ(m.email, QString::fromUtf8(c.email));
        EXPECT_EQ(m.role, StaffRole::manager);
        EXPECT_EQ(m.branchPublicId, QStringLiteral("BR-EAST0001"));
        EXPECT_EQ(m.workLocation, QStringLiteral("East Legon"));
        // The date comes from the fixture's clock, which stands at 14 December 2026.
        EXPECT_EQ(m.joinedDate, QStringLiteral("December 14, 2026"));
        EXPECT_EQ(m.status, StaffStatus::active);
        EXPECT_EQ(m.performanceRating, 5.0);
        EXPECT_EQ(m.shiftReliability, 100);
        EXPECT_EQ(m.reliabilityLabel, QStringLiteral("New Hire"));
        EXPECT_EQ(m.reliabilityNote, QStringLiteral("Just onboarded"));
        EXPECT_EQ(m.metric1Label, QStringLiteral("Efficiency"));
        EXPECT_EQ(m.metric1Value, QStringLiteral("\u2014"));
        EXPECT_EQ(m.metric2Label, QStringLiteral("Hours"));
        EXPECT_EQ(m.metric2Value, QStringLiteral("0h"));
        EXPECT_FALSE(m.deactivated);
        EXPECT_TRUE(m.attendance.isEmpty());
    }
}

TEST_F(StaffDialogTest, EditKeepsTheRecordAndFallsBackToAnActiveBranch) {
    seedBranch(QStringLiteral("BR-MAIN"), QStringLiteral("Main Branch"));
    seedBranch(QStringLiteral("BR-EAST0001"), QStringLiteral("East Legon"));
    seedBranch(QStringLiteral("BR-WAIT0001"), QStringLiteral("Tema"), BranchStatus::pending);
    StaffMember kofi = member(QStringLiteral("ST-KOFI0001"), QStringLiteral("Kofi Mensah"), StaffRole::auditing);
    kofi.branchPublicId = QStringLiteral("BR-WAIT0001");
    kofi.workLocation = QStringLiteral("Tema");
    // Rating, status and joined date all differ from what a new member gets, so a record built
    // afresh instead of copied would fail the checks at the end.
    kofi.performanceRating = 4.2;
    kofi.status = StaffStatus::onShift;
    kofi.email = QStringLiteral("kofi@shop.gh");
    auto task = openDialogFor(kofi);
    EXPECT_EQ(openDialog()->windowTitle(), QStringLiteral("Edit Kofi Mensah"));
    EXPECT_EQ(field<QPushButton>("staffDialogSubmit")->text(), QStringLiteral("Save"));
    EXPECT_EQ(field("staffName")->text(), QStringLiteral("Kofi Mensah"));
    EXPECT_EQ(field("staffEmail")->text(), QStringLiteral("kofi@shop.gh"));
    // The box starts empty on an edit, and leaving it so returns no PIN.
    EXPECT_TRUE(field("staffPin")->text().isEmpty());
    EXPECT_EQ(field<QComboBox>("staffRole")->currentText(), QStringLiteral("Auditing"));
    // The pending branch is no choice: the first active branch stands in.
    const auto *branches = field<QComboBox>("staffBranch");
    ASSERT_EQ(branches->count(), 2);
    EXPECT_EQ(branches->currentText(), QStringLiteral("Main Branch"));
    ASSERT_TRUE(grab(QStringLiteral("staff-edit-dialog")));
    submit();
    const auto result = runTask(std::move(task));
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->pin);
    EXPECT_EQ(result->member.id, kofi.id);
    EXPECT_EQ(result->member.branchPublicId, QStringLiteral("BR-MAIN"));
    // The work location follows the chosen branch, so "Tema" is replaced together with the branch
    // id.
    EXPECT_EQ(result->member.workLocation, QStringLiteral("Main Branch"));
    EXPECT_EQ(result->member.performanceRating, 4.2);
    EXPECT_EQ(result->member.status, StaffStatus::onShift);
    EXPECT_EQ(result->member.joinedDate, kofi.joinedDate);
}

TEST_F(StaffDialogTest, NoActiveBranchKeepsTheMembersBranch) {
    seedBranch(QStringLiteral("BR-WAIT0001"), QStringLiteral("Tema"), BranchStatus::pending);
    // Shows that the pending branch really was stored, so the empty list below is due to its
    // status and not to a failed seed.
    ASSERT_EQ(AppData::branches().branches().size(), 1);
    StaffMember kofi = member(QStringLiteral("ST-KOFI0001"), QStringLiteral("Kofi Mensah"));
    kofi.branchPublicId = QStringLiteral("BR-GONE0001");
    auto task = openDialogFor(kofi);
    EXPECT_EQ(field<QComboBox>("staffBranch")->count(), 0);
    submit();
    const auto result = runTask(std::move(task));
    ASSERT_TRUE(result);
    // With nothing to choose, both the id and the location stay as they were on the record, even
    // though no stored branch has that id.
    EXPECT_EQ(result->member.branchPublicId, QStringLiteral("BR-GONE0001"));
    EXPECT_EQ(result->member.workLocation, QStringLiteral("Main Branch"));
}

TEST_F(StaffDialogTest, PinLabelsForAddAndEdit) {
    auto add = openDialogFor();
    ASSERT_TRUE(grab(QStringLiteral("staff-add-dialog")));
    // Reads the dialog open at the time of the call, so it serves the add form and then the edit
    // form.
    auto labels = [] {
        QStringList out;
        for (QLabel *l : openDialog()->findChildren<QLabel *>()) out << l->text();
        return out;
    };
    EXPECT_TRUE(labels().contains(QStringLiteral("Sign-in PIN (6 digits)")));
    EXPECT_TRUE(labels().contains(QStringLiteral("Leave empty if they will not use the app.")));
    EXPECT_TRUE(labels().contains(QStringLiteral("Used to sign in.")));
    // Escape goes to whichever widget has the focus and has to end the dialog as Cancel does, with
    // no result.
    pressKeyOnFocus(Qt::Key_Escape);
    EXPECT_FALSE(runTask(std::move(add)));
    auto edit = openDialogFor(member(QStringLiteral("ST-KOFI0001"), QStringLiteral("Kofi Mensah")));
    EXPECT_TRUE(labels().contains(QStringLiteral("New PIN (leave empty to keep the current one)")));
    EXPECT_TRUE(labels().contains(QStringLiteral("Changing it signs them out everywhere.")));
    click(field<QPushButton>("staffDialogCancel"));
    EXPECT_FALSE(runTask(std::move(edit)));
}

} // namespace
} // namespace corvela::test
