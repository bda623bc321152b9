#pragma once

#include "core/db/db_repository.h"
#include "core/db/position_index.h"
#include "core/db/reload_replay.h"
#include "features/orders/models/customer.h"
#include "features/orders/models/order.h"
#include "features/orders/models/customer_figures.h"
#include "features/orders/data/orders_repository.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace corvela {

class AppDatabase;
class DbWriteQueue;

// The live orders in memory, mirrored into orders, order_items and customers. Every
// operation changes the list at once and queues one transaction; callers that need
// the data stored await flush().
class DriftOrdersRepository : public OrdersRepository {
public:
    struct Callbacks {
        std::function<void()> onChanged;
        std::function<bool()> canEnqueueCustomer;
    };

    static QCoro::Task<std::unique_ptr<DriftOrdersRepository>> load(AppDatabase &database, DbWriteQueue &queue,
                                                                    Callbacks callbacks = {});
    ~DriftOrdersRepository() override;
    DriftOrdersRepository(const DriftOrdersRepository &) = delete;
    DriftOrdersRepository &operator=(const DriftOrdersRepository &) = delete;

    // Screens read the list directly; it is changed in place, never replaced.
    QList<Order> &orders() override { return orders_; }
    const QList<Order> &orders() const override { return orders_; }

    QCoro::Task<void> reload() override;
    QCoro::Task<void> flush() override;
    std::optional<Order> byId(const QString &id) const override;
    bool contains(const QString &id) const { return indexOf(id) >= 0; }
    // The serial of the last change of the order made here (0: none since the start): a
    // server copy read before a later one must not go over it.
    quint64 localWriteOf(const QString &id) const { return localWriteOf_.value(id); }
    quint64 localWrites() const { return localWrites_; }
    // Where the order stands in orders(), or -1.
    qsizetype positionOf(const QString &id) const { return indexOf(id); }

    void addFirst(Order order, bool enqueueSync = true) override;
    void update(Order order, bool enqueueSync = true) override;
    // The server's copy of an order, stored without an operation, from a refresh that
    // noted before it waited whether the order was listed. Listed then: updated (nothing
    // when it has gone since). Listed since, by another refresh or a local create:
    // updated as well, never added a second time. The same copy again, but for its
    // customer's figures (the customer record's business), changes nothing. A copy sent
    // (`sentAt`) before one already stored here is older than it and changes nothing.
    void takeServerCopy(Order order, bool listedWhenNoted, HeardAt sentAt);
    // An answer to a request sent at `sentAt` was stored for the order.
    void noteHeard(const QString &id, HeardAt sentAt);
    // The server's copy of an order whose refused change was discarded here, stored
    // without an operation, listed again when it had gone.
    void takeDiscardedCopy(Order order);
    void recordPayment(const QString &orderId, double amount) override;
    void deleteOrder(const QString &orderId) override;
    // An order the server no longer holds leaves here without an operation; its
    // customer's figures are to be read from the server again.
    void dropGoneFromServer(const QString &orderId);
    // The server re-keyed or rewrote a customer: every order naming it under either
    // identifier shows it as now stored, without the list being read again.
    void showCustomer(const QString &localId, const Customer &customer);
    // A customer as the customers' list holds it after a change there. When its name,
    // phone, tier or address changed (renamed here or at another counter), the orders
    // that point to its row show it as the row now holds it, as a reload would.
    void followCustomer(const Customer &customer);
    // For the worker, inside the trip that re-keys a customer: the old row may be gone
    // into the server's, so orders written after it look the customer's row up afresh.
    std::function<void()> forgetCustomerRows(const QString &localId, const QString &serverId) const;

    // A server's answer taken into an order inside a trip to the database that the
    // caller makes: `store` runs on the worker within it, then showEcho lists the order
    // here as update() would, without a write of its own.
    struct Write;
    class Echo {
    public:
        void store(DbConnection &db, const Order &order);

    private:
        friend class DriftOrdersRepository;
        std::shared_ptr<Write> write_;
    };
    Echo newEcho() const;
    void showEcho(const Echo &echo, Order order);

    void setOnChanged(std::function<void()> callback);
    // Once set, a change of one order reaches this instead of onChanged, with the order
    // as it now stands in the list (null: gone); reloads still reach onChanged.
    void setOnOrderChanged(std::function<void(const QString &id, const Order *now)> callback);
    void setCanEnqueueCustomer(std::function<bool()> callback);
    void setOnLocalOrderChange(std::function<void(const QString &)> callback);
    void setOnCustomerCreated(std::function<void(const Customer &, const QString &)> callback);
    // The customer now listed for an identifier the server replaced (nothing for any
    // other): an order handed over with the old one takes it.
    void setRenamedCustomer(std::function<std::optional<Customer>(const QString &)> callback);
    // A user's change of an order moves its customers' figures while its row is queued:
    // `noteMoves` hears them as the row's operation is drawn, before its write. An order
    // let go because the server no longer has it moves nothing: `markStale` notes its
    // customer in that write, on the worker, and `noteStale` here.
    void setFiguresHooks(std::function<void(const QString &opId, const FiguresMoves &)> noteMoves,
                         std::function<void(DbConnection &, const QString &customerId)> markStale,
                         std::function<void(const QString &customerId)> noteStale);
    // The moves of the customers' figures of a change from `before` to `after` (null: none).
    static FiguresMoves figuresMoves(const Order *before, const Order *after);

private:
    // Row keys by order id and by customer key; read and written only on the database
    // worker, inside reads and queued writes.
    struct RowKeys {
        QHash<QString, QString> rowUuidByOrderId;
        QHash<QString, QString> customerRowUuidByKey;
    };
    // The callbacks; writes reach them after their commit, while the repository lives.
    struct Hooks {
        std::function<void()> onChanged;
        std::function<void(const QString &, const Order *)> onOrderChanged;
        std::function<bool()> canEnqueueCustomer;
        std::function<void(const QString &)> onLocalOrderChange;
        std::function<void(const Customer &, const QString &)> onCustomerCreated;
        std::function<std::optional<Customer>(const QString &)> renamedCustomer;
        std::function<void(const QString &, const FiguresMoves &)> noteMoves;
        std::function<void(DbConnection &, const QString &)> markStale;
        std::function<void(const QString &)> noteStale;
    };

    DriftOrdersRepository(AppDatabase &database, DbWriteQueue &queue, Callbacks callbacks);
    // The key that decides which customers row an order's customer shares.
    static QString customerKey(const Customer &customer);
    // Each customer's order identifiers, each at most once, in a small list: a QSet takes
    // a few kilobytes for its first entry, which for a shop's customers is tens of megabytes.
    using OrdersByCustomer = std::unordered_map<QString, QList<QString>>;
    // The list as read, with its position index and its orders by customer built by the
    // reader, off the GUI thread.
    struct Loaded {
        QList<Order> orders;
        PositionIndex positions;
        OrdersByCustomer byCustomer;
    };
    QCoro::Task<Loaded> readAll();
    void takeLoaded(Loaded &loaded);
    bool canEnqueue(bool enqueueSync) const;
    qsizetype indexOf(const QString &id) const;
    // Where the orders showing the customer stand in orders(), in list order.
    QList<qsizetype> positionsShowing(const QString &customerId);
    void noteCustomerShown(const Order &order);
    void queueWrite(std::function<void(DbConnection &, Write &)> write, const QString &what,
                    std::function<void(bool committed, const Write &)> done = {});
    // Puts the order in the list in place of the one with its identifier; an order
    // without customer details keeps the customer listed.
    void listUpdate(const Order &order, bool keepCustomer);
    void takeRenamedCustomer(Order &order) const;
    void removeOrder(const QString &orderId, bool enqueueSync);
    void storeNew(Order order, bool enqueueSync);
    void storeChange(Order order, bool enqueueSync);
    // The operation a user's change logs, its moves heard at once; none without enqueueSync.
    struct LoggedChange {
        QString opId;
        QString moves;
        // A new customer the change brings is created on the server as well.
        bool customerOps = false;
    };
    std::optional<LoggedChange> logChange(bool enqueueSync, const Order *before, const Order *after);
    void localChange(const QString &orderId, bool enqueueSync);
    void bump();
    void bump(const QString &orderId);
    // After a payment's commit: the stored total plus the payments still queued after it.
    void paymentStored(const QString &orderId, double amount, std::optional<double> storedTotal);

    AppDatabase &database_;
    DbWriteQueue &queue_;
    QList<Order> orders_;
    mutable PositionIndex positions_;
    // Order identifiers by the customer each showed since the load, which builds it:
    // checked against the list when read, so an order that has since shown another
    // customer or gone only costs its lookup.
    OrdersByCustomer ordersByCustomer_;
    // Each customer as its row was last known here (by the load, then by the customers'
    // list), so that only a change of it moves the orders, not every change of the list.
    QHash<QString, Customer> rowCustomers_;
    std::shared_ptr<RowKeys> keys_;
    std::shared_ptr<Hooks> hooks_;
    ReloadReplay replay_;
    // Amounts of payments queued and not yet committed, by order id.
    QHash<QString, double> paymentsInFlight_;
    quint64 localWrites_ = 0;
    QHash<QString, quint64> localWriteOf_;
    // When the request went whose copy of the order was stored last; none since the start:
    // every copy read in this run is newer than what the database holds.
    QHash<QString, HeardAt> heardAt_;
};

} // namespace corvela
