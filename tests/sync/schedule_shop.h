#pragma once

// A shop's day driven by a seed while the engine drains: every step at a seeded moment,
// the database worker and the server each holding up their work by seeded amounts (and
// the trip of an answer the user edits around), the server dropping some answers after
// applying them, trips to the database failing for a while, and quits that cut off what
// is out as the application's quit does. After every step what the user saved must be
// what the lists show and the database holds; after the day the log is drained to the
// end and the device is started again on the same database; then the user's edits, the
// server and the log's own records must all agree.

#include "sync_fixture.h"

#include "features/branch/models/branch.h"
#include "features/branch/models/shop_profile.h"
#include "features/settings/models/shop_appearance.h"

#include <random>

namespace corvela::test {

// What the user did, which neither a drain nor a restart may change.
struct ShopModel {
    struct OrderFacts {
        QString customerPhone; // empty for a walk-in
        OrderStatus status = OrderStatus::Pending;
        std::optional<QString> notes;
        double amount = 0;
        double paid = 0;
        int items = 0;
        bool deleted = false;
    };
    struct CustomerFacts {
        QString name;
        std::optional<QString> address;
    };
    struct BranchFacts {
        QString name;
        QString address;
    };
    QMap<QString, OrderFacts> orders;
    QMap<QString, CustomerFacts> customers; // by phone, which edits never change
    QStringList staff;
    QMap<QString, bool> shifts; // shift id -> closed
    bool walkIns = false;
    // A manager's day: the customers they make reach the server inside their orders,
    // which give them the server's identifiers, and their edits of customers go after.
    bool staffDay = false;
    // Customers a staff session made within another's day: they reach the server, as a
    // manager's day's do, only inside an order.
    QSet<QString> madeByStaff; // by phone
    std::optional<ShopProfile> profile;
    QMap<QString, BranchFacts> branches;
    std::optional<ShopAppearance> colours;
};

// The outcome of one seed: empty when everything held.
struct SeedReport {
    QStringList faults;
    QStringList steps;
    bool ok() const { return faults.isEmpty(); }
    QString text() const;
};

class ScheduleShop : public SyncTest {
public:
    struct Run;

protected:
    // Runs one seed on a fresh shop and device.
    SeedReport runSeed(quint64 seed);

    // The seams off, whatever a seed left behind.
    void TearDown() override;

    // Every write queued so far stored. A trip of the drain that failed leaves its
    // failure to the next flush, once.
    static void flushPastAFailedTrip() {
        try {
            flush();
        } catch (...) {
            flush();
        }
    }

private:
    void startDevice();
    void quitDevice();
    void restartDevice(bool newRun);
    void noteCutAttempts(Run &run);
    void profileOut(Run &run);
    // Another device puts back what the last profile edit changed, once the server has it.
    void otherDeviceRevertsProfile(Run &run);
    // A quit and a start, with what the script does around them.
    // healing: the quit comes as the failing disk heals, with nothing else in between.
    void quitAndRestart(Run &run, std::mt19937_64 &draws, bool healing = false);
    // The user edits an order or its customer while the order's answer comes in.
    void answerWindowStep(Run &run, const QStringList &live);
    // The user edits the customer of a write refused as in progress, then retries it.
    void inProgressStep(Run &run);
    void installRecorders();
    void step(Run &run);
    void screenStep(Run &run, int roll);
    void failTrips(Run &run, const QString &orderId);
    // The order of the latest write the server received, when it is still live.
    QString orderOnItsWay(const QStringList &live) const;
    void settle(Run &run);
    void check(Run &run);
    // What the user saved, in the lists and then in the database.
    void checkLocal(Run &run);
    void checkLists(Run &run);
    void checkDatabase(Run &run);
    void checkServer(Run &run);
    void checkOperations(Run &run);
    bool heldForAnOrder(const Run &run, const QString &domain, const QString &publicId);
    // The other counter and this device's refresh (schedule_devices.cpp).
    void startOtherCounter(Run &run);
    void otherCounterStep(Run &run);
    void otherCounterAct(Run &run);
    void otherCounterClears(Run &run);
    // The other counter takes an order under `key` for a customer the server knows, as
    // `record` has them.
    void otherCounterOrder(Run &run, const Json &record, const QString &key, int price);
    bool otherCounterOrderFor(Run &run, const QString &phone, int price);
    void refreshStep(Run &run);
    // The orders the other counter made, against what a source shows; the count of them
    // that it shows.
    qsizetype otherOrdersShown(Run &run, const QHash<QString, std::pair<OrderStatus, double>> &shown, const QString &where);
    // Another session signed in on this device, edits still queued.
    // `beforeSwitch` runs with the drain paused, under the session signed in until then.
    void signInAs(Run &run, const QString &role, const std::function<void()> &beforeSwitch = {});
    bool ownerSignedIn(const Run &run) const;
    // The refused payment, discarded once it failed.
    void refusedPaymentStep(Run &run, const QStringList &live);
    bool discardStep(Run &run);
    // The discard made while a change of the customer's waits: a note on another of
    // their orders, or an edit of them; false when the session can make neither.
    bool discardBehindAChange(Run &run, const QString &phone);
    void compareFigures(Run &run, const QString &phone, double owed, int count, const QString &when,
                        std::optional<Customer> listed = std::nullopt, std::optional<Customer> stored = std::nullopt);
    // The manager's refused order for a new customer, discarded, and the customer's edit.
    void orphanStep(Run &run, std::mt19937_64 &draws);
    // False when the day has no order fit for it now: it is tried again at the next step.
    bool heldEditStep(Run &run, std::mt19937_64 &draws);
    bool paymentAsAnswerComesStep(Run &run, std::mt19937_64 &draws);
    QStringList quietOrdersOnServer(const Run &run);
    bool expectedFailure(const Run &run, const QString &opId) const;
    // What each customer with nothing queued owes and their orders: here, stored, on the
    // server and summed from their orders; with something queued, here and stored against
    // their orders here; and no queued change refused for want of rights.
    void checkFigures(Run &run);
    void checkListAndTable(Run &run, const QHash<QString, Customer> &stored);
    void checkQueuedFigures(Run &run, const QString &phone, const QList<const Order *> &orders,
                            const QHash<QString, Customer> &stored);
    void checkRefusals(Run &run);
    // The phones of the customers something queued touches; nullopt when a row's record
    // is not known here.
    std::optional<QSet<QString>> queuedPhones(Run &run);
    std::optional<QSet<QString>> phonesOf(Run &run, const std::vector<OpLogEntry> &rows);

    // The bound staff user and role of a staff member's day, which a restart restores.
    std::optional<std::pair<QString, QString>> staffSession_;
    // The staff users of the day, by role, made once a seed.
    QHash<QString, FakeUser> staffUsers_;
    SyncTimings timings_;
};

} // namespace corvela::test
