/*
 * Checks how the sync area names changes the server refused and how it keeps up with the operation
 * log. The naming test passes hand-built log entries straight to describe, with no page. The page
 * tests add entries to the log, or let the fake server refuse a real one, and then wait until the
 * count, the bar and the rows agree with it. Retry and Discard are pressed in the rows, and the
 * log is read back to see what became of the entry.
 */
#include "settings_fixture.h"

#include "desktop/pages/settings/sync_area.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

using namespace corvela;
using namespace corvela::test;

namespace {

// Puts the amount in as a JSON number, the form for which describe adds it to the text.
Json paymentOf(double amount) {
    Json p = Json::object();
    p["amount"] = amount;
    return p;
}

// Builds an entry in memory without touching the log. The public id may be absent, as for the
// shop's profile, and the payload is stored as JSON text.
OpLogEntry entry(const QString &domain, const std::optional<QString> &publicId, const QString &verb,
                 const Json &payload = Json::object()) {
    OpLogEntry e;
    e.domain = domain;
    e.publicId = publicId;
    e.verb = verb;
    e.payloadJson = QString::fromStdString(payload.dump());
    return e;
}

TEST(SyncAreaTextTest, FailedChangesAreNamedByWhatTheyChange) {
    struct Case {
        OpLogEntry entry;
        const char *text;
    };
    // The text is the kind of record, the verb as it stands, then the public id if there is one.
    // An order with the verb "payment" is called Payment instead of Order. An amount of 50 shows
    // as 50.00, but the text "50" or a payload that is an array adds no amount. An unknown domain
    // such as "gadgets" is shown by its own name.
    const QList<Case> cases{
        {entry("orders", QStringLiteral("TR-1A2B3C4D"), "payment", paymentOf(50)),
         "Payment payment TR-1A2B3C4D \u00B7 GH\u20B5 50.00"},
        {entry("orders", QStringLiteral("TR-1"), "payment", Json::parse(R"({"amount":"50"})")), "Payment payment TR-1"},
        {entry("orders", QStringLiteral("TR-1"), "payment", Json::array()), "Payment payment TR-1"},
        {entry("orders", QStringLiteral("TR-1"), "update"), "Order update TR-1"},
        {entry("customers", QStringLiteral("CUS-1"), "create"), "Customer create CUS-1"},
        {entry("staff", QStringLiteral("ST-1"), "delete"), "Staff member delete ST-1"},
        {entry("branches", QStringLiteral("BR-9"), "create"), "Branch create BR-9"},
        {entry("attendance", QStringLiteral("AT-1"), "clockIn"), "Attendance clockIn AT-1"},
        {entry("shop", std::nullopt, "update"), "Business profile update"},
        {entry("appearance", QStringLiteral("shop_appearance_v1"), "update"), "Shop colours update shop_appearance_v1"},
        {entry("attendanceSettings", std::nullopt, "update"), "Shift rules update"},
        {entry("gadgets", QStringLiteral("G-7"), "frobnicate"), "gadgets frobnicate G-7"},
    };
    // The expected texts hold characters outside ASCII, so they are decoded as UTF-8 before
    // comparing.
    for (const Case &c : cases) EXPECT_EQ(desk::SyncArea::describe(c.entry), QString::fromUtf8(c.text));
    // Not JSON at all: still named, without an amount.
    OpLogEntry broken = entry("orders", QStringLiteral("TR-2"), "payment");
    broken.payloadJson = QStringLiteral("{not json");
    EXPECT_EQ(desk::SyncArea::describe(broken), "Payment payment TR-2");
}

class SyncAreaTest : public SettingsTest {
protected:
    QString pendingText() { return find<QLabel>(QStringLiteral("pendingText"))->text(); }
    desk::InfoBar *bar() { return find<desk::InfoBar>(QStringLiteral("failedBar")); }
    // The shown rows' titles, top to bottom.
    QStringList rowTitles() {
        // Lets waiting events run first, so that rows changed by the last step are seen in their
        // new state.
        QApplication::processEvents();
        QList<QLabel *> shown;
        for (QLabel *l : find(QStringLiteral("syncArea"))->findChildren<QLabel *>(QStringLiteral("rowTitle")))
            if (l->isVisibleTo(page_)) shown << l;
        // Each title sits in a row of its own, so its own y says nothing about the order; the
        // positions are mapped to the page before comparing.
        std::sort(shown.begin(), shown.end(),
                  [this](QLabel *a, QLabel *b) { return a->mapTo(page_, QPoint()).y() < b->mapTo(page_, QPoint()).y(); });
        QStringList out;
        for (QLabel *l : shown) out << l->text();
        return out;
    }
    // Waits for the rows instead of comparing once, because they may follow a change of the log a
    // little later than the counts.
    bool rowsRead(const QStringList &titles) { return waitUntil([&] { return rowTitles() == titles; }); }
    // A row's name is built from the operation id, "failed_OP-F1" for OP-F1, so a test can reach a
    // row without knowing its place.
    QWidget *row(const QString &opId) { return findByName(window_.get(), QStringLiteral("failed_") + opId); }
    // An empty bar title means that no bar is wanted: it must be hidden and the "noProblems" label
    // shown in its place. Count and bar are tested together, so a wait ends only when both are
    // right.
    bool shows(const QString &pending, const QString &barTitle) {
        const bool barOk = barTitle.isEmpty() ? !bar()->isVisibleTo(page_) && find(QStringLiteral("noProblems"))->isVisibleTo(page_)
                                              : bar()->isVisibleTo(page_) && bar()->title() == barTitle;
        return pendingText() == pending && barOk;
    }
};

TEST_F(SyncAreaTest, CountsAndFailedRowsFollowTheLog) {
    openPage();
    expand(QStringLiteral("sync"));
    ASSERT_TRUE(waitUntil([&] { return shows("Everything on this computer has reached the server.", {}); }));
    EXPECT_EQ(find<QLabel>(QStringLiteral("noProblems"))->text(), "No problem changes.");

    // One base time for both failures makes their order certain: OP-F1 failed 60 seconds before
    // it, OP-F2 exactly at it.
    const QDateTime t0 = QDateTime::currentDateTimeUtc();
    // A change of the same order stays queued, so discarding its payment fetches nothing.
    queueOp("OP-P1", "orders", QStringLiteral("TR-1A2B3C4D"), "update", Json::object());
    ASSERT_TRUE(waitUntil([&] { return shows("1 change waiting to sync.", {}); }));
    queueOp("OP-P2", "customers", QStringLiteral("CUS-1"), "update", Json::object());
    queueOp("OP-F1", "orders", QStringLiteral("TR-1A2B3C4D"), "payment", paymentOf(50), "failed",
            QStringLiteral("Order is locked"), t0.addSecs(-60));
    // Failed changes count as waiting too: two queued and one failed make 3, while the bar counts
    // only the failed one.
    ASSERT_TRUE(waitUntil([&] { return shows("3 changes waiting to sync.", "1 change could not be saved on the server"); }));
    EXPECT_EQ(bar()->message(), "Retry after fixing the cause, or discard to keep the server version.");
    EXPECT_TRUE(rowsRead({"Payment payment TR-1A2B3C4D \u00B7 GH\u20B5 50.00"})) << rowTitles().join("|").toStdString();
    EXPECT_EQ(row("OP-F1")->findChild<QLabel *>("rowError")->text(), "Order is locked");

    // This failure has no error text, so its row must fall back to "Rejected by the server".
    queueOp("OP-F2", "gadgets", QStringLiteral("G-7"), "frobnicate", Json::object(), "failed", std::nullopt, t0);
    ASSERT_TRUE(waitUntil([&] { return shows("4 changes waiting to sync.", "2 changes could not be saved on the server"); }));
    EXPECT_TRUE(rowsRead({"gadgets frobnicate G-7", "Payment payment TR-1A2B3C4D \u00B7 GH\u20B5 50.00"}))
        << "newest attempt first: " << rowTitles().join("|").toStdString();
    EXPECT_EQ(row("OP-F2")->findChild<QLabel *>("rowError")->text(), "Rejected by the server");
    // Kept to compare later, when the other row leaves: this row must stay the same widget and not
    // be built again.
    QWidget *kept = row("OP-F1");

    // Retry sets the row back to pending; it leaves the list by itself.
    click(row("OP-F2")->findChild<QPushButton *>("retry"));
    ASSERT_TRUE(waitUntil([&] { return shows("4 changes waiting to sync.", "1 change could not be saved on the server"); }));
    // Retry changes only the state of the entry. That is why the total stays at 4 while the bar
    // goes from 2 to 1.
    EXPECT_EQ(op("OP-F2")->state, "pending");
    EXPECT_EQ(row("OP-F1"), kept) << "the remaining row is the same widget";

    // Discard asks first; Cancel keeps the row.
    click(row("OP-F1")->findChild<QPushButton *>("discard"));
    ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
    QDialog *dialog = openDialog();
    QStringList texts;
    // All label texts of the dialog are gathered, so the test does not depend on how the dialog
    // names or arranges them.
    for (QLabel *l : dialog->findChildren<QLabel *>()) texts << l->text();
    EXPECT_TRUE(texts.contains("Discard this change?")) << texts.join("|").toStdString();
    EXPECT_TRUE(texts.contains("Payment payment TR-1A2B3C4D \u00B7 GH\u20B5 50.00 will be removed from this computer "
                               "and the server version kept."))
        << texts.join("|").toStdString();
    ASSERT_TRUE(answerDialog("Cancel"));
    ASSERT_TRUE(waitUntil([] { return openDialog() == nullptr; }));
    // Cancel must leave the entry in the log as well as its row on the page.
    EXPECT_TRUE(op("OP-F1").has_value());

    // The same row is asked about again, now with the other answer: the entry is deleted, the
    // total goes from 4 to 3 and the bar gives way to the label.
    click(row("OP-F1")->findChild<QPushButton *>("discard"));
    ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
    ASSERT_TRUE(answerDialog("Discard"));
    ASSERT_TRUE(waitUntil([&] { return shows("3 changes waiting to sync.", {}); }));
    EXPECT_FALSE(op("OP-F1").has_value());
    EXPECT_TRUE(rowsRead({}));
    EXPECT_TRUE(server.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/orders/TR-1A2B3C4D")).isEmpty());
}

TEST_F(SyncAreaTest, AChangeTheServerRefusesIsRetriedOnceItAccepts) {
    storeProfile(storedProfile());
    openPage();
    expand(QStringLiteral("sync"));
    // The change is made through the customers repository and not written into the log by hand, so
    // this test covers the whole way to the server and back.
    AppData::customers().add(customer(QStringLiteral("CUS-9"), QStringLiteral("Esi Tetteh")));
    flush();
    Json refusal = Json::object();
    refusal["message"] = "Phone number already used";
    // Has to be set before the drain, since the drain sends the queued customer. The message in
    // the refusal is what the row must show.
    server.failNext(QString(), QStringLiteral("/api/v1/shop/customers"), 422, refusal);
    drain();
    ASSERT_TRUE(waitUntil([&] { return shows("1 change waiting to sync.", "1 change could not be saved on the server"); }));
    EXPECT_TRUE(rowsRead({"Customer create CUS-9"})) << rowTitles().join("|").toStdString();
    // The id was made by the app, so it is read from the log, where this change is the only entry.
    const QString opId = ops().front().opId;
    EXPECT_EQ(row(opId)->findChild<QLabel *>("rowError")->text(), "Phone number already used");

    click(row(opId)->findChild<QPushButton *>("retry"));
    // Retry only queues the change again. It still counts as waiting until the next drain sends
    // it.
    ASSERT_TRUE(waitUntil([&] { return shows("1 change waiting to sync.", {}); }));
    drain();
    ASSERT_TRUE(waitUntil([&] { return shows("Everything on this computer has reached the server.", {}); }));
    // The record must really be on the server; an empty log alone would not show that the change
    // was accepted.
    EXPECT_FALSE(serverRecord(shop().customers, QStringLiteral("CUS-9")).is_null());
}

} // namespace
