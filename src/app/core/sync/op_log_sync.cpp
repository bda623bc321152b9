#include "core/sync/op_log_sync.h"

#include "core/async/fire_and_forget.h"
#include "core/clock.h"
#include "core/data/app_data.h"
#include "core/db/app_database.h"
#include "core/db/db_queries.h"
#include "core/errors.h"
#include "core/network/api_error.h"
#include "core/network/connectivity_gate.h"
#include "core/data/perms.h"
#include "core/sync/failed_ops.h"
#include "core/sync/op_log_sync_notifier.h"
#include "core/sync/op_replay.h"
#include "features/orders/data/drift_customers_repository.h"
#include "core/sync/sync_quit.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <exception>

namespace corvela {

Q_LOGGING_CATEGORY(lcSync, "corvela.sync")

namespace {

const QString kFailed = QStringLiteral("failed");
const QString kPending = QStringLiteral("pending");
const QString kNeedsReview = QStringLiteral("A change needs review.");
const QString kPausedPrefix = QStringLiteral("Sync paused: ");
// The one domain whose requests carry no idempotency key.
const QString kShopDomain = QStringLiteral("shop");

// One drain; those who join it wait for `finished`.
class Flight : public QObject {
    Q_OBJECT
public:
    bool done = false;
    // The last drain request made before this drain read the queue, and whether it did.
    quint64 covers = 0;
    bool readQueue = false;
signals:
    void finished();
};

struct Engine {
    SyncTimings timings;
    std::function<ApiClient()> makeClient;

    bool syncing = false;
    std::optional<QString> lastError;
    int completedRevision = 0;

    AuthTokenStore tokens;
    std::chrono::milliseconds retryDelay{30'000};
    std::chrono::milliseconds nextRetryDelay{30'000};
    std::chrono::milliseconds scheduledDelay{30'000};
    bool running = false;
    int pauses = 0;
    // Whether the last of the overlapping pauses restarts the engine.
    bool resumeAfterPause = false;
    QPointer<QTimer> timer;
    std::shared_ptr<Flight> inFlight;
    // Counts the calls of drainAll(), for each to know whether a drain read the queue after it.
    quint64 drainRequests = 0;
    bool backingOff = false;
    bool drainAgain = false;
    qint64 lastOpCount = 0;
    int errorEpoch = 0;
    // Parent of the subscriptions of one start; deleting it ends them.
    QPointer<QObject> subscriptions;
    // Rows sent without an idempotency key whose answer came but whose removal failed:
    // sent again, the server would apply them twice.
    QSet<QString> answeredUnremoved;
    // The client of the latest replay, for a quit to cancel its request.
    std::optional<ApiClient> client;
    QPointer<QTimer> cancelling;
    // The replay under way sends without a key; a quit cut off its request after it went.
    bool sendingWithoutKey = false;
    bool cutAfterSending = false;
    QElapsedTimer quitBegan;
};

Engine &engine() {
    static Engine e;
    return e;
}

// An answer that a model reader or a repository refused.
bool isRejection(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const ArgumentError &) {
        return true;
    } catch (const TypeError &) {
        return true;
    } catch (const FormatError &) {
        return true;
    } catch (...) {
        return false;
    }
}

void setSyncing(bool syncing) {
    Engine &e = engine();
    if (e.syncing == syncing) return;
    e.syncing = syncing;
    emit OpLogSync::notifier()->isSyncingChanged(syncing);
}

void setLastError(std::optional<QString> text) {
    Engine &e = engine();
    if (e.lastError == text) return;
    e.lastError = std::move(text);
    emit OpLogSync::notifier()->lastErrorChanged();
}

QTimer &timer() {
    Engine &e = engine();
    if (!e.timer) {
        e.timer = new QTimer(OpLogSync::notifier());
        e.timer->setSingleShot(true);
        QObject::connect(e.timer, &QTimer::timeout, e.timer, [] {
            fireAndForget(OpLogSync::drainAll(), QStringLiteral("Syncing the operation log"));
        });
    }
    return *e.timer;
}

void arm(std::chrono::milliseconds delay) {
    timer().stop();
    timer().start(delay);
}

void cancelTimer() {
    if (engine().timer) engine().timer->stop();
}

// The record a row belongs to, as a text that only other keys are compared with: the
// domain's length first, so that no domain and identifier can pass for another pair, and
// a missing identifier told apart from an empty one.
QString blockingKey(const OpLogEntry &row) {
    QString key = QString::number(row.domain.size()) + QLatin1Char(':') + row.domain;
    if (row.publicId) key += QLatin1Char(':') + *row.publicId;
    return key;
}

// A row whose request carries no idempotency key: once the server may have applied it,
// it must not go again.
bool sentWithoutKey(const QString &domain) { return domain == kShopDomain; }
bool sentWithoutKey(const OpLogEntry &row) { return sentWithoutKey(row.domain); }

// Whether a row may be skipped for who is signed in, which only the GUI thread can tell;
// `ownerSession` is what it told when the row was read.
bool dependsOnSession(const OpLogEntry &row, bool ownerSession) {
    return row.domain == QLatin1String("notifications") || row.domain == QLatin1String("customers") ||
           ((ownersOnly(row.domain) || row.domain == QLatin1String("orders")) && !ownerSession);
}

bool ownerSignedIn() { return !Perms::role().has_value(); }

// What becomes of a customer row under the session signed in now.
enum class UnsentFate { goes, waits, asCreate, orphaned };

const QString kCreate = QStringLiteral("create");
const QString kNeverReachedServer = QStringLiteral(
    "This customer never reached the server: the order that was to bring them there was discarded. "
    "Take a new order for them and retry, or discard the change.");

// An edit of a customer the server has not met yet, judged in one transaction: it waits
// for the order that brings the customer there, and a later one for the edits held
// before it (sent ahead of them, it would be undone by them). With no such order left
// queued, it becomes the customer's create where the session may create customers; in
// another, it waits for the customer's first order, or fails for review when their
// orders here were all refused and discarded, and none will take them there.
QCoro::Task<UnsentFate> unsentFate(AppDatabase *db, OpLogEntry row, bool mayCreate) {
    auto judge = [row, mayCreate](DbConnection &c) {
        const QString id = *row.publicId;
        if (queries::customerRowQueuedBefore(c, id, row.sequence)) return UnsentFate::waits;
        if (!queries::customerUnsent(c, id)) return UnsentFate::goes;
        if (queries::orderOpNamesCustomer(c, id, QString())) return UnsentFate::waits;
        if (!mayCreate && !queries::customerHasOrders(c, id)) return UnsentFate::waits;
        OpLogCompanion change;
        if (mayCreate) {
            change.verb = kCreate;
            queries::updateOp(c, row.opId, change);
            queries::forgetCustomerUnsent(c, id);
            return UnsentFate::asCreate;
        }
        change.state = kFailed;
        change.lastError = kNeverReachedServer;
        queries::updateOp(c, row.opId, change);
        return UnsentFate::orphaned;
    };
    auto write = db->transaction(std::move(judge));
    co_return co_await write;
}

// A row read again just before it is sent, with its attempt already counted when
// nothing but the session could still hold it back.
struct Claim {
    std::optional<OpLogEntry> row;
    bool counted = false;
    // The row's bookkeeping before the count, to take it back when the row stays unsent.
    decltype(OpLogEntry::attempts) attemptsBefore{};
    std::optional<QDateTime> attemptBefore;
};

OpLogCompanion attemptAt(const OpLogEntry &row, const QDateTime &now) {
    OpLogCompanion attempt;
    attempt.attempts = row.attempts + 1;
    attempt.lastAttemptAt = now;
    return attempt;
}

// The row as it stands once its attempt at `now` is stored.
Claim countedClaim(OpLogEntry row, const QDateTime &now) {
    Claim out;
    out.attemptsBefore = row.attempts;
    out.attemptBefore = row.lastAttemptAt;
    row.attempts = row.attempts + 1;
    row.lastAttemptAt = now;
    out.row = std::move(row);
    out.counted = true;
    return out;
}

// The bookkeeping that takes a counted attempt back, or puts it again after a
// rolled-back trip.
OpLogCompanion uncounted(const Claim &claim) {
    OpLogCompanion change;
    change.attempts = claim.attemptsBefore;
    change.lastAttemptAt = claim.attemptBefore;
    return change;
}
OpLogCompanion counted(const Claim &claim) {
    OpLogCompanion change;
    change.attempts = claim.row->attempts;
    change.lastAttemptAt = claim.row->lastAttemptAt;
    return change;
}

// The read of a row and the count of its attempt, in whatever trip takes them.
Claim claimRow(DbConnection &c, const QString &opId, const QSet<QString> &blocked, const QDateTime &now,
               bool ownerSession) {
    Claim out;
    out.row = queries::opById(c, opId);
    if (!out.row || out.row->state == kFailed || blocked.contains(blockingKey(*out.row)) ||
        dependsOnSession(*out.row, ownerSession))
        return out;
    queries::updateOp(c, opId, attemptAt(*out.row, now));
    return countedClaim(std::move(*out.row), now);
}

// Runs an answer's fold-back on the worker. One that cannot be taken in (an unreadable
// payload it meets, say) is undone and fails its own row only, for review.
bool foldBackTaken(DbConnection &c, const std::function<void(DbConnection &)> &foldBack, const QString &opId,
                   std::exception_ptr &refused) {
    try {
        c.inSavepoint([&] { foldBack(c); });
    } catch (...) {
        if (!isRejection(std::current_exception())) throw;
        refused = std::current_exception();
        OpLogCompanion outcome;
        outcome.state = kFailed;
        outcome.lastError = errorText(refused);
        queries::updateOp(c, opId, outcome);
        return false;
    }
    return true;
}

// The next row read while this one's request is out, its attempt not yet counted.
QCoro::Task<std::optional<OpLogEntry>> peek(AppDatabase *db, QString opId) {
    auto read = RelaxedDurability::call(
        [&] { return db->read([opId](DbConnection &c) { return queries::opById(c, opId); }); });
    co_return co_await read;
}

// One trip to the database per row: the read and the count of the attempt.
QCoro::Task<Claim> claim(AppDatabase *db, QString opId, QSet<QString> blocked) {
    const QDateTime now = Clock::nowUtc();
    auto readAndCount = [opId, blocked, now, owner = ownerSignedIn()](DbConnection &c) {
        return claimRow(c, opId, blocked, now, owner);
    };
    // Bookkeeping: lost to a power cut, the operation is sent again under its
    // idempotency key and the server answers it once.
    auto read = RelaxedDurability::call([&] { return db->read(std::move(readAndCount)); });
    co_return co_await read;
}

// The sign-in check before every row, reading secure storage only when the session
// changed since: the stored token changes only through the token store, which raises
// the session counter. The expiry is compared with the clock each time.
class SignInCheck {
public:
    explicit SignInCheck(AuthTokenStore tokens) : tokens_(std::move(tokens)) {}
    QCoro::Task<bool> operator()() {
        const int session = AuthTokenStore::sessionChanged().value();
        if (session != session_) {
            auto read = tokens_.readUsableAccessToken();
            const std::optional<QString> token = co_await read;
            expiry_ = AuthTokenStore::tokenExpiry(token);
            session_ = session;
            if (!token) co_return false;
        }
        co_return expiry_ && *expiry_ > Clock::nowUtc();
    }

private:
    AuthTokenStore tokens_;
    int session_ = -1;
    std::optional<QDateTime> expiry_;
};

// The failed rows, oldest attempt first (creation time when never attempted).
std::vector<OpLogEntry> failedByAttempt(const std::vector<OpLogEntry> &rows) {
    std::vector<OpLogEntry> failed;
    for (const OpLogEntry &row : rows)
        if (row.state == kFailed && sessionMaySend(row)) failed.push_back(row);
    std::stable_sort(failed.begin(), failed.end(), [](const OpLogEntry &a, const OpLogEntry &b) {
        return a.lastAttemptAt.value_or(a.createdAt) < b.lastAttemptAt.value_or(b.createdAt);
    });
    return failed;
}

std::optional<QString> failedRowsError(const std::vector<OpLogEntry> &rows) {
    const std::vector<OpLogEntry> failed = failedByAttempt(rows);
    if (failed.empty()) return std::nullopt;
    return failed.back().lastError.value_or(kNeedsReview);
}

void resetBackoff() {
    Engine &e = engine();
    e.backingOff = false;
    e.nextRetryDelay = e.retryDelay;
    e.scheduledDelay = e.retryDelay;
    cancelTimer();
}

ApiClient newClient() {
    Engine &e = engine();
    e.client = e.makeClient ? e.makeClient() : ApiClient();
    return *e.client;
}

// Stops the engine; unlike stop(), a pause under way still restarts it when it ends.
void halt() {
    Engine &e = engine();
    e.running = false;
    delete e.subscriptions.data();
    cancelTimer();
    e.drainAgain = false;
}

// The database this drain read its rows from is still the open one.
bool sameDatabase(const AppData::Generation &started) {
    return AppData::hasDatabase() && AppData::generation().databaseSerial == started.databaseSerial;
}

void onOpCount(qint64 count) {
    Engine &e = engine();
    if (e.inFlight && count > e.lastOpCount) e.drainAgain = true;
    e.lastOpCount = count;
    if (count > 0) OpLogSync::requestDrain();
}

void endOfDrain() {
    Engine &e = engine();
    e.inFlight.reset();
    setSyncing(false);
    if (!e.running) return;
    cancelTimer();
    if (e.drainAgain && !e.backingOff) {
        e.drainAgain = false;
        OpLogSync::requestDrain();
        return;
    }
    arm(e.scheduledDelay);
}

QCoro::Task<void> runDrain(std::shared_ptr<Flight> flight, QCoro::Task<void> drain) {
    try {
        co_await drain;
    } catch (...) {
        qCWarning(lcSync).noquote() << "A drain failed:" << errorText(std::current_exception());
    }
    endOfDrain();
    flight->done = true;
    emit flight->finished();
}

QCoro::Task<void> join(std::shared_ptr<Flight> flight) {
    if (!flight || flight->done) co_return;
    co_await qCoro(flight.get(), &Flight::finished);
}

} // namespace

// --- Observables -----------------------------------------------------------------

bool OpLogSync::isSyncing() { return engine().syncing; }
const std::optional<QString> &OpLogSync::lastError() { return engine().lastError; }
int OpLogSync::completedRevision() { return engine().completedRevision; }

OpLogSyncNotifier *OpLogSync::notifier() {
    static OpLogSyncNotifier notifier;
    return &notifier;
}

void OpLogSync::recordError(const QString &text) {
    ++engine().errorEpoch;
    setLastError(text);
}

void OpLogSync::clearLastError() { setLastError(std::nullopt); }

// --- Scheduling ------------------------------------------------------------------

void OpLogSync::start(std::optional<AuthTokenStore> tokens) {
    halt();
    Engine &e = engine();
    e.running = true;
    e.tokens = tokens ? std::move(*tokens) : AuthTokenStore();
    e.retryDelay = e.timings.retryDelay;
    resetBackoff();
    e.lastOpCount = 0;

    auto *subscriptions = new QObject(notifier());
    e.subscriptions = subscriptions;
    if (AppData::hasDatabase()) AppData::db().watchOpCount(subscriptions, onOpCount);
    auto *gate = new ConnectivityGate(subscriptions);
    gate->watchOnline(subscriptions, [](bool online) {
        if (!online) return;
        resetBackoff();
        requestDrain();
    });
    requestDrain();
}

void OpLogSync::stop() {
    halt();
    // Stopped means stopped: a pause under way (a sign-in, say) ends without a restart, as
    // when the quit stops the engine before closing the database.
    engine().resumeAfterPause = false;
}

namespace {
// A request without a key may be applied as soon as it leaves (before this thread hears
// that it went): it keeps its answer for the grace; cut off after it went, it stays
// queued quietly, and its next attempt asks the server what arrived.
void cutRequests() {
    Engine &e = engine();
    if (!e.client) return;
    if (e.sendingWithoutKey) {
        if (e.quitBegan.elapsed() < e.timings.quitGrace.count()) return;
        if (e.client->sentUnanswered()) e.cutAfterSending = true;
    }
    e.client->cancelAll();
}
} // namespace

void cancelSyncRequests() {
    Engine &e = engine();
    if (!e.quitBegan.isValid()) e.quitBegan.start();
    cutRequests();
    if (!e.inFlight || e.cancelling) return;
    // The replay under way may send its request just after this (while its token is read,
    // say): that one is cancelled as it starts, until the drain ends.
    e.cancelling = new QTimer(OpLogSync::notifier());
    QObject::connect(e.cancelling, &QTimer::timeout, e.cancelling, [] {
        Engine &now = engine();
        cutRequests();
        if (now.inFlight) return;
        now.cancelling->stop();
        now.cancelling->deleteLater();
    });
    e.cancelling->start(std::chrono::milliseconds(5));
}

void OpLogSync::requestDrain() {
    Engine &e = engine();
    if (!e.running || e.inFlight) return;
    if (e.backingOff && e.timer && e.timer->isActive()) return;
    arm(e.timings.debounce);
}

QCoro::Task<void> OpLogSync::drainAll() {
    Engine &e = engine();
    const quint64 request = ++e.drainRequests;
    // A drain that read the queue before this call leaves what was queued since for the
    // next one: the caller must not hear "done" while its rows wait.
    for (;;) {
        std::shared_ptr<Flight> flight = e.inFlight;
        if (!flight) {
            flight = std::make_shared<Flight>();
            e.inFlight = flight;
            fireAndForget(runDrain(flight, drain()), QStringLiteral("Syncing the operation log"));
        }
        auto running = join(flight);
        co_await running;
        if (!flight->readQueue || flight->covers >= request) co_return;
    }
}

namespace {

// Another row left the log.
void countRowDone() {
    Engine &e = engine();
    ++e.completedRevision;
    emit OpLogSync::notifier()->completedRevisionChanged(e.completedRevision);
}

// A row sent without a key whose answer came leaves the log without going again, and
// with it the note kept for a profile update's answer.
QCoro::Task<void> removeAnswered(AppDatabase *db, QString opId) {
    auto removed = RelaxedDurability::call([&] {
        return db->transaction([opId](DbConnection &c) { queries::deleteOpAndNote(c, opId); });
    });
    co_await removed;
    engine().answeredUnremoved.remove(opId);
    countRowDone();
}

// Rows answered before a failed trip need no server to leave the log, signed in or not,
// at a drain or a pause (the quit's too): kept only in memory until then, they would go
// again after a quit.
QCoro::Task<void> removeAnsweredRows() {
    try {
        const QList<QString> answered = engine().answeredUnremoved.values();
        for (const QString &opId : answered) {
            if (!AppData::hasDatabase()) break;
            auto removed = removeAnswered(&AppData::db(), opId);
            co_await removed;
        }
    } catch (...) {
        // Still unwritable: the rows stay known as answered.
    }
}

} // namespace

QCoro::Task<void> OpLogSync::withPaused(std::function<QCoro::Task<void>()> action) {
    Engine &e = engine();
    e.resumeAfterPause = e.resumeAfterPause || e.running;
    ++e.pauses;
    halt();
    std::exception_ptr failure;
    try {
        // The drain stops before its next operation.
        auto running = join(e.inFlight);
        co_await running;
        auto answered = removeAnsweredRows();
        co_await answered;
        auto step = action();
        co_await step;
    } catch (...) {
        failure = std::current_exception();
    }
    if (--e.pauses == 0 && std::exchange(e.resumeAfterPause, false)) start(e.tokens);
    if (failure) std::rethrow_exception(failure);
}

// --- The drain -------------------------------------------------------------------

namespace {

// A queued row read at the end of a trip that was going to the database anyway.
struct Lookahead {
    QString opId;
    bool read = false;
    std::optional<OpLogEntry> row;

    void take(DbConnection &c) {
        if (opId.isEmpty()) return;
        row = queries::opById(c, opId);
        read = true;
    }
};

// A row's last trip to the database (its answer's fold-back and its removal), queued
// when the next row's request has left or when it is awaited, whichever comes first.
struct Storing {
    // Judges the answer against the lists and queues the trip, in one turn.
    std::function<QCoro::Task<void>()> queue;
    std::optional<QCoro::Task<void>> trip;
    std::shared_ptr<std::exception_ptr> refused;
    std::function<void()> after;
    QString opId;
    QString domain;
    QString key;
    std::shared_ptr<Lookahead> lookahead;
    HeardAt answeredAt;

    void launch() {
        if (!trip) trip.emplace(std::exchange(queue, nullptr)());
    }
    // Queued now, the trip also reads `rowAfter` once its own writes are done; false when
    // it had been queued already.
    bool launchReading(const QString &rowAfter) {
        if (trip) return false;
        lookahead->opId = rowAfter;
        launch();
        return true;
    }
};

// Lets the event loop run once before going on: Qt starts a request only from there, so
// what the drain does next would otherwise hold the request back.
struct NextTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> resume) const {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [resume] { resume.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

QCoro::Task<void> noTrip() { co_return; }

// Waits for the trip and finishes the row; false when the drain's database is gone.
QCoro::Task<bool> settle(Storing storing, QSet<QString> *blocked, AuthTokenStore tokens,
                         AppData::Generation generation) {
    try {
        storing.launch();
        co_await *storing.trip;
    } catch (...) {
        if (sentWithoutKey(storing.domain)) engine().answeredUnremoved.insert(storing.opId);
        throw;
    }
    if (!sameDatabase(generation)) co_return false;
    if (*storing.refused) {
        OpLogSync::recordError(errorText(*storing.refused));
        blocked->insert(storing.key);
        co_return true;
    }
    // In the same turn as the answer's copies, which then count the row: the figures never
    // show a move twice or none.
    if (AppData::hasDatabase()) AppData::customers().rowAnswered(storing.opId, storing.answeredAt);
    if (storing.after) storing.after();
    if (storing.domain == QLatin1String("staff")) {
        // Only staff operations keep a temporary PIN beside them.
        auto pin = tokens.deletePendingPin(storing.opId);
        co_await pin;
    }
    countRowDone();
    Engine &e = engine();
    e.nextRetryDelay = e.retryDelay;
    co_return true;
}

// One drain over the rows it read, in three named steps per row: claim (read the row
// again and count its attempt, or tell why it is skipped), send (its request, with the
// previous row's trip settled meanwhile) and settle (judge the outcome and queue the
// trip that stores the answer and removes the row, or leave that trip on its way while
// the next row goes).
class DrainRun {
public:
    enum class Next { send, skip, stop };

    DrainRun(Engine &engine, AuthTokenStore tokens) : e(engine), tokens(std::move(tokens)), signedInNow(this->tokens) {}

    // Reads the queue of the open database and visits its rows, in order.
    QCoro::Task<void> visit(const std::shared_ptr<Flight> &flight) {
        generation = AppData::generation();
        db = &AppData::db();
        auto read = db->pendingOps();
        rows = co_await read;
        if (flight) flight->readQueue = true;

        for (const OpLogEntry &row : rows)
            if (row.state == kFailed) blocked.insert(blockingKey(row));
        if (const std::optional<QString> text = failedRowsError(rows)) OpLogSync::recordError(*text);

        context = std::make_shared<sync::ReplayContext>();
        context->tokens = tokens;
        context->generation = generation;
        context->recordError = [](const QString &text) { OpLogSync::recordError(text); };
        // One client for the drain's requests, which go one at a time.
        context->client = newClient();

        for (i = 0; i < rows.size(); ++i) {
            Claimed claimed;
            auto claiming = claimStep();
            claimed = co_await claiming;
            if (claimed.next == Next::stop) break;
            if (claimed.next == Next::skip) continue;
            auto sending = sendStep(std::move(claimed));
            Sent sent = co_await sending;
            if (sent.next == Next::stop) break;
            auto settling = settleStep(std::move(sent));
            if (co_await settling == Next::stop) break;
        }
        if (storing) {
            auto last = settlePrevious();
            co_await last;
        }
    }

    // Ends a trip still on its way when the drain stopped, before the drain ends.
    QCoro::Task<void> settleLeftOver(AppData::Generation started) {
        if (!storing) co_return;
        auto last = settlePrevious(started);
        co_await last;
    }

    bool caughtApiError = false;
    AppDatabase *db = nullptr;
    AppData::Generation generation;

private:
    struct Claimed {
        Next next = Next::stop;
        Claim claim;
        // Counted in the previous row's trip, which may yet fail and take the count back.
        bool countedInTrip = false;
    };
    struct Sent {
        Next next = Next::stop;
        Claim claim;
        std::optional<ApiError> apiError;
        std::exception_ptr other;
        // The next row, read while this request was out: on its own or in the previous
        // row's trip.
        std::optional<QCoro::Task<std::optional<OpLogEntry>>> ahead;
        std::shared_ptr<Lookahead> readInTrip;
    };

    const OpLogEntry &listed() const { return rows[i]; }
    QString nextId() const { return i + 1 < rows.size() ? rows[i + 1].opId : QString(); }

    // Ends the wait for the trip on its way; called only while there is one.
    QCoro::Task<bool> settlePrevious() { return settlePrevious(generation); }
    QCoro::Task<bool> settlePrevious(AppData::Generation of) {
        return settle(std::move(*std::exchange(storing, std::nullopt)), &blocked, tokens, of);
    }

    // Whether the row waits under the session signed in now, which only the GUI thread
    // can tell. The edit of a customer the server has not met may go as the customer's
    // create instead, or fail for review, once no queued order will bring them there.
    QCoro::Task<UnsentFate> heldForSession(OpLogEntry row) {
        if (row.domain == QLatin1String("notifications")) {
            // Read marks belong to the signed-in user only.
            auto token = tokens.readAccessToken();
            co_return AuthTokenStore::tokenUser(co_await token) == row.publicId ? UnsentFate::goes : UnsentFate::waits;
        }
        // A row the signed-in session may not make (the owner's changes of the whole shop,
        // an order's delete or payment, a customer write under a cashier) waits for one
        // that may, rather than going under this one's token and failing for review by
        // someone who cannot act on it.
        if (!sessionMaySend(row)) co_return UnsentFate::waits;
        if (row.domain != QLatin1String("customers")) co_return UnsentFate::goes;
        if (!row.publicId || row.verb == QLatin1String("delete")) co_return UnsentFate::goes;
        const bool staff = AppData::cacheUser().has_value();
        if (row.verb == QLatin1String("create")) {
            // Such a customer reaches the server inside its order. Under the owner, once
            // an order of theirs went out (under a staff session, or past a refused
            // create) the server may have met them in it under an identifier of its own:
            // the create waits for that order's answer, which settles it.
            auto named = db->read([id = *row.publicId, staff](DbConnection &c) {
                return staff ? queries::orderOpNamesCustomer(c, id, QString()) : queries::sentOrderOpNamesCustomer(c, id);
            });
            co_return co_await named ? UnsentFate::waits : UnsentFate::goes;
        }
        auto judging = unsentFate(db, row, !staff);
        const UnsentFate fate = co_await judging;
        if (fate == UnsentFate::orphaned) {
            blocked.insert(blockingKey(row));
            setLastError(kNeverReachedServer);
        }
        co_return fate;
    }

    // The row read again and its attempt counted, or why it does not go now.
    QCoro::Task<Claimed> claimStep() {
        Claimed out;
        std::optional<Claim> early = std::exchange(*prefetched, std::nullopt);
        // A row counted by the previous trip was counted for a send that now does
        // not happen.
        bool stopping = e.pauses > 0;
        if (!stopping) {
            auto stillSignedIn = signedInNow();
            stopping = !co_await stillSignedIn;
        }
        // The account changed without a pause: this drain's database is gone.
        if (!sameDatabase(generation)) co_return out;
        if (stopping) {
            if (early && early->counted) {
                // The count is in the trip on its way: it lands before it is taken back.
                if (storing) {
                    auto previous = settlePrevious();
                    if (!co_await previous) co_return out;
                }
                auto takenBack = RelaxedDurability::call([&] { return db->updateOp(early->row->opId, uncounted(*early)); });
                co_await takenBack;
            }
            co_return out;
        }
        if (!early) {
            // A claim goes after the trip on its way has settled: a refused fold-back
            // blocks its record for the rows that follow.
            if (storing) {
                auto previous = settlePrevious();
                if (!co_await previous) co_return out;
            }
            auto reread = claim(db, listed().opId, blocked);
            early = co_await reread;
        }
        out.countedInTrip = storing.has_value() && early->counted;
        out.claim = std::move(*early);
        out.next = Next::skip;
        const std::optional<OpLogEntry> &row = out.claim.row;
        if (!row || row->state == kFailed) co_return out;
        if (e.answeredUnremoved.contains(row->opId)) {
            auto removed = removeAnswered(db, row->opId);
            co_await removed;
            co_return out;
        }
        if (blocked.contains(blockingKey(*row))) co_return out;
        auto holding = heldForSession(*row);
        const UnsentFate fate = co_await holding;
        if (fate == UnsentFate::asCreate) out.claim.row->verb = kCreate;
        else if (fate != UnsentFate::goes) co_return out;
        out.next = Next::send;
        co_return out;
    }

    // The row's request, with the previous row's trip settled and the next row read
    // while it is out.
    QCoro::Task<Sent> sendStep(Claimed claimed) {
        Sent out;
        out.claim = std::move(claimed.claim);
        const OpLogEntry &row = *out.claim.row;
        setSyncing(true);
        if (!out.claim.counted) {
            const OpLogCompanion attempt = attemptAt(row, Clock::nowUtc());
            auto counting = RelaxedDurability::call([&] { return db->updateOp(row.opId, attempt); });
            co_await counting;
        }

        context->foldBack = nullptr;
        context->afterFoldBack = nullptr;
        context->beforeTrip = nullptr;
        context->foldBackLeaves = nullptr;
        std::exception_ptr settling;
        bool settled = true;
        // The request goes out first; then the previous row's trip is queued and ends
        // meanwhile, and the next row is read.
        e.sendingWithoutKey = sentWithoutKey(row);
        e.cutAfterSending = false;
        auto replay = sync::replayOne(row, context);
        if (QCoreApplication::instance()) {
            co_await NextTurn{};
            // The work below would otherwise hold the request's body back.
            auto taken = context->client.bodiesTaken();
            co_await taken;
        }
        const QString next = nextId();
        if (storing && storing->launchReading(next)) out.readInTrip = storing->lookahead;
        if (!next.isEmpty() && !out.readInTrip) out.ahead.emplace(peek(db, next));
        if (storing) {
            try {
                auto previous = settlePrevious();
                settled = co_await previous;
            } catch (...) {
                settling = std::current_exception();
            }
        }
        try {
            co_await replay;
        } catch (const ApiError &error) {
            out.apiError = error;
        } catch (...) {
            out.other = std::current_exception();
        }
        e.sendingWithoutKey = false;
        // The request was answered before a failed trip is reported: its row stays
        // queued and goes again under its key, with the attempt the failed trip took
        // back counted again. A row without a key must not go again: the answer came.
        if (settling) {
            if (!out.apiError && !out.other && sentWithoutKey(row)) {
                e.answeredUnremoved.insert(row.opId);
                try {
                    // Now, lest a quit before the next drain send it again on the next start.
                    auto removed = removeAnswered(db, row.opId);
                    co_await removed;
                } catch (...) {
                }
            } else if (claimed.countedInTrip) {
                try {
                    auto recount = db->updateOp(row.opId, counted(out.claim));
                    co_await recount;
                } catch (...) {
                }
            }
            std::rethrow_exception(settling);
        }
        out.next = settled && sameDatabase(generation) ? Next::send : Next::stop;
        co_return out;
    }

    // The outcome judged: a refusal marks the row, a success queues the trip that
    // stores the answer and removes the row.
    QCoro::Task<Next> settleStep(Sent sent) {
        const OpLogEntry &row = *sent.claim.row;
        const QString key = blockingKey(row);
        if (sent.apiError && std::exchange(e.cutAfterSending, false)) {
            // Cut off by the quit after it went: the server may hold it already. The row
            // stays; its next attempt first asks the server what of it arrived.
            co_return Next::stop;
        }
        if (sent.apiError) {
            caughtApiError = true;
            OpLogSync::recordError(sent.apiError->message());
            const bool permanent = sync::isPermanent(*sent.apiError);
            OpLogCompanion outcome;
            outcome.state = permanent ? kFailed : kPending;
            outcome.lastError = sent.apiError->message();
            auto marked = db->updateOp(row.opId, outcome);
            co_await marked;
            if (permanent) {
                // Refused, the server counts none of it; unless an earlier attempt went
                // unanswered, which may have reached it all the same, or the refusal is a
                // conflict with a request under the same key (the network may have sent
                // this one twice).
                if (!context->repeat && sent.apiError->code() != 409 && AppData::hasDatabase())
                    AppData::customers().rowRefused(row.opId);
                blocked.insert(key);
                co_return Next::skip;
            }
            const int code = sent.apiError->code();
            if (code == 401 || code == ApiError::kShopChanged) co_return Next::stop;
            e.backingOff = true;
            e.scheduledDelay = e.nextRetryDelay;
            e.nextRetryDelay = std::clamp(e.nextRetryDelay * 2, std::chrono::milliseconds(1), e.timings.maxRetryDelay);
            co_return Next::stop;
        }
        if (sent.other) {
            // A row that cannot be read, or a server answer that cannot be taken in,
            // would stop every later change for ever: it fails its own record only,
            // for review. Anything else (the disk, say) pauses the drain.
            if (!isRejection(sent.other)) std::rethrow_exception(sent.other);
            const QString text = errorText(sent.other);
            OpLogSync::recordError(text);
            OpLogCompanion outcome;
            outcome.state = kFailed;
            outcome.lastError = text;
            auto marked = db->updateOp(row.opId, outcome);
            co_await marked;
            blocked.insert(key);
            co_return Next::skip;
        }

        // The answer's writes and the removal of the row share one trip to the
        // database; the row goes only when every write before it was stored.
        // A fold-back that leaves the other queued rows alone lets the next row, read
        // while this request was out, go at once while the trip is stored; unless it
        // is of the same record, which a refused fold-back would hold back, or needs
        // a look at the session first.
        const QDateTime now = Clock::nowUtc();
        const QString next = nextId();
        std::optional<Claim> sendingNext;
        std::optional<OpLogCompanion> nextAttempt;
        std::optional<std::optional<OpLogEntry>> read;
        if (sent.ahead) read = co_await *sent.ahead;
        else if (sent.readInTrip && sent.readInTrip->read) read = std::move(sent.readInTrip->row);
        if (context->foldBackLeaves && read && !next.isEmpty()) {
            const std::optional<OpLogEntry> &following = *read;
            if (!following) {
                sendingNext.emplace();
            } else if (context->foldBackLeaves(*following) && following->state != kFailed && blockingKey(*following) != key &&
                       !blocked.contains(blockingKey(*following)) && !dependsOnSession(*following, ownerSignedIn())) {
                nextAttempt = attemptAt(*following, now);
                sendingNext = countedClaim(*following, now);
            }
        }
        auto refused = std::make_shared<std::exception_ptr>();
        auto lookahead = std::make_shared<Lookahead>();
        // The row's moves go into the server's figures as it leaves, before the answer's
        // copies, which replace them where they may.
        auto answered = [foldBack = std::move(context->foldBack), moves = movesFromText(row.movesJson),
                         at = context->answeredAt](DbConnection &c) {
            DriftCustomersRepository::foldMoves(c, moves, at);
            if (foldBack) foldBack(c);
        };
        auto store = [answered = std::move(answered), opId = row.opId, nextId = next, nextAttempt,
                      claimNext = !sendingNext, blocked = blocked, now, prefetched = prefetched, owner = ownerSignedIn(),
                      refused](DbConnection &c) {
            if (!foldBackTaken(c, answered, opId, *refused)) {
                // The row sent ahead went all the same; the next claim waits for the
                // refusal to block this record.
                if (nextAttempt) queries::updateOp(c, nextId, *nextAttempt);
                return;
            }
            queries::deleteOp(c, opId);
            if (nextId.isEmpty()) return;
            if (claimNext) *prefetched = claimRow(c, nextId, blocked, now, owner);
            else if (nextAttempt) queries::updateOp(c, nextId, *nextAttempt);
        };
        // The row after the next is read last, as its payload stands after this answer.
        auto remove = [store = std::move(store), lookahead](DbConnection &c) {
            store(c);
            lookahead->take(c);
        };
        // The answer is judged against the lists in the turn that queues its trip: every
        // edit made before is stored ahead of it, every later one after it.
        auto queue = [beforeTrip = std::exchange(context->beforeTrip, nullptr), remove = std::move(remove),
                      of = generation]() mutable -> QCoro::Task<void> {
            // Another account's database is open: the row stays queued in its own.
            if (!sameDatabase(of)) return noTrip();
            if (beforeTrip) beforeTrip();
            return RelaxedDurability::call([&] { return AppData::flushThen(std::move(remove)); });
        };
        Storing trip{std::move(queue), std::nullopt, refused, std::exchange(context->afterFoldBack, nullptr),
                     row.opId, row.domain, key, std::move(lookahead), context->answeredAt};
        if (sendingNext) {
            *prefetched = std::move(*sendingNext);
            storing.emplace(std::move(trip));
            co_return Next::skip;
        }
        auto stored = settle(std::move(trip), &blocked, tokens, generation);
        co_return co_await stored ? Next::skip : Next::stop;
    }

    Engine &e;
    const AuthTokenStore tokens;
    SignInCheck signedInNow;
    std::vector<OpLogEntry> rows;
    size_t i = 0;
    QSet<QString> blocked;
    std::shared_ptr<sync::ReplayContext> context;
    // The previous row's trip, left on its way while this row's request goes out.
    std::optional<Storing> storing;
    // The next row's claim, taken in the trip that removed the row before it.
    std::shared_ptr<std::optional<Claim>> prefetched = std::make_shared<std::optional<Claim>>();
};

} // namespace

QCoro::Task<void> OpLogSync::drain() {
    Engine &e = engine();
    if (e.pauses > 0) co_return;
    const AuthTokenStore tokens = e.tokens;
    auto answered = removeAnsweredRows();
    co_await answered;
    auto signedIn = tokens.isLoggedIn();
    if (!co_await signedIn) co_return;
    e.backingOff = false;
    e.scheduledDelay = e.retryDelay;
    const int epoch = e.errorEpoch;

    std::exception_ptr failure;
    DrainRun run(e, tokens);
    const AppData::Generation started = AppData::generation();
    const std::shared_ptr<Flight> flight = e.inFlight;
    if (flight) flight->covers = e.drainRequests;
    try {
        auto flushed = AppData::flush();
        co_await flushed;
        if (!AppData::hasDatabase()) co_return;
        auto visiting = run.visit(flight);
        co_await visiting;
        if (!run.caughtApiError && e.errorEpoch == epoch && sameDatabase(run.generation)) {
            auto count = run.db->opCount();
            if (co_await count == 0 && e.errorEpoch == epoch) setLastError(std::nullopt);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        auto leftOver = run.settleLeftOver(started);
        co_await leftOver;
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    if (failure) recordError(kPausedPrefix + errorText(failure));
}

// --- Failed operations -------------------------------------------------------------

namespace {

QCoro::Task<void> retryStep(QString opId) {
    if (!AppData::hasDatabase()) co_return;
    auto reset = [opId](DbConnection &c) {
        c.execChanges(QStringLiteral("UPDATE \"op_log\" SET \"state\" = 'pending'"
                                     " WHERE \"op_id\" = ? AND \"state\" = 'failed'"),
                      {opId});
    };
    auto write = AppData::db().transaction(std::move(reset));
    co_await write;
    resetBackoff();
}

QCoro::Task<void> discardStep(QString opId) {
    if (!AppData::hasDatabase()) co_return;
    AppDatabase *db = &AppData::db();
    auto read = db->opById(opId);
    const std::optional<OpLogEntry> row = co_await read;
    if (!row || row->state != kFailed) co_return;
    auto removed = db->transaction([opId](DbConnection &c) { queries::deleteOpAndNote(c, opId); });
    co_await removed;
    if (AppData::hasDatabase()) AppData::customers().rowsLeft({opId});
    auto pin = AuthTokenStore(engine().tokens).deletePendingPin(opId);
    co_await pin;
    if (row->publicId) {
        try {
            auto free = AppData::canApplyRemote(row->domain, *row->publicId);
            if (co_await free) {
                auto refresh = sync::refreshDiscarded(*row, newClient());
                co_await refresh;
                auto flushed = AppData::flush();
                co_await flushed;
            }
        } catch (const ApiError &) {
            // The record keeps its local state.
        }
    }
    if (!AppData::hasDatabase()) co_return;
    auto all = AppData::db().pendingOps();
    setLastError(failedRowsError(co_await all));
    resetBackoff();
}

} // namespace

QCoro::Task<void> OpLogSync::reviewForSession() {
    if (!AppData::hasDatabase()) co_return;
    auto all = AppData::db().pendingOps();
    const std::vector<OpLogEntry> rows = co_await all;
    setLastError(failedRowsError(rows));
}

QCoro::Task<void> OpLogSync::retryFailed(QString opId) {
    std::function<QCoro::Task<void>()> step = [opId] { return retryStep(opId); };
    auto paused = withPaused(std::move(step));
    co_await paused;
}

QCoro::Task<void> OpLogSync::discardFailed(QString opId) {
    std::function<QCoro::Task<void>()> step = [opId] { return discardStep(opId); };
    auto paused = withPaused(std::move(step));
    co_await paused;
}

// --- Test seams --------------------------------------------------------------------

void OpLogSync::setTimings(SyncTimings timings) { engine().timings = timings; }
const SyncTimings &OpLogSync::timings() { return engine().timings; }
void OpLogSync::setClientFactory(std::function<ApiClient()> factory) { engine().makeClient = std::move(factory); }
bool OpLogSync::isRunning() { return engine().running; }
bool OpLogSync::isBackingOff() { return engine().backingOff; }

std::optional<std::chrono::milliseconds> OpLogSync::armedDelay() {
    const Engine &e = engine();
    if (!e.timer || !e.timer->isActive()) return std::nullopt;
    return std::chrono::milliseconds(e.timer->interval());
}

void OpLogSync::resetForTesting() {
    stop();
    Engine &e = engine();
    const std::shared_ptr<Flight> flight = e.inFlight;
    e.syncing = false;
    e.lastError.reset();
    e.completedRevision = 0;
    e.tokens = AuthTokenStore();
    e.retryDelay = e.nextRetryDelay = e.scheduledDelay = SyncTimings().retryDelay;
    e.pauses = 0;
    e.resumeAfterPause = false;
    e.backingOff = false;
    e.drainAgain = false;
    e.lastOpCount = 0;
    e.errorEpoch = 0;
    e.timings = SyncTimings();
    e.makeClient = {};
    e.answeredUnremoved.clear();
    e.client.reset();
    e.sendingWithoutKey = false;
    e.cutAfterSending = false;
    e.quitBegan.invalidate();
    delete e.cancelling.data();
    e.inFlight.reset();
    Q_UNUSED(flight);
}

} // namespace corvela

#include "op_log_sync.moc"
