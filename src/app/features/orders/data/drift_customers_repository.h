#pragma once

#include "core/db/db_repository.h"
#include "core/db/position_index.h"
#include "core/db/reload_replay.h"
#include "features/orders/data/customers_repository.h"
#include "features/orders/models/customer.h"
#include "features/orders/models/customer_figures.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace corvela {

class AppDatabase;
class DbWriteQueue;

// The shop's customers in memory, mirrored into the customers table through the
// shared write queue. Customers with an identifier are addressed by it; walk-in
// customers (no identifier) by the row key kept beside each of them.
class DriftCustomersRepository : public CustomersRepository {
public:
    struct Callbacks {
        std::function<bool()> canEnqueueCustomer;
        // Whether a user's edit of a customer may be queued; unset: as canEnqueueCustomer.
        std::function<bool()> canEnqueueEdit;
        // A change of one identified customer, or with no identifier of every customer.
        RecordChanged onChanged;
        // A walk-in came, changed, went or was given an identifier; unset: told as a
        // change of every customer.
        std::function<void()> onWalkInChanged;
    };

    // `run` is the program's run: the first load in each lets go of the former identifiers
    // nothing names any more; without one, none is let go.
    static QCoro::Task<std::unique_ptr<DriftCustomersRepository>> load(AppDatabase &database, DbWriteQueue &queue,
                                                                       Callbacks callbacks = {}, QString run = {});
    ~DriftCustomersRepository() override;
    DriftCustomersRepository(const DriftCustomersRepository &) = delete;
    DriftCustomersRepository &operator=(const DriftCustomersRepository &) = delete;

    // Screens read the list directly; it is changed in place, never replaced.
    const QList<Customer> &customers() const override { return customers_; }
    // The row key of the listed customer at `index`: always known for a walk-in
    // customer; empty for one with an identifier added since the last reload.
    QString rowKeyAt(qsizetype index) const;

    QCoro::Task<void> reload() override { return reload(true); }
    QCoro::Task<void> reload(bool repairPlaceholders);

    void add(Customer customer, bool enqueueSync = true) override;
    // A customer without an identifier is the walk-in with that row key, or the first
    // listed walk-in when no key is given.
    // True when a listed customer took the change.
    bool update(Customer customer, bool enqueueSync = true, const QString &rowKey = {}) override;
    // Soft delete. An empty identifier deletes one walk-in, chosen as update does.
    void deleteCustomer(const QString &id, const QString &rowKey = {}) override;
    // Clears the soft-delete mark of the stored row with that identifier (no other
    // column changes), for a deletion the server refused.
    QCoro::Task<void> restoreDeleted(QString id);
    // Lists a row that the orders repository has just inserted; writes nothing.
    void adopt(Customer customer, const QString &rowUuid);

    // An identifier for a customer made on this device: drawn again while the device knows
    // the one drawn, as a customer, in a queued operation or as a former identifier. Runs
    // after every write queued before it, and no later draw gives the same one again.
    QCoro::Task<QString> newCustomerId();
    // Where newCustomerId draws from (called on the database worker); empty: the usual
    // random identifier. Gives the source it replaces.
    using IdSource = std::function<QString()>;
    static IdSource setIdSourceForTesting(IdSource source);
    // The former identifiers followed, for a reset that wiped their customers.
    void forgetRenamed();

    std::optional<Customer> byId(const QString &id) const override;
    std::optional<Customer> byPhone(const QString &phone) const override;
    // The identifier that a customer known as `id` goes by now: the server's once it
    // re-keyed the customer, else `id` itself. add, update and deleteCustomer take either.
    QString currentId(const QString &id) const;
    // The customer now listed for an identifier the server replaced; nothing for any other.
    std::optional<Customer> renamedCustomer(const QString &id) const;

    // Re-keys the customer that this device stored under `localId` to the server's
    // identifier, in the table, in every queued operation and in the list. Gives the
    // customer as stored when the orders that show it must show it anew.
    QCoro::Task<std::optional<Customer>> adoptOrderCustomer(QString localId, Customer serverCustomer, QString opId,
                                                            bool staffBound, HeardAt sentAt);
    // The same inside a trip to the database that the caller makes: `work` runs on the
    // worker within it (empty: nothing to do), then `finish` here gives what
    // adoptOrderCustomer gives. A trip that removes the row `opId` as well (`rowGoes`)
    // has that row left as it is.
    struct Adoption {
        std::function<void(DbConnection &)> work;
        std::function<std::optional<Customer>()> finish;
    };
    // `sentAt`: when the request that brought the server's copy was sent.
    Adoption orderCustomerAdoption(QString localId, Customer serverCustomer, QString opId, bool staffBound,
                                   bool rowGoes, HeardAt sentAt);

    // The walk-in Guest that was sent without an identifier, found by the JSON text it was
    // sent as, is listed under the identifier the server gave it, on a row of its own. The
    // walk-in orders keep the unnamed row, now hidden from the list: the server keeps
    // their customer as they sent it, unlinked. True when the Guest was named.
    // Other customers without an identifier keep their rows as they are.
    QCoro::Task<bool> nameWalkIn(QString sentJson, Customer serverCustomer);

    // What every screen shows of an identified customer's figures is the server's figures
    // as last heard plus the moves of the rows still in the log. Two rules keep it:
    // a server copy replaces the heard figures unless a copy sent later was heard already,
    // or a row of theirs went without an answer (hear); a row leaving the log takes its
    // moves with it (rowsLeft), into the heard figures when the server applied it
    // (rowAnswered), where the answer's own copy, when it can be taken, replaces them.
    //
    // The moves of the row `opId`, logged in the same write as the change that makes
    // them; the list shows them at once.
    void noteMoves(const QString &opId, const FiguresMoves &moves);
    void rowsLeft(const QStringList &opIds);
    // `answeredAt`: when the answer came. A copy from a request sent before then may
    // have been built before the row was applied, and is older than the fold.
    void rowAnswered(const QString &opId, HeardAt answeredAt);
    // The worker's half of rowAnswered, in the trip that removes the row.
    static void foldMoves(DbConnection &db, const FiguresMoves &moves, HeardAt answeredAt);
    // The row's request goes; true when an earlier one went unanswered (a repeat may get
    // that one's answer).
    bool rowSent(const QString &opId);
    // The server refused the row: it counts none of it.
    void rowRefused(const QString &opId);
    // The server's copies of customers, from a request sent at `sentAt`.
    void hear(const QList<Customer> &server, HeardAt sentAt);
    // The worker's half of hear, for a trip that stores the copy with other work.
    static void storeHeard(DbConnection &db, const QString &id, const CustomerFigures &figures, HeardAt sentAt);
    // The figures as last heard from the server, and when the request that brought them
    // was sent; nothing for a customer not listed.
    std::optional<std::pair<CustomerFigures, HeardAt>> heardFigures(const QString &id) const;
    // The customers an order of whose was let go here since the server last told their
    // figures: their figures must be read again.
    QStringList staleFigures() const;
    // Notes on the worker, in the trip that lets the order go, that the customer's
    // figures must be read again.
    static void markStale(DbConnection &db, const QString &id);
    // The list's half of markStale, once that trip is stored.
    void noteStale(const QString &id);

    void setOnChanged(RecordChanged callback);
    void setCanEnqueueCustomer(std::function<bool()> callback);

private:
    // Row keys by customer identifier, for identified customers only; read and written
    // only on the database worker.
    struct RowKeys {
        QHash<QString, QString> uuidByPublicId;
        // The serial of the last customer write the worker has run.
        quint64 lastWriteRun = 0;
        // Identifiers newCustomerId gave out: not stored yet, perhaps never.
        QSet<QString> drawn;
    };

    struct Hooks {
        std::function<bool()> canEnqueueCustomer;
        std::function<bool()> canEnqueueEdit;
        RecordChanged onChanged;
        std::function<void()> onWalkInChanged;
    };
    struct Heard {
        CustomerFigures figures;
        HeardAt at;
        bool stale = false;
    };
    struct QueuedMove {
        QString opId;
        FiguresMove move;
    };
    struct Listed {
        QList<Customer> customers;
        QList<QString> rowKeys;
        QHash<QString, QString> renamed;
        QHash<QString, Heard> heard;
        QList<QueuedMove> moves;
        QSet<QString> unresolved;
    };

    struct AdoptionRun;
    // The list's part of a re-keying, once its trip to the database has run.
    std::optional<Customer> finishAdoption(const AdoptionRun &run);

    DriftCustomersRepository(AppDatabase &database, DbWriteQueue &queue, Callbacks callbacks);
    QCoro::Task<Listed> readAll();
    void replaceList(Listed listed);
    static void removeEmptyPlaceholders(DbConnection &db);
    bool decision(bool enqueueSync) const;
    bool editDecision(bool enqueueSync) const;
    qsizetype indexOfId(const QString &id) const;
    qsizetype indexOfWalkIn(const QString &rowKey) const;
    // Numbers a write of the customer `id` (empty: a walk-in) as it is queued.
    quint64 countWrite(const QString &id);
    // Numbers the write of the customer `id` (empty: a walk-in) as it is queued.
    void queueWrite(const QString &id, std::function<void(DbConnection &)> write, const QString &what);
    // The in-memory effects, also replayed after a reload.
    void listAdd(const Customer &customer, const QString &newKey);
    void listUpdate(const Customer &customer, const QString &rowKey);
    void listDelete(const QString &id, const QString &rowKey);
    void listAdopt(const Customer &customer, const QString &rowUuid);
    // keepListed: a write queued after the re-keying holds the newest copy, which then
    // only takes the new identifier.
    void listRekey(const QString &localId, const Customer &customer, bool deleted, const QString &rowUuid,
                   bool keepListed);
    void noteRenamed(const QString &from, const QString &to);
    void listName(const Customer &customer, const QString &rowKey);
    // Puts the heard figures and the queued moves into the listed customer `id`; true when
    // what is shown changed.
    bool showFigures(const QString &id);
    // Takes a server copy's figures unless a copy sent later was heard; true when what is
    // shown changed.
    bool takeHeard(const QString &id, const Heard &heard);
    // The same, kept for a reload under way, and told to the screens.
    void takeHeardAndTell(const QString &id, const Heard &heard);
    // Starts the heard figures of a customer listed here for the first time.
    void heardFirst(const Customer &customer, HeardAt at = {});
    // Empty: every customer, or one without an identifier.
    void bump(const QString &id = {});
    // The customer named by `id`, a walk-in's change when it has none.
    void bumpRecord(const QString &id);

    AppDatabase &database_;
    DbWriteQueue &queue_;
    QList<Customer> customers_;
    QList<QString> rowKeys_; // beside customers_, index for index
    // By identifier; mapped afresh whenever an identifier changes in place.
    mutable PositionIndex positions_;
    std::shared_ptr<RowKeys> keys_;
    // The serial of the last write queued, in all and by customer identifier: a copy
    // read on the worker is older than the list where a later write of it was queued.
    quint64 writesQueued_ = 0;
    QHash<QString, quint64> lastWriteOf_;
    // Old identifier -> the server's, for the re-keyings since the repository was made:
    // a screen holding the old one still reaches the customer. The database keeps them
    // too, for the writes queued before the list heard of one.
    QHash<QString, QString> renamed_;
    // The former identifiers that lead to each current one: a customer re-keyed again
    // moves its own chain, not a walk over every customer ever re-keyed.
    QHash<QString, QStringList> formerIds_;
    std::shared_ptr<Hooks> hooks_;
    ReloadReplay replay_;
    // By customer identifier: the server's figures as last heard, and the moves of the
    // rows still queued, in log order. A row's moves are found by its operation.
    QHash<QString, Heard> heard_;
    QHash<QString, QList<QueuedMove>> moves_;
    QHash<QString, QStringList> movedBy_;
    // The rows with moves whose request went and that the server has not answered yet:
    // it may count them or not.
    QSet<QString> unresolved_;
    bool anyUnresolved(const QString &id, const QString &exceptOpId = {}) const;
    // Their moves leave; into the heard figures when answered.
    void leave(const QStringList &opIds, std::optional<HeardAt> answeredAt);
};

} // namespace corvela
