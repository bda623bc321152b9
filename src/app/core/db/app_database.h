#pragma once

// moc can't parse the coroutine headers; it needs none of them.
#ifndef Q_MOC_RUN
#include "core/db/db_call.h"
#include "core/db/db_connection.h"
#include "core/db/item_rows_by_order.h"
#include "core/db/records.h"
#include "core/db/schema_migrator.h"

#include <QCoro/QCoroTask>
#endif
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

class QThread;

namespace corvela {

// Transactions sent while one of these lives (on the GUI thread) commit without waiting
// for the disk: for writes the server can give again, such as the sync engine's
// bookkeeping and the answers it folds back. WAL keeps them in order, so a power cut
// loses at most the newest of them, never an older durable one; a crash loses nothing.
// Hold one only across code that sends writes without suspending.
class RelaxedDurability {
public:
    explicit RelaxedDurability(bool on = true) : on_(on) { depth_ += on_ ? 1 : 0; }
    ~RelaxedDurability() { depth_ -= on_ ? 1 : 0; }
    RelaxedDurability(const RelaxedDurability &) = delete;
    RelaxedDurability &operator=(const RelaxedDurability &) = delete;
    static bool active() { return depth_ > 0; }
    // fn() with its writes relaxed: those it sends before it first suspends.
    template <typename F> static auto call(F fn) {
        const RelaxedDurability scope;
        return fn();
    }

private:
    bool on_;
    static inline int depth_ = 0;
};

// One account's SQLite database: "<name>.sqlite" in the user's Documents folder, its
// connection owned by one worker thread. Reads and transactions are closures that run
// on the worker, in the order they were sent, and are awaited on the GUI thread.
class AppDatabase : public QObject {
    Q_OBJECT
public:
    static constexpr int kSchemaVersion = schema::kSchemaVersion;
    // Why a database held by another running copy of the application cannot open.
    static const QString kInUseMessage;

    explicit AppDatabase(const QString &name, QObject *parent = nullptr);
    ~AppDatabase() override;

    const QString &name() const { return name_; }
    const QString &filePath() const { return path_; }
    static QString filePathFor(const QString &name);
    int schemaVersion() const { return kSchemaVersion; }
    static const std::vector<const TableDef *> &allTables() { return schema::allTables(); }
    // Points SQLite's temporary files at the system's temporary folder, once per process.
    static void setUpSqliteProcess();

    const OrdersTable orders;
    const OrderItemsTable orderItems;
    const CustomersTable customers;
    const BranchesTable branches;
    const StaffMembersTable staffMembers;
    const AttendanceLogsTable attendanceLogs;
    const ShopProfileTableTable shopProfileTable;
    const OpLogTable opLog;
    const SyncStateTable syncState;

    // fn(DbConnection &) runs on the worker, outside a transaction.
    template <typename F> auto read(F fn) -> QCoro::Task<std::invoke_result_t<F &, DbConnection &>> {
        using R = std::invoke_result_t<F &, DbConnection &>;
        return awaitCall<R>(submit(std::move(fn), false));
    }
    // fn(DbConnection &) runs on the worker inside BEGIN IMMEDIATE ... COMMIT; a throw
    // rolls the transaction back and reaches the awaiting caller.
    template <typename F> auto transaction(F fn) -> QCoro::Task<std::invoke_result_t<F &, DbConnection &>> {
        using R = std::invoke_result_t<F &, DbConnection &>;
        return awaitCall<R>(submit(std::move(fn), true));
    }
    // Sends fn to the worker now and returns its state; onComplete runs on the GUI
    // thread when it has finished, whether or not anyone awaits it.
    template <typename F>
    auto submit(F fn, bool inTransaction, std::function<void(std::exception_ptr)> onComplete = {})
        -> std::shared_ptr<detail::CallState<std::invoke_result_t<F &, DbConnection &>>> {
        using R = std::invoke_result_t<F &, DbConnection &>;
        auto state = std::make_shared<detail::CallState<R>>();
        state->onComplete = std::move(onComplete);
        auto job = [state, fn = std::move(fn)](DbConnection &c) mutable {
            if constexpr (std::is_void_v<R>) fn(c);
            else state->value.emplace(fn(c));
        };
        post(std::move(job), state, inTransaction);
        return state;
    }
    template <typename R> static QCoro::Task<R> awaitCall(std::shared_ptr<detail::CallState<R>> state) {
        co_return co_await detail::CallAwaiter<R>(std::move(state));
    }

    // Lets every job sent before it finish, then closes the connection on the worker
    // (SQLite's final checkpoint) and stops the worker. Later calls fail with StateError.
    QCoro::Task<void> close();
    bool isClosed() const { return closing_; }

    // The state table.
    QCoro::Task<void> setStateValue(QString key, QString value);
    QCoro::Task<std::optional<QString>> stateValue(QString key);
    // The operation log.
    QCoro::Task<std::vector<OpLogEntry>> pendingOps();
    QCoro::Task<int> deleteOp(QString opId);
    QCoro::Task<std::optional<OpLogEntry>> opById(QString opId);
    QCoro::Task<int> updateOp(QString opId, OpLogCompanion change);
    QCoro::Task<qint64> opCount();
    // Records.
    QCoro::Task<std::vector<OrderRow>> allOrders();
    QCoro::Task<std::optional<OrderRow>> orderByPublicId(QString publicId);
    QCoro::Task<ItemRowsByOrder> liveItemsByOrder();
    QCoro::Task<std::vector<OrderItemRow>> itemsForOrder(QString orderUuid);
    QCoro::Task<QHash<QString, CustomerRow>> customersByUuid();
    QCoro::Task<std::vector<CustomerRow>> allCustomers();
    QCoro::Task<std::optional<CustomerRow>> customerByPublicId(QString publicId);
    QCoro::Task<std::vector<BranchRow>> allBranches();
    QCoro::Task<std::vector<StaffMemberRow>> allStaff();
    QCoro::Task<std::vector<AttendanceLogRow>> logsForStaff(QString staffUuid);
    QCoro::Task<std::vector<AttendanceLogRow>> allAttendance();

    // The watched row count of op_log: the last count known, nothing before the first.
    std::optional<qint64> watchedOpCount() const { return opCount_; }
    // Calls listener with the current count (as soon as it is known) and after every
    // committed change of op_log. Disconnect the returned connection to stop.
    QMetaObject::Connection watchOpCount(QObject *context, std::function<void(qint64)> listener);

signals:
    // After every committed change of op_log (never for a rolled-back write).
    void opCountChanged(qint64 count);

private:
    struct WorkerSide;
    using Job = std::function<void(DbConnection &)>;
    void post(Job job, std::shared_ptr<detail::CallStateBase> state, bool inTransaction);
    void setOpCount(qint64 count);
    void stopWorker();

    QString name_;
    QString path_;
    std::shared_ptr<WorkerSide> worker_;
    QThread *thread_ = nullptr;
    QObject *workerObject_ = nullptr;
    std::optional<qint64> opCount_;
    std::shared_ptr<detail::CallState<void>> closeState_;
    bool countRequested_ = false;
    bool closing_ = false;
};

} // namespace corvela
