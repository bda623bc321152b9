#pragma once

// The state of one seed's day, shared by the steps and the checks of ScheduleShop.

#include "schedule_shop.h"

#include "core/network/auth_token_store.h"

#include <QSet>

#include <atomic>
#include <mutex>

#include <cmath>

namespace corvela::test {

struct ScheduleShop::Run {
    quint64 seed = 0;
    std::mt19937_64 script;
    ShopModel model;
    SeedReport report;
    int counter = 0;
    int stepIndex = -1;
    QStringList created;
    QString ownerPhone;
    AttendanceSettings settings;
    int signOutAt = -1;
    int signInAt = -1;
    int restartAt = -1;
    int secondRestartAt = -1;
    bool signedOut = false;
    // An order whose first update the server refuses; its later rows wait behind it.
    std::optional<QString> refusedOrder;
    QString refusedKey;
    qsizetype refusedAt = -1;
    qsizetype blockedUntil = -1;
    // Customers first met inside an order, whom the server gives identifiers of its own.
    QStringList metInOrders;
    // A customer's edit sheet and a new-order form, each holding the customer it was
    // opened with until it is saved some steps later.
    std::optional<Customer> sheet;
    std::optional<Customer> orderForm;
    // The trips that remove an order's rows fail from this step until its note's row went
    // again.
    int hiccupAt = -1;
    int hiccupStarted = -1;
    QString hiccupOrder;
    QString hiccupKey;
    // The quit comes at the step after the hiccup's, once the server has the profile's
    // request, before any drain took out the rows answered meanwhile.
    bool quitAfterHiccup = false;
    int hiccupPuts = -1;
    // At this step the trips that remove the profile's rows fail while its request goes.
    int profileHiccupAt = -1;
    // An order's write that the server applies and whose answer it loses: sent again, it is
    // refused while the server still works on it ("in progress"), and the rows after it go.
    // The user edits the order's customer, then retries the write, which the server answers
    // as it first did, naming the customer as it was then.
    bool inProgressWanted = false;
    QString inProgressKey;
    QString inProgressOrder;
    bool inProgressRetried = false;

    // The database worker starts no job before this time (steady clock, in ms) when the
    // script asks for a hold-up.
    std::shared_ptr<std::atomic<qint64>> workerHeldUntil = std::make_shared<std::atomic<qint64>>(0);
    // The order whose next write, once the server has it, holds up the worker for holdFor
    // ms (the trips queued meanwhile wait, and every read behind them), answered at once.
    QString holdOnOrder;
    int holdFor = 0;
    QString heldKey;
    // The order whose next write the server answers at once, and its later ones late, so
    // that the script's check comes before they store anything.
    QString quickOrder;
    QString quickKey;
    // The server answers the profile's requests late, so that a quit finds one out, or
    // refuses them for a while without applying them.
    bool slowProfileAnswers = false;
    // Draws which profile updates the server stores and answers with a failure.
    std::mt19937_64 behindFailure;
    bool refuseProfile = false;
    int profileRefusals = 0;
    // The kind of business the last profile edit put in, and what the server held before.
    QString typeBefore;
    QString typeSaved;
    // Once the server has applied the next profile PUT that it answers as it comes (not
    // one a scripted failure takes), another device puts the kind of business back.
    bool revertProfile = false;
    // Attempts of operations whose request a quit cut off, which may never have reached
    // the server: per operation, how many more were counted than sent.
    QHash<QString, int> cutAttempts;
    // The identifiers drawn for new customers: a draw often offers one of them again, live
    // or since re-keyed by the server, as a random draw would once a shop has met enough
    // customers. Drawn on the database worker.
    struct DrawnIds {
        std::mutex lock;
        QStringList ids;
        std::mt19937_64 draws;
    };
    std::shared_ptr<DrawnIds> drawnIds = std::make_shared<DrawnIds>();
    // Another counter of the shop, which works on the server between this device's steps:
    // it takes orders for the customers the server knows, takes payments on them, moves
    // them on and deletes them. This device learns of it only at its refreshes.
    struct OtherCounter {
        std::mt19937_64 draws;
        std::optional<AuthTokenStore> tokens;
        int counter = 0;
        // Every order it made, and those the server still holds.
        QStringList made;
        QStringList live;
        // Its orders as this device's lists must show them: as the server had them at
        // the last refresh that took them; absent when not shown.
        QMap<QString, ShopModel::OrderFacts> shown;
        // Orders that a refresh may or may not have let go yet.
        QSet<QString> eitherWay;
        // Customers (by phone) whose figures it moved since a refresh took them here.
        QSet<QString> moved;
        // Customers (by phone) it ever took an order for: while something of theirs is
        // queued here, the figures this device keeps need not add up to its own orders.
        QSet<QString> touched;
        // Orders made here that it deleted, still listed here until a complete refresh
        // lets them go.
        QSet<QString> goneHere;
        // Its clearing of every order of a customer, drawn apart so that its other acts
        // stay as they were.
        std::mt19937_64 clearDraws;
        int refreshes = 0;
        int acts = 0;
    } other;
    // The session signed in: the owner, a manager or a cashier ("sales").
    QString role = QStringLiteral("owner");
    QString dayRole = QStringLiteral("owner");
    int sessionAt = -1;
    int sessionBackAt = -1;
    QString sessionRole;
    // Another session than the day's own signed in at some point.
    bool otherSessionSeen = false;
    // A payment the server refuses, which the user then discards.
    int discardAt = -1;
    QString discardOrder;
    QString discardKey;
    double discardAmount = 0;
    bool discarded = false;
    // A manager's order for a customer first met in it, which the server refuses and the
    // user discards; the edit of the customer made next must come up for review, since no
    // order will take them to the server, and is discarded in turn.
    int orphanAt = -1;
    QString orphanOrder;
    QString orphanPhone;
    QString orphanKey;
    QString orphanEditKey;
    // Or the edit is followed by a second order for them, which takes them to the server
    // while the refused one still waits for review.
    bool orphanSecond = false;
    // The owner's (or the day's manager's) customer edit held through a cashier's session,
    // while the cashier's note on one of the customer's orders goes and its answer is
    // lost: back under the day's session the edit goes first, and the note, sent again,
    // gets the server's first answer, which names the customer as they were before.
    int heldEditAt = -1;
    // Another counter's order for a customer, then two payments here on one of theirs, the
    // second while the first one's answer, which counts that order, is being stored.
    int answerMoveAt = -1;
    QString lostNoteOrder;
    QString lostNoteKey;
    // The customers whose figures were checked after the steps, for the report.
    int figuresChecked = 0;
    // Each fault once, at the step that first showed it.
    QSet<QString> faultsSeen;

    void fault(const QString &what) {
        if (faultsSeen.contains(what)) return;
        faultsSeen.insert(what);
        const QString where = stepIndex < 0 ? QString()
                              : stepIndex >= 1000 ? QStringLiteral("at the end: ")
                                                  : QStringLiteral("after step %1: ").arg(stepIndex + 1);
        if (report.faults.size() < 20) report.faults << where + what;
        else if (report.faults.size() == 20) report.faults << QStringLiteral("(more faults left out)");
    }
    QString nextPhone() { return QStringLiteral("0244%1").arg(++counter, 6, 10, QLatin1Char('0')); }
};

namespace schedule {

inline int below(std::mt19937_64 &g, int n) { return std::uniform_int_distribution<int>(0, n - 1)(g); }
inline bool chance(std::mt19937_64 &g, double p) { return std::uniform_real_distribution<double>(0, 1)(g) < p; }
inline int between(std::mt19937_64 &g, int low, int high) { return std::uniform_int_distribution<int>(low, high)(g); }
inline bool same(double a, double b) { return std::abs(a - b) < 1e-6; }
inline QString text(const std::optional<QString> &value) {
    return value ? QStringLiteral("\"%1\"").arg(*value) : QStringLiteral("none");
}
// The idempotency keys of the other counter's requests start so.
inline const QString kOtherCounterKeys = QStringLiteral("other-counter-");
// A note saved on the order, as its sheet would.
void editNotes(ScheduleShop::Run &run, const QString &id);
// Saves a customer as a screen holding `c` would; `how` marks the name.
void saveCustomer(ScheduleShop::Run &run, Customer c, const QString &how);
// Until the row has left the log (its answer stored), at most `most`.
void waitGone(const QString &opId, std::chrono::milliseconds most);
// No arrangement of the day (a hiccup, a refusal, a discard, an answer lost or held or
// quick, the orphan) has the order in hand.
bool freeOfArrangements(const ScheduleShop::Run &run, const QString &order);
// The colours the user chose, whatever revision the server counted.
inline QString colourText(const ShopAppearance &a) {
    return QStringList{a.presetId, a.primaryColor, a.secondaryColor, a.highlightColor}.join(QLatin1Char(' '));
}

} // namespace schedule

} // namespace corvela::test
