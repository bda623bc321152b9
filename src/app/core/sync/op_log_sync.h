#pragma once

// The overlap rules the engine keeps, what each protects, and the test that proves it
// (tests/sync; the test build_check.sync_test_index fails when one named here is gone).
// The user keeps working while a row is out, its answer is stored on the database
// worker, and the next row may already be on its way.
//
// - An answer is folded back only into a record that still equals what was sent, checked
//   in the trip that stores it: an edit made meanwhile outlives the answer.
//   OverlapTest.AnEditWhileTheDrainWaitsForTheWorkerOutlivesTheAnswer,
//   ReplayOrdersTest.EchoFoldsBackOnlyWhileTheLocalOrderStillEqualsThePayload
// - A customer write queued after an order's trip keeps its copy in the list and the table
//   (writtenSince, by the write queue's serial).
//   OverlapTest.ACustomerEditWhileAnOrderAnswerIsStoredOutlivesTheEarlierEcho
// - An answer repeated under the same key never undoes a customer write logged after its
//   row, even one sent since or before a restart (writtenAfter, by the log's sequence).
//   ReplayedAnswerTest.ACustomerEditAfterTheOperationOutlivesItsRepeatedAnswer
// - A customer the server re-keys stays one customer: writes, orders and forms under the
//   old identifier land on it, and a new identifier is never one the device knows.
//   RekeyTest.EditsUnderTheOldIdentifierLandOnTheReKeyedCustomer,
//   RekeyTest.OrdersUnderTheOldIdentifierKeepOneCustomer,
//   RekeyTest.FormsOpenedBeforeARestartKeepOneCustomer,
//   RekeyTest.ANewCustomerNeverTakesAKnownIdentifier
// - A refused row blocks only its own record, and a later row of it waits even when the
//   row between vanished.
//   FailedOpsTest.ARefusedRowBlocksOnlyItsOwnRecordUntilRetried,
//   OverlapTest.ARowOfARefusedRecordWaitsWhenTheRowBetweenVanished
// - Sending ahead: a row of another record goes while the previous trip is stored, one of
//   the same record waits; the row sent ahead is counted once, and a failed trip leaves
//   both rows queued to apply once under their keys.
//   OverlapTest.TheNextRowGoesWhileATripIsStoredUnlessItIsOfTheSameRecord,
//   OverlapTest.TheRowSentAheadIsCountedWhenThePreviousFoldBackIsRefused,
//   OverlapTest.AFailedTripKeepsBothRowsQueuedAndCountedAndTheyApplyOnce
// - A pause takes back the attempt of the row it keeps back, and rows rewritten under a
//   pause go as rewritten, not as read ahead.
//   OverlapTest.APauseTakesBackTheAttemptOfTheRowItKeepsBack,
//   OverlapTest.AttendanceGivenAStaffMemberGoesAsRewrittenNotAsReadAhead
// - A trip that rolls back leaves the worker no row key of what it undid.
//   FoldBackTest.AnUndoneReKeyingLeavesNoKeyToTheOldRow,
//   FoldBackTest.AnOrderAfterARolledBackEchoFindsItsCustomerStored
// - A shop-profile row carries no key and goes at most once: not again after a failed
//   trip, a quit, or a request cut off after it went; after a failed attempt, stored
//   or not, only what the server lacks goes.
//   OverlapTest.AShopProfileRowSentAheadOfAFailedTripGoesOnce,
//   OverlapTest.AShopProfileRowAnsweredBeforeAFailedTripGoesOnceWhenTheQuitComesFirst,
//   OverlapTest.AShopProfileRequestOutAtTheQuitGoesOnce,
//   FoldBackTest.AnAnsweredShopProfileRowIsNotSentAgainAfterAFailedTrip,
//   ReplayDomainsTest.AProfileUpdateAnsweredWithAServerErrorNeverUndoesAnotherDevicesChange
// - A discard stores the server's copy only while nothing of the record is queued, checked
//   where it is written. FailedOpsTest.AnEditMadeWhileADiscardStoresTheServerCopyIsKept
// - drainAll ends only after a drain that read the rows queued before it; a write during a
//   drain causes exactly one more.
//   OverlapTest.DrainAllEndsAfterTheRowsQueuedBeforeItWhileADrainRan,
//   SchedulingTest.AWriteDuringADrainCausesExactlyOneFollowUpDrain
// - Overlapping pauses restart the engine only after the last, and never after a stop.
//   SchedulingTest.OverlappingPausesRestartOnlyAfterTheLastEnds,
//   SchedulingTest.AStopDuringAPauseHoldsWhicheverPauseEndsLast
// - A quit or a crash mid-request leaves the row queued with its key: it goes once later.
//   SchedulingTest.CancelledRequestsEndTheDrainAndTheRowGoesOnceLater,
//   SyncCrashTest.KillDuringADrainThenRestartDoublesNothing
// - A row the signed-in session may not send waits through it, unsent and unreviewed:
//   the owner's changes of the whole shop under a staff member, customer writes under
//   a cashier.
//   FiguresAndSessionsTest.TheOwnersQueuedShopChangesWaitThroughAStaffSession,
//   FiguresAndSessionsTest.AManagersQueuedEditWaitsThroughACashiersSession
// - A customer's create waits for an order of theirs that already went out: the server may
//   have met them in it, and its identifier for them then replaces the create.
//   FiguresAndSessionsTest.TheOwnersCreateOfACustomerAnOrderAlreadyBroughtWaitsForItsAnswer

#include "core/network/api_client.h"
#include "core/network/auth_token_store.h"
#include "core/sync/sync_timings.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvela {

class OpLogSyncNotifier;

// The sync engine: sends the operation log to the shop's server, oldest first, one
// operation at a time, with idempotency keys, and folds the answers back. Static
// members only; one engine per process.
class OpLogSync {
public:
    // Starts (or restarts) the engine with the given token store, or a new one.
    static void start(std::optional<AuthTokenStore> tokens = std::nullopt);
    // A drain in progress finishes its current operation.
    static void stop();
    // A drain 100 ms from now, unless one runs or a back-off wait is pending.
    static void requestDrain();
    // Runs a drain now, or joins the running one; completes when a drain that read the
    // queue after this call has ended (or a drain ended without reading it).
    static QCoro::Task<void> drainAll();
    // Runs the action while no drain can run; the engine restarts after the last of
    // overlapping pauses when it was running before the first. The action's error
    // reaches the caller after the restart.
    static QCoro::Task<void> withPaused(std::function<QCoro::Task<void>()> action);
    template <typename T> static QCoro::Task<T> withPaused(std::function<QCoro::Task<T>()> action);

    // Sets a failed operation back to "pending" and drains again.
    static QCoro::Task<void> retryFailed(QString opId);
    // Deletes a failed operation and restores the server's copy of its record when
    // nothing else of that record is queued.
    static QCoro::Task<void> discardFailed(QString opId);
    // The last error becomes that of the failed operations the session signed in now may
    // send (none when there is none), as a sign-in calls for: the one before may have
    // left an error about rows this session neither sees nor sends.
    static QCoro::Task<void> reviewForSession();

    static bool isSyncing();
    static const std::optional<QString> &lastError();
    static int completedRevision();
    static OpLogSyncNotifier *notifier();

    // Test seams.
    static void setTimings(SyncTimings timings);
    static const SyncTimings &timings();
    // Each replay builds its client with this; an empty factory restores the default.
    static void setClientFactory(std::function<ApiClient()> factory);
    static bool isRunning();
    static bool isBackingOff();
    // The interval of the engine's timer while it is armed.
    static std::optional<std::chrono::milliseconds> armedDelay();
    // Stops the engine and forgets every value, as a new process would start.
    static void resetForTesting();

    // Inside the engine: the replay's own errors go through here.
    static void recordError(const QString &text);
    // The user dismissed the error; the next failure sets it again.
    static void clearLastError();

private:
    static QCoro::Task<void> drain();
};

template <typename T> QCoro::Task<T> OpLogSync::withPaused(std::function<QCoro::Task<T>()> action) {
    auto result = std::make_shared<std::optional<T>>();
    std::function<QCoro::Task<void>()> step = [action = std::move(action), result]() -> QCoro::Task<void> {
        return [](std::function<QCoro::Task<T>()> run, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<void> {
            out->emplace(co_await run());
        }(action, result);
    };
    auto paused = withPaused(std::move(step));
    co_await paused;
    co_return std::move(**result);
}

} // namespace corvela
