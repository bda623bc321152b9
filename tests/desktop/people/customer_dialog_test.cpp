/*
 * Tests the dialog that adds and edits a customer, first through the customers page and then by
 * calling showCustomerDialog directly. The dialog checks the name, then the form of the phone
 * number, then whether another customer has that number; the first failure is shown and the dialog
 * stays open with what was typed. The direct call gives a task that yields the edited customer, or
 * nothing after Cancel.
 */
#include "people_fixture.h"

#include "desktop/pages/customers/customer_dialog.h"
#include "desktop/pages/customers/customers_page.h"

#include <QPointer>
#include <QPushButton>

namespace corvela::test {
namespace {

using namespace desk;

class CustomerDialogTest : public PeopleTest {
protected:
    void SetUp() override {
        PeopleTest::SetUp();
        // Ama's number is the one that the duplicate checks run into. Her record is also the one
        // edited in the last test.
        AppData::customers().add(person(QStringLiteral("CUS-AMA"), QStringLiteral("Ama Mensah"), QStringLiteral("0244000111")), false);
        flush();
    }
};

TEST_F(CustomerDialogTest, NewCustomerChecksItsFieldsInOrderWithTheExactTexts) {
    struct Case {
        const char *name;
        const char *phone;
        const char *error; // empty: accepted
    };
    // The phone rows sit on the limits. Six digits fail and seven pass; twenty pass after a plus,
    // and twenty-one fail with or without one. A plus is accepted only as the first character. For
    // duplicates, +233 stands in for the leading 0, so "+233 24 400 0111" is Ama's 0244000111,
    // while a number ending in 0112 is free.
    const Case cases[] = {
        {"", "", "Enter a name."},
        {"   ", "0241234567", "Enter a name."},
        {"", "12", "Enter a name."}, // the name is checked first
        {"Kofi", "024123", "Enter a valid phone number or leave it empty."},
        {"Kofi", "0241234", ""},
        {"Kofi", "  0241235  ", ""}, // trimmed before the check
        {"Kofi", "+233 24 123-4567", ""},
        {"Kofi", "0+24123456", "Enter a valid phone number or leave it empty."},
        {"Kofi", "++24123456", "Enter a valid phone number or leave it empty."},
        {"Kofi", "+12345678901234567890", ""},
        {"Kofi", "+123456789012345678901", "Enter a valid phone number or leave it empty."},
        {"Kofi", "123456789012345678901", "Enter a valid phone number or leave it empty."},
        {"Kofi", "024 abc 4567", "Enter a valid phone number or leave it empty."},
        {"Kofi", "0244000111", "Ama Mensah already uses this phone number."},
        {"Kofi", " 0244000111 ", "Ama Mensah already uses this phone number."},
        {"Kofi", "024 400 0111", "Ama Mensah already uses this phone number."}, // the number in another form
        {"Kofi", "+233 24 400 0111", "Ama Mensah already uses this phone number."},
        {"Kofi", "024 400 0112", ""},
    };
    auto *page = openPage<CustomersPage>();
    for (const Case &c : cases) {
        const QString label = QStringLiteral("%1 / %2").arg(QLatin1String(c.name), QLatin1String(c.phone));
        // Taken anew for each case, so a refused case can show that nothing was added and an
        // accepted one that exactly one was.
        const qsizetype before = AppData::customers().customers().size();
        click(command(page, QStringLiteral("New customer")));
        QPointer<ContentDialog> dialog = waitForDialog();
        ASSERT_TRUE(dialog) << label.toStdString();
        fill(dialog, QStringLiteral("customerName"), QString::fromUtf8(c.name));
        fill(dialog, QStringLiteral("customerPhone"), QString::fromUtf8(c.phone));
        click(findByName<QPushButton>(dialog, QStringLiteral("formSubmit")));
        // An empty text starts with the terminating NUL, so this tests whether the case expects an
        // error.
        if (*c.error) {
            ASSERT_TRUE(dialog && dialog->isVisible()) << label.toStdString();
            EXPECT_EQ(dialogError(dialog), QString::fromUtf8(c.error)) << label.toStdString();
            // The typed values stay.
            EXPECT_EQ(findByName<QLineEdit>(dialog, QStringLiteral("customerPhone"))->text(), QString::fromUtf8(c.phone));
            EXPECT_EQ(AppData::customers().customers().size(), before);
            ASSERT_TRUE(answerDialog(QStringLiteral("Cancel")));
        } else {
            // Storing follows the click with some delay, so the test waits for the list to grow.
            // The new customer is then at the front.
            ASSERT_TRUE(waitUntil([&] { return AppData::customers().customers().size() == before + 1; }))
                << label.toStdString();
            const Customer added = AppData::customers().customers().first();
            EXPECT_EQ(added.name, QString::fromUtf8(c.name).trimmed());
            // Only the outer spaces are dropped. "+233 24 123-4567" is stored with its inner
            // spaces and hyphen, although the duplicate check looks past such differences.
            EXPECT_EQ(added.phone, QString::fromUtf8(c.phone).trimmed());
            // Out of the way of the next duplicate check.
            AppData::customers().deleteCustomer(added.id);
        }
        // Both branches end with the dialog destroyed, so the next round's waitForDialog cannot
        // pick up the old one.
        ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); })) << label.toStdString();
    }
}

TEST_F(CustomerDialogTest, EachErrorReplacesThePreviousOneAndEnterInTheNameSubmits) {
    auto *page = openPage<CustomersPage>();
    click(command(page, QStringLiteral("New customer")));
    QPointer<ContentDialog> dialog = waitForDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("New customer"));
    EXPECT_LE(dialog->width(), 368);
    EXPECT_EQ(dialogError(dialog), QString()); // no bar before the first check
    auto *name = findByName<QLineEdit>(dialog, QStringLiteral("customerName"));
    // The focus has to arrive before Return is sent, since the key is meant for the name field.
    ASSERT_TRUE(waitUntil([&] { return name->hasFocus(); }));
    pressKey(name, Qt::Key_Return);
    EXPECT_EQ(dialogError(dialog), QStringLiteral("Enter a name."));
    typeText(name, QStringLiteral("Esi Owusu"));
    fill(dialog, QStringLiteral("customerPhone"), QStringLiteral("12"));
    // The old error is the proof that nothing was submitted: the name is valid by now, so a new
    // check would have complained about the phone "12".
    pressKey(findByName<QLineEdit>(dialog, QStringLiteral("customerPhone")), Qt::Key_Return); // only the name submits
    EXPECT_EQ(dialogError(dialog), QStringLiteral("Enter a name."));
    pressKey(name, Qt::Key_Return);
    EXPECT_EQ(dialogError(dialog), QStringLiteral("Enter a valid phone number or leave it empty."));
    fill(dialog, QStringLiteral("customerPhone"), QStringLiteral("0244000111"));
    pressKey(name, Qt::Key_Return);
    EXPECT_EQ(dialogError(dialog), QStringLiteral("Ama Mensah already uses this phone number."));
    grab(QStringLiteral("customer-dialog-error"));
    fill(dialog, QStringLiteral("customerPhone"), QStringLiteral("0209998887"));
    fill(dialog, QStringLiteral("customerAddress"), QStringLiteral("  East Legon  "));
    // The number is free and well formed now, so the same key that produced the three errors
    // closes the dialog.
    pressKey(name, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); }));

    const Customer added = AppData::customers().customers().first();
    EXPECT_TRUE(added.id.startsWith(QStringLiteral("CUS-")));
    // "CUS-" is four characters, which leaves eight generated ones.
    EXPECT_EQ(added.id.size(), 12);
    EXPECT_EQ(added.address, QStringLiteral("East Legon"));
    EXPECT_FALSE(added.tier || added.outstandingBalance || added.totalOrders || added.lastOrderDate);
    QWidget *toast = waitForToast(window_.get());
    ASSERT_TRUE(toast);
    EXPECT_EQ(static_cast<InfoBar *>(toast)->title(), QStringLiteral("Done"));
    EXPECT_EQ(static_cast<InfoBar *>(toast)->message(), QStringLiteral("Esi Owusu added."));
    // The new customer is selected; in the owner's session a "create" is queued.
    EXPECT_EQ(page->selectedKey(), added.id);
    flush();
    const OpLogEntry op = lastOp();
    EXPECT_EQ(op.domain, QStringLiteral("customers"));
    EXPECT_EQ(op.verb, QStringLiteral("create"));
    EXPECT_EQ(op.publicId, added.id);
}

TEST_F(CustomerDialogTest, EditingKeepsItsOwnPhoneAndAnEmptiedAddressClearsTheAddress) {
    // The extra values go onto this local copy and are not written to the repository. Finding them
    // in the result shows that the dialog builds on the customer it was given.
    Customer ama = *AppData::customers().byId(QStringLiteral("CUS-AMA"));
    ama.address = QStringLiteral("Osu");
    ama.tier = QStringLiteral("Gold");
    ama.outstandingBalance = 12.5;
    ama.totalOrders = 4;
    openPage<CustomersPage>();
    // The dialog comes up before runTask is called. The task is kept, since its result is read
    // after the answer.
    auto task = showCustomerDialog(window_.get(), ama);
    QPointer<ContentDialog> dialog = waitForDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit customer"));
    EXPECT_EQ(findByName<QLineEdit>(dialog, QStringLiteral("customerAddress"))->text(), QStringLiteral("Osu"));
    fill(dialog, QStringLiteral("customerName"), QStringLiteral(" Ama K. Mensah "));
    fill(dialog, QStringLiteral("customerAddress"), QString());
    // The phone is saved unchanged, so the duplicate check has to leave out the customer being
    // edited.
    ASSERT_TRUE(answerDialog(QStringLiteral("Save")));
    const std::optional<Customer> result = runTask(std::move(task));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->id, QStringLiteral("CUS-AMA"));
    EXPECT_EQ(result->name, QStringLiteral("Ama K. Mensah"));
    EXPECT_EQ(result->phone, QStringLiteral("0244000111"));
    // An emptied field gives no address at all, rather than an empty text.
    EXPECT_EQ(result->address, std::nullopt);
    EXPECT_EQ(result->tier, QStringLiteral("Gold"));
    EXPECT_EQ(result->outstandingBalance, 12.5);
    EXPECT_EQ(result->totalOrders, 4);

    auto cancelled = showCustomerDialog(window_.get(), ama);
    ASSERT_TRUE(waitForDialog());
    ASSERT_TRUE(answerDialog(QStringLiteral("Cancel")));
    // Cancel yields no customer, which lets a caller tell it from a save that changed nothing.
    EXPECT_EQ(runTask(std::move(cancelled)), std::nullopt);
}

} // namespace
} // namespace corvela::test
