/*
 * Runs all SQLite work of one account's database on a dedicated worker thread. post() queues a job
 * there, and its completion is queued back to the thread that owns the AppDatabase, where the
 * awaiting caller resumes. WorkerSide holds the connection, the lock file and the checkpointer;
 * the first job opens them, and closing lets jobs already queued run before it shuts them. After a
 * job that touched the operation log, the number of queued operations is read again and passed to
 * the listeners. The named queries at the end are thin jobs of this kind.
 */
#include <sqlite3.h>

#include "core/db/app_database.h"

#include "core/db/db_queries.h"
#include "core/db/wal_checkpointer.h"
#include "core/db/worker_delay.h"
#include "core/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace corvela {

namespace {

std::mutex jobDelayMutex;
std::shared_ptr<const std::function<std::chrono::microseconds()>> jobDelay;
// Lets a job skip the mutex when no delay is set.
std::atomic<bool> jobDelaySet{false};

void delayJobForTesting() {
    if (!jobDelaySet.load(std::memory_order_relaxed)) return;
    std::shared_ptr<const std::function<std::chrono::microseconds()>> delay;
    {
        const std::lock_guard lock(jobDelayMutex);
        delay = jobDelay;
    }
    // Called outside the lock on a shared copy, so the function can be replaced meanwhile. A
    // negative delay counts as 0, since the cast to unsigned would make it a huge one.
    if (delay && *delay) QThread::usleep(static_cast<unsigned long>(std::max<qint64>(0, (*delay)().count())));
}

} // namespace

void setWorkerJobDelayForTesting(std::function<std::chrono::microseconds()> delay) {
    auto next = delay ? std::make_shared<const std::function<std::chrono::microseconds()>>(std::move(delay)) : nullptr;
    const std::lock_guard lock(jobDelayMutex);
    jobDelaySet = next != nullptr;
    jobDelay = std::move(next);
}

// Lives on the worker thread after construction; only jobs touch it.
struct AppDatabase::WorkerSide {
    QString path;
    std::exception_ptr setUpError;
    // Held while the connection is open: a second copy of the application must not
    // write the same account's database.
    std::unique_ptr<QLockFile> lock;
    // Before the connection, which must go first.
    std::unique_ptr<WalCheckpointer> checkpoints;
    std::unique_ptr<DbConnection> connection;
    // A failed first open is kept and rethrown to every later job; opening is not tried again for
    // this object.
    std::exception_ptr openError;
    bool opened = false;
    bool closed = false;
    std::optional<qint64> lastCount;
    // The connection's synchronous setting is switched only when a job asks for the
    // other one: a drain's many relaxed jobs in a row pay for it once.
    bool relaxedNow = false;

    // Called at the start of each job. A closed database is checked first, so a job arriving after
    // shut() cannot open the file again.
    DbConnection &open() {
        if (closed) throw StateError(QStringLiteral("The database is closed."));
        if (setUpError) std::rethrow_exception(setUpError);
        if (openError) std::rethrow_exception(openError);
        if (!opened) {
            try {
                // The lock comes before the connection, so a second copy of the application is
                // turned away before it opens or migrates the file.
                takeLock();
                auto c = std::make_unique<DbConnection>(path);
                schema::openAndMigrate(*c);
                checkpoints = std::make_unique<WalCheckpointer>(path);
                checkpoints->attach(c->handle());
                lastCount = queries::opCount(*c);
                // The result is dropped because lastCount, read just above, already covers
                // whatever the set-up did to the log.
                c->takeOpLogChanged();
                // Set only when every step above succeeded, so no job is handed a half-prepared
                // connection.
                connection = std::move(c);
                opened = true;
            } catch (...) {
                openError = std::current_exception();
                throw;
            }
        }
        return *connection;
    }

    void takeLock() {
        if (lock) return;
        auto file = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
        // Only a dead owner makes the lock stale, never its age: the application runs for days.
        file->setStaleLockTime(0);
        // Does not wait for the other holder. Only LockFailedError means that someone else has the
        // lock; other errors, such as a folder without write permission, are reported as file
        // errors.
        if (!file->tryLock(0)) {
            if (file->error() == QLockFile::LockFailedError) throw StateError(kInUseMessage);
            throw FileSystemError(QStringLiteral("The shop's data could not be locked."), path + QStringLiteral(".lock"));
        }
        lock = std::move(file);
    }

    // The lock goes last, so another copy cannot open the file before the final checkpoint is
    // done. If nothing was opened, the resets do nothing and only closed changes.
    void shut() {
        if (checkpoints) checkpoints->shut();
        connection.reset(); // SQLite's final checkpoint happens here
        checkpoints.reset();
        lock.reset();
        closed = true;
    }
};

const QString AppDatabase::kInUseMessage =
    QStringLiteral("The shop's data is already open in another window of the application. Close it, then start again.");

void AppDatabase::setUpSqliteProcess() {
    static std::once_flag once;
    std::call_once(once, [] {
        const QByteArray temp = QDir::toNativeSeparators(QDir::tempPath()).toUtf8();
        // A process-wide SQLite variable, hence the call_once and the call before any connection
        // exists. SQLite expects the string to come from its own allocator, and "%s" keeps a
        // percent sign in the path from being read as a format.
        sqlite3_temp_directory = sqlite3_mprintf("%s", temp.constData());
    });
}

QString AppDatabase::filePathFor(const QString &name) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) return {};
    return QDir(documents).filePath(name + QStringLiteral(".sqlite"));
}

// Does not throw when the folder is missing: the error is stored in setUpError before the thread
// starts, and the first job's caller receives it.
AppDatabase::AppDatabase(const QString &name, QObject *parent)
    : QObject(parent), name_(name), worker_(std::make_shared<WorkerSide>()) {
    setUpSqliteProcess();
    path_ = filePathFor(name);
    worker_->path = path_;
    if (path_.isEmpty()) {
        worker_->setUpError = std::make_exception_ptr(
            FileSystemError(QStringLiteral("The Documents folder could not be found."), QString()));
    } else if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
        worker_->setUpError = std::make_exception_ptr(
            FileSystemError(QStringLiteral("The Documents folder could not be created."), QFileInfo(path_).absolutePath()));
    }
    thread_ = new QThread();
    thread_->setObjectName(QStringLiteral("db:") + name);
    // Has no parent, because Qt refuses to move an object with a parent to another thread.
    workerObject_ = new QObject();
    workerObject_->moveToThread(thread_);
    thread_->start();
}

AppDatabase::~AppDatabase() {
    if (!closing_) {
        closing_ = true;
        auto side = worker_;
        // Queued behind the jobs already posted, so they run before the connection shuts. After an
        // earlier close() this step is skipped and only the wait below remains.
        QMetaObject::invokeMethod(
            workerObject_,
            [side] {
                side->shut();
                QThread::currentThread()->quit();
            },
            Qt::QueuedConnection);
    }
    stopWorker();
}

// Blocks until the worker has left its event loop, so quit() must already be queued or done. Only
// then may workerObject_ be deleted from this thread. A second call returns at once.
void AppDatabase::stopWorker() {
    if (!thread_) return;
    thread_->wait();
    delete workerObject_;
    workerObject_ = nullptr;
    delete thread_;
    thread_ = nullptr;
}

void AppDatabase::post(Job job, std::shared_ptr<detail::CallStateBase> state, bool inTransaction) {
    Q_ASSERT_X(QThread::currentThread() == thread(), "AppDatabase", "used from the thread that made it only");
    if (closing_) {
        // At once: a completion queued to this object is lost when the closing deletes it,
        // and whoever awaits the call would wait for ever.
        state->error = std::make_exception_ptr(StateError(QStringLiteral("The database is closed.")));
        state->complete();
        return;
    }
    auto side = worker_;
    QPointer<AppDatabase> self(this);
    // Read here, at the time of the call, and carried along, since the job itself runs later on
    // another thread.
    const bool relaxed = RelaxedDurability::active();
    auto run = [side, self, job = std::move(job), state, inTransaction, relaxed]() mutable {
        delayJobForTesting();
        DbConnection *c = nullptr;
        // Taken before open(), which sets the flag.
        const bool firstOpen = !side->opened;
        try {
            c = &side->open();
            // Must come before begin(): SQLite does not change this setting inside a transaction.
            if (relaxed != side->relaxedNow) {
                try {
                    c->exec(relaxed ? QStringLiteral("PRAGMA synchronous = NORMAL")
                                    : QStringLiteral("PRAGMA synchronous = FULL"));
                } catch (...) {
                    // A durable write must not run relaxed unnoticed: fail loudly.
                    if (!relaxed) {
                        // shut() destroys the connection, so c is cleared to keep the rollback and
                        // the counting below away from it.
                        c = nullptr;
                        side->shut();
                    }
                    throw;
                }
                side->relaxedNow = relaxed;
            }
            if (inTransaction) c->begin();
            job(*c);
            if (inTransaction) c->commit();
        } catch (...) {
            state->error = std::current_exception();
            if (c && inTransaction) c->rollback();
        }
        std::optional<qint64> count;
        // The first successful open reports the count even if the job left the log alone;
        // watchOpCount() relies on this.
        if (c && firstOpen) count = side->lastCount;
        // Inside a transaction still open, the count could include changes that are never
        // committed.
        if (c && c->takeOpLogChanged() && !c->inTransaction()) {
            try {
                // With lastCount at 4, a successful job that only edits an operation still reports
                // 4, while a failed job whose rollback leaves 4 reports nothing.
                const qint64 now = queries::opCount(*c);
                // A failed job's changes are gone; report only a real difference then.
                if (!state->error || now != side->lastCount) count = now;
                side->lastCount = now;
            } catch (...) {
            }
        }
        job = nullptr; // captured values die on the worker, not on the GUI thread
        QMetaObject::invokeMethod(
            self.data(),
            [self, state, count] {
                // The count is set before the caller resumes, so code after the await already sees
                // the new number.
                if (count && self) self->setOpCount(*count);
                state->complete();
            },
            Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(workerObject_, std::move(run), Qt::QueuedConnection);
}

QCoro::Task<void> AppDatabase::close() {
    if (closeState_) {
        // A second caller waits for the same closing.
        if (!closeState_->done) co_await detail::CallAwaiter<void>(closeState_);
        co_return;
    }
    if (closing_) co_return; // being destroyed
    auto side = worker_;
    auto state = std::make_shared<detail::CallState<void>>();
    // Stored before the first suspension, so that a second close() finds it and waits instead of
    // queuing another shutdown.
    closeState_ = state;
    QPointer<AppDatabase> self(this);
    auto run = [side, state, self]() {
        side->shut();
        QThread::currentThread()->quit();
        QMetaObject::invokeMethod(self.data(), [state] { state->complete(); }, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(workerObject_, std::move(run), Qt::QueuedConnection);
    // From here post() refuses new jobs, while those queued earlier still run ahead of the
    // shutdown.
    closing_ = true;
    co_await detail::CallAwaiter<void>(state);
    stopWorker();
}

void AppDatabase::setOpCount(qint64 count) {
    opCount_ = count;
    emit opCountChanged(count);
}

QMetaObject::Connection AppDatabase::watchOpCount(QObject *context, std::function<void(qint64)> listener) {
    auto connection = connect(this, &AppDatabase::opCountChanged, context, listener);
    if (opCount_) {
        const qint64 now = *opCount_;
        // The known count is delivered through the event loop, so the listener does not run inside
        // this call, and not at all if context is gone by then.
        QMetaObject::invokeMethod(context, [listener, now] { listener(now); }, Qt::QueuedConnection);
    } else if (!countRequested_ && !closing_) {
        // The first listener opens the database; the count arrives through the signal.
        countRequested_ = true;
        // The job is empty on purpose: opening the database is what makes post() report the count.
        // countRequested_ keeps further listeners from queuing the same job.
        submit([](DbConnection &) {}, false);
    }
    return connection;
}

// The named queries, each sent to the worker on its own.
QCoro::Task<void> AppDatabase::setStateValue(QString key, QString value) {
    // Captured by copy here and in the queries below, because the function returns, and its
    // parameters end, before the worker is done with them.
    return read([key, value](DbConnection &c) { queries::setStateValue(c, key, value); });
}
QCoro::Task<std::optional<QString>> AppDatabase::stateValue(QString key) {
    return read([key](DbConnection &c) { return queries::stateValue(c, key); });
}
QCoro::Task<std::vector<OpLogEntry>> AppDatabase::pendingOps() {
    return read([](DbConnection &c) { return queries::pendingOps(c); });
}
QCoro::Task<int> AppDatabase::deleteOp(QString opId) {
    return read([opId](DbConnection &c) { return queries::deleteOp(c, opId); });
}
QCoro::Task<std::optional<OpLogEntry>> AppDatabase::opById(QString opId) {
    return read([opId](DbConnection &c) { return queries::opById(c, opId); });
}
QCoro::Task<int> AppDatabase::updateOp(QString opId, OpLogCompanion change) {
    return read([opId, change](DbConnection &c) { return queries::updateOp(c, opId, change); });
}
QCoro::Task<qint64> AppDatabase::opCount() {
    return read([](DbConnection &c) { return queries::opCount(c); });
}
QCoro::Task<std::vector<OrderRow>> AppDatabase::allOrders() {
    // Two of these calls awaited in turn are not one snapshot, since another job may run between
    // them. Reads that must agree belong in one job.
    return read([](DbConnection &c) { return queries::allOrders(c); });
}
QCoro::Task<std::optional<OrderRow>> AppDatabase::orderByPublicId(QString publicId) {
    return read([publicId](DbConnection &c) { return queries::orderByPublicId(c, publicId); });
}
QCoro::Task<ItemRowsByOrder> AppDatabase::liveItemsByOrder() {
    return read([](DbConnection &c) { return queries::liveItemsByOrder(c); });
}
QCoro::Task<std::vector<OrderItemRow>> AppDatabase::itemsForOrder(QString orderUuid) {
    return read([orderUuid](DbConnection &c) { return queries::itemsForOrder(c, orderUuid); });
}
QCoro::Task<QHash<QString, CustomerRow>> AppDatabase::customersByUuid() {
    return read([](DbConnection &c) { return queries::customersByUuid(c); });
}
QCoro::Task<std::vector<CustomerRow>> AppDatabase::allCustomers() {
    return read([](DbConnection &c) { return queries::allCustomers(c); });
}
QCoro::Task<std::optional<CustomerRow>> AppDatabase::customerByPublicId(QString publicId) {
    return read([publicId](DbConnection &c) { return queries::customerByPublicId(c, publicId); });
}
QCoro::Task<std::vector<BranchRow>> AppDatabase::allBranches() {
    return read([](DbConnection &c) { return queries::allBranches(c); });
}
QCoro::Task<std::vector<StaffMemberRow>> AppDatabase::allStaff() {
    return read([](DbConnection &c) { return queries::allStaff(c); });
}
QCoro::Task<std::vector<AttendanceLogRow>> AppDatabase::logsForStaff(QString staffUuid) {
    return read([staffUuid](DbConnection &c) { return queries::logsForStaff(c, staffUuid); });
}
QCoro::Task<std::vector<AttendanceLogRow>> AppDatabase::allAttendance() {
    return read([](DbConnection &c) { return queries::allAttendance(c); });
}

} // namespace corvela
