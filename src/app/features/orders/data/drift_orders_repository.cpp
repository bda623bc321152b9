#include "features/orders/data/drift_orders_repository.h"

#include "core/async/fire_and_forget.h"
#include "core/clock.h"
#include "core/db/app_database.h"
#include "core/db/bulk_memory.h"
#include "core/db/customer_row_mappers.h"
#include "core/db/db_queries.h"
#include "core/db/db_write_queue.h"
#include "core/db/order_row_mappers.h"
#include "core/db/reload_snapshot.h"
#include "features/orders/data/repository_keys.h"
#include "features/orders/models/order_item_icon.h"
#include "features/orders/models/order_status.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace corvela {

namespace {

// The month an order counts in, as a customer's last-order month.
std::optional<QString> orderMonth(const Order &order) {
    const QString month = order.date.section(QLatin1Char(','), 0, 0).trimmed();
    return month.isEmpty() ? std::nullopt : std::optional<QString>(month);
}

// The customer's figures an order carries are the customer record's business (they move
// with every order of theirs), not the order's.
bool sameBesidesCustomerFigures(const Order &listed, const Order &server) {
    const Customer &mine = *listed.customer;
    Customer theirs = *server.customer;
    theirs.outstandingBalance = mine.outstandingBalance;
    theirs.totalOrders = mine.totalOrders;
    theirs.lastOrderDate = mine.lastOrderDate;
    if (!(theirs == mine)) return false;
    Order same = server;
    same.customer = listed.customer;
    return same == listed;
}

// Room for new orders ahead of a loaded list: a share of the shop, at least a day's worth.
constexpr qsizetype kFrontRoomMin = 256;
constexpr qsizetype kFrontRoomShare = 16;

double sqlNumber(const SqlValue &value) {
    if (const auto *d = std::get_if<double>(&value)) return *d;
    if (const auto *i = std::get_if<qint64>(&value)) return double(*i);
    return 0;
}

// Each order's position in the list by its row key, for the items read after the
// orders. The keys sit in one buffer rather than a string each: a small block per order
// freed after the read would stay between the list's own blocks and keep the memory.
class RowPositions {
public:
    explicit RowPositions(qint64 expected) {
        keys_.reserve(size_t(expected) * 36); // a row key's usual length
        spans_.reserve(size_t(expected));
    }
    void add(const QString &key, qsizetype position) {
        spans_.push_back({keys_.size(), size_t(key.size()), position});
        keys_.insert(keys_.end(), key.utf16(), key.utf16() + key.size());
    }
    void seal() {
        std::sort(spans_.begin(), spans_.end(), [this](const Span &a, const Span &b) { return view(a) < view(b); });
    }
    qsizetype find(const QString &key) const {
        const std::u16string_view wanted(reinterpret_cast<const char16_t *>(key.utf16()), size_t(key.size()));
        auto it = std::lower_bound(spans_.begin(), spans_.end(), wanted,
                                   [this](const Span &s, std::u16string_view k) { return view(s) < k; });
        return it != spans_.end() && view(*it) == wanted ? it->position : -1;
    }

private:
    struct Span {
        size_t offset;
        size_t size;
        qsizetype position;
    };
    std::u16string_view view(const Span &s) const { return {keys_.data() + s.offset, s.size}; }
    std::vector<char16_t> keys_;
    std::vector<Span> spans_;
};

// A customer without an identifier is found through the key map alone, so the map keeps
// those that no live order names too: the next order of that phone joins its row, and the
// next walk-in joins the Guest the server named (hidden, not gone) instead of queueing a
// second one. Rows that live orders name were keyed first and stay as they are.
void keepUnnamedCustomerKeys(const QHash<QString, CustomerRow> &rows, QHash<QString, QString> &rowByKey,
                             const std::function<QString(const Customer &)> &keyOf) {
    QHash<QString, const CustomerRow *> chosen;
    for (const CustomerRow &row : rows) {
        if (row.publicId && !row.publicId->isEmpty()) continue;
        // Only what the Guest check and the key read: the row itself is not kept.
        Customer customer;
        customer.name = row.name;
        customer.phone = row.phone;
        // A deleted row is kept only for the walk-in Guest, which is hidden once named.
        if (row.deleted && !customer.isGuest()) continue;
        const QString key = keyOf(customer);
        if (rowByKey.contains(key)) continue;
        const CustomerRow *&best = chosen[key];
        // The same row whatever the order of the read: a live one first, then the oldest.
        if (!best || std::pair(row.deleted, row.updatedAt) < std::pair(best->deleted, best->updatedAt)) best = &row;
    }
    for (auto it = chosen.cbegin(); it != chosen.cend(); ++it) rowByKey.insert(it.key(), (*it)->uuid);
}

} // namespace

// One queued write: its time, the row keys it learns (kept only once every statement
// of it has succeeded) and the customers rows it creates.
struct DriftOrdersRepository::Write {
    std::shared_ptr<RowKeys> keys;
    QDateTime now;
    QHash<QString, QString> learnedOrderKeys;
    QStringList forgottenOrderIds;
    QHash<QString, QString> learnedCustomerKeys;
    std::vector<std::pair<Customer, QString>> createdCustomers;
    // Runs on the GUI thread after the write, while the repository lives.
    std::function<void(bool committed, const Write &)> done;
    std::optional<double> paidTotal;

    std::optional<QString> orderRowUuid(DbConnection &db, const QString &id) {
        if (auto it = learnedOrderKeys.constFind(id); it != learnedOrderKeys.cend()) return *it;
        if (auto it = keys->rowUuidByOrderId.constFind(id); it != keys->rowUuidByOrderId.cend()) return *it;
        if (auto row = queries::orderByPublicId(db, id)) {
            learnedOrderKeys.insert(id, row->uuid);
            return row->uuid;
        }
        return std::nullopt;
    }

    // An order queued under a customer identifier that the server has since replaced
    // names the customer by the new one, in its row and in its operation.
    static void rekeyCustomer(DbConnection &db, Order &order) {
        const QString &id = order.customer->id;
        if (id.isEmpty()) return;
        const QString current = queries::currentCustomerId(db, id);
        if (current != id) order.customer.edit().id = current;
    }

    // userChange: the order is the user's; a customer it brings while no create can be
    // queued is one the server meets inside the order. A known customer's row is never
    // written with an order: the order carries them.
    std::optional<QString> ensureCustomerRow(DbConnection &db, const Customer &customer, bool canEnqueue,
                                             bool userChange) {
        if (!customer.hasIdentity()) return std::nullopt;
        const QString key = customerKey(customer);
        if (auto it = learnedCustomerKeys.constFind(key); it != learnedCustomerKeys.cend()) return *it;
        if (auto it = keys->customerRowUuidByKey.constFind(key); it != keys->customerRowUuidByKey.cend()) return *it;
        if (!customer.id.isEmpty()) {
            if (auto row = queries::customerByPublicId(db, customer.id)) {
                learnedCustomerKeys.insert(key, row->uuid);
                return row->uuid;
            }
        }
        CustomersCompanion row = CustomerRowMapper::dataColumns(customer);
        const QString uuid = rowUuid();
        row.uuid = uuid;
        row.publicId = nullIfEmpty(customer.id);
        row.updatedAt = now;
        static const CustomersTable table;
        db.insert(table, row);
        learnedCustomerKeys.insert(key, uuid);
        if (canEnqueue) logOp(db, repository_keys::kCustomers, customer.toJson(), nullIfEmpty(customer.id), QStringLiteral("create"));
        else if (userChange) queries::noteCustomerUnsent(db, customer.id);
        createdCustomers.emplace_back(customer, uuid);
        return uuid;
    }

    void insertItems(DbConnection &db, const QString &orderUuid, const QList<OrderItem> &items) {
        static const OrderItemsTable table;
        for (const OrderItem &item : items) {
            OrderItemsCompanion row;
            row.uuid = rowUuid();
            row.orderUuid = orderUuid;
            row.name = item.name;
            row.service = item.serviceCode();
            row.price = item.price;
            row.quantityLabel = item.quantityLabel;
            row.iconCodePoint = qint64(orderItemIconCodePoint(item.icon));
            row.updatedAt = this->now;
            db.insert(table, row);
        }
    }

    // The sequence of the operation it logged, 0 when none.
    // `logged`: the operation to log for a user's change (none: a server copy).
    qint64 storeUpdate(DbConnection &db, Order order, const std::optional<LoggedChange> &logged) {
        const bool enqueueSync = logged.has_value();
        const auto uuid = orderRowUuid(db, order.id);
        if (!uuid) return 0;
        rekeyCustomer(db, order);
        const auto customerUuid = ensureCustomerRow(db, order.customer, logged && logged->customerOps, enqueueSync);
        OrdersCompanion row = OrderRowMapper::dataColumns(order, customerUuid, now);
        // A stored creator is never cleared by an edit.
        if (order.createdBy) row.createdBy = order.createdBy;
        row.dirty = enqueueSync;
        static const OrdersTable orders;
        static const OrderItemsTable items;
        db.update(orders, row, repository_keys::kByUuid, {*uuid});
        if (!storedItemsMatch(db, *uuid, order.items)) {
            db.deleteWhere(items, QStringLiteral("\"order_uuid\" = ?"), {*uuid});
            insertItems(db, *uuid, order.items);
        }
        if (!enqueueSync) return 0;
        return logOp(db, repository_keys::kOrders, order.toJson(), nullIfEmpty(order.id), QStringLiteral("update"),
                     logged->opId, logged->moves);
    }

    // A status move or a payment leaves the items as they are: rewriting them would cost
    // every item row and its index entries for nothing.
    static bool storedItemsMatch(DbConnection &db, const QString &orderUuid, const QList<OrderItem> &items) {
        const std::vector<OrderItemRow> rows = queries::everyItemOfOrder(db, orderUuid);
        if (rows.size() != size_t(items.size())) return false;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].deleted || !(OrderItemRowMapper::toModel(rows[i]) == items[qsizetype(i)])) return false;
        return true;
    }

    // Kept at once, for the writes after this one; put back as they were when the
    // transaction that learned them rolls back, lest a later write name a row undone.
    void keepKeys(DbConnection &db) {
        using Change = std::tuple<QHash<QString, QString> *, QString, std::optional<QString>>;
        auto before = std::make_shared<std::vector<Change>>();
        const auto set = [&before](QHash<QString, QString> &map, const QString &key, std::optional<QString> value) {
            const auto it = map.constFind(key);
            std::optional<QString> was = it == map.cend() ? std::nullopt : std::optional<QString>(*it);
            if (was == value) return;
            before->emplace_back(&map, key, std::move(was));
            if (value) map.insert(key, *value);
            else map.remove(key);
        };
        for (const QString &id : std::as_const(forgottenOrderIds)) set(keys->rowUuidByOrderId, id, std::nullopt);
        for (auto it = learnedOrderKeys.cbegin(); it != learnedOrderKeys.cend(); ++it)
            set(keys->rowUuidByOrderId, it.key(), it.value());
        for (auto it = learnedCustomerKeys.cbegin(); it != learnedCustomerKeys.cend(); ++it)
            set(keys->customerRowUuidByKey, it.key(), it.value());
        if (before->empty()) return;
        db.undoOnRollback([keys = keys, before] {
            for (auto it = before->rbegin(); it != before->rend(); ++it) {
                auto &[map, key, was] = *it;
                if (was) map->insert(key, *was);
                else map->remove(key);
            }
        });
    }
};

DriftOrdersRepository::DriftOrdersRepository(AppDatabase &database, DbWriteQueue &queue, Callbacks callbacks)
    : database_(database), queue_(queue), keys_(std::make_shared<RowKeys>()), hooks_(std::make_shared<Hooks>()) {
    hooks_->onChanged = std::move(callbacks.onChanged);
    hooks_->canEnqueueCustomer = std::move(callbacks.canEnqueueCustomer);
}

DriftOrdersRepository::~DriftOrdersRepository() = default;

QCoro::Task<std::unique_ptr<DriftOrdersRepository>> DriftOrdersRepository::load(AppDatabase &database,
                                                                                DbWriteQueue &queue,
                                                                                Callbacks callbacks) {
    std::unique_ptr<DriftOrdersRepository> repo(new DriftOrdersRepository(database, queue, std::move(callbacks)));
    auto read = repo->readAll();
    Loaded loaded = co_await read;
    repo->takeLoaded(loaded);
    co_return repo;
}

QCoro::Task<DriftOrdersRepository::Loaded> DriftOrdersRepository::readAll() {
    // Rows go straight into models as they are stepped: 100k orders with their items
    // must not sit twice in memory, once as row records and once as models.
    auto fill = [keys = keys_](DbConnection &db) {
        const QHash<QString, CustomerRow> customerRows = queries::customersByUuid(db);
        // Row keys are looked up by public identifier when a write needs them (a unique
        // column), so only what that lookup cannot find is kept: orders without an
        // identifier and customers known by phone alone. A key per order would hold
        // 100k more strings for as long as the application runs.
        keys->rowUuidByOrderId.clear();
        keys->customerRowUuidByKey.clear();
        // One customer object per customer row, shared by all of its orders.
        QHash<QString, SharedCustomer> customers;
        customers.reserve(customerRows.size());
        const SharedCustomer guest = Customer::guest();
        QList<Order> out;
        const qint64 count = queries::liveOrderCount(db);
        // New orders go first. A list read to its exact size would be moved whole, with a
        // shop's worth of fresh pages, on the GUI thread by the first of them: it keeps
        // room ahead of its first order, made here as placeholders dropped at the end.
        const qsizetype headroom = std::max<qsizetype>(kFrontRoomMin, qsizetype(count) / kFrontRoomShare);
        out.reserve(qsizetype(count) + headroom);
        prefaultForWrite(out.data(), size_t(out.capacity()) * sizeof(Order));
        out.resize(headroom);
        RowPositions positions(count);
        queries::forEachOrder(db, [&](OrderRow &&row) {
            if (!row.publicId || row.publicId->isEmpty())
                keys->rowUuidByOrderId.insert(row.publicId.value_or(QString()), row.uuid);
            SharedCustomer customer = guest;
            const auto stored = row.customerUuid ? customerRows.constFind(*row.customerUuid) : customerRows.cend();
            if (stored != customerRows.cend()) {
                auto known = customers.constFind(stored->uuid);
                if (known == customers.cend()) {
                    known = customers.insert(stored->uuid, CustomerRowMapper::toModel(*stored));
                    if ((*known)->id.isEmpty()) keys->customerRowUuidByKey.insert(customerKey(**known), stored->uuid);
                }
                customer = *known;
            }
            positions.add(row.uuid, out.size());
            out.append(OrderRowMapper::toModel(row, std::move(customer), {}));
        });
        positions.seal();
        keepUnnamedCustomerKeys(customerRows, keys->customerRowUuidByKey,
                                [](const Customer &c) { return customerKey(c); });

        // Items come in rowid order, mostly one order's lines after another: gather each
        // run and hand it over in a list of its exact size.
        QList<OrderItem> run;
        qsizetype runOrder = -1;
        auto flush = [&] {
            if (runOrder < 0 || run.isEmpty()) return;
            QList<OrderItem> &items = out[runOrder].items;
            if (items.isEmpty()) items.reserve(run.size());
            for (OrderItem &item : run) items.append(std::move(item));
            run.clear();
        };
        QString runUuid;
        queries::forEachLiveItem(db, [&](OrderItemRow &&row) {
            if (row.orderUuid != runUuid || runOrder < 0) {
                flush();
                runUuid = row.orderUuid;
                runOrder = positions.find(runUuid);
            }
            if (runOrder >= 0) run.append(OrderItemRowMapper::toModel(row));
        });
        flush();
        // Dropping the first entries only moves the list's start: the room stays ahead.
        out.remove(0, headroom);
        Loaded loaded{std::move(out), {}, {}};
        const QList<Order> &list = loaded.orders;
        loaded.positions.map(list.size(), [&list](qsizetype i) -> const QString & { return list[i].id; });
        // Built here, not on the GUI thread at the first answer that names a customer: a
        // shop's worth of entries would hold the screens for a tenth of a second. Grouped
        // first by the customer object its orders share, so each customer is hashed once.
        std::vector<std::pair<const Customer *, qsizetype>> shown;
        shown.reserve(size_t(list.size()));
        for (qsizetype i = 0; i < list.size(); ++i)
            if (!list[i].customer->id.isEmpty()) shown.emplace_back(list[i].customer.operator->(), i);
        std::sort(shown.begin(), shown.end());
        loaded.byCustomer.reserve(size_t(customerRows.size()));
        for (auto next = shown.begin(); next != shown.end();) {
            const Customer *shared = next->first;
            const auto end = std::find_if(next, shown.end(), [shared](const auto &entry) { return entry.first != shared; });
            QList<QString> &ids = loaded.byCustomer[shared->id];
            ids.reserve(ids.size() + (end - next));
            for (; next != end; ++next) ids.append(list[next->second].id);
        }
        return loaded;
    };
    auto read = database_.read(std::move(fill));
    co_return co_await read;
}

QCoro::Task<void> DriftOrdersRepository::reload() {
    auto read = [this] { return readAll(); };
    auto swap = [this](Loaded fresh) {
        takeLoaded(fresh);
        // A shop's worth of orders takes longer to free than a frame lasts: the worker
        // lets the old list go.
        if (database_.isClosed()) return;
        auto old = std::make_shared<Loaded>(std::move(fresh));
        database_.submit(
            [old](DbConnection &) {
                { Loaded gone = std::move(*old); }
                // Freed here after the GUI thread's trim may have run: its pages go back now.
                releaseFreedMemory();
            },
            false);
    };
    auto reloaded = reloadSnapshot(&queue_, replay_, hooks_, std::move(read), std::move(swap));
    if (co_await reloaded) bump();
}

void DriftOrdersRepository::takeLoaded(Loaded &loaded) {
    // Refilled in place (screens hold references to this list), without moving every
    // order across; what was listed before goes when `loaded` does.
    orders_.swap(loaded.orders);
    std::swap(positions_, loaded.positions);
    ordersByCustomer_.swap(loaded.byCustomer);
    // Loaded orders show their customer's row.
    rowCustomers_.clear();
    for (const auto &[customerId, ids] : ordersByCustomer_)
        if (const qsizetype i = ids.isEmpty() ? -1 : indexOf(ids.first()); i >= 0)
            rowCustomers_.insert(customerId, *orders_[i].customer);
}

QCoro::Task<void> DriftOrdersRepository::flush() { return queue_.flush(); }

std::optional<Order> DriftOrdersRepository::byId(const QString &id) const {
    const qsizetype i = indexOf(id);
    if (i < 0) return std::nullopt;
    return orders_[i];
}

QString DriftOrdersRepository::customerKey(const Customer &customer) {
    if (!customer.id.isEmpty()) return QStringLiteral("id:") + customer.id;
    return QStringLiteral("phone:") + customer.phone.trimmed();
}

bool DriftOrdersRepository::canEnqueue(bool enqueueSync) const {
    if (!enqueueSync) return false;
    return hooks_->canEnqueueCustomer ? hooks_->canEnqueueCustomer() : true;
}

qsizetype DriftOrdersRepository::indexOf(const QString &id) const {
    return positions_.find(id, orders_.size(), [this](qsizetype i) -> const QString & { return orders_[i].id; });
}

QList<qsizetype> DriftOrdersRepository::positionsShowing(const QString &customerId) {
    QList<qsizetype> found;
    const auto entry = ordersByCustomer_.find(customerId);
    if (entry == ordersByCustomer_.end()) return found;
    QList<QString> &ids = entry->second;
    ids.removeIf([&](const QString &id) {
        const qsizetype i = indexOf(id);
        if (i < 0 || orders_[i].customer->id != customerId) return true;
        found.append(i);
        return false;
    });
    if (ids.isEmpty()) ordersByCustomer_.erase(entry);
    std::sort(found.begin(), found.end());
    return found;
}

void DriftOrdersRepository::noteCustomerShown(const Order &order) {
    if (order.customer->id.isEmpty()) return;
    QList<QString> &ids = ordersByCustomer_[order.customer->id];
    if (!ids.contains(order.id)) ids.append(order.id);
}

std::function<void()> DriftOrdersRepository::forgetCustomerRows(const QString &localId, const QString &serverId) const {
    return [keys = keys_, from = customerKey(Customer{localId}), to = customerKey(Customer{serverId})] {
        keys->customerRowUuidByKey.remove(from);
        keys->customerRowUuidByKey.remove(to);
    };
}

void DriftOrdersRepository::showCustomer(const QString &localId, const Customer &customer) {
    replay_.apply([this, localId, customer] {
        QList<qsizetype> showing = positionsShowing(customer.id);
        if (localId != customer.id) showing += positionsShowing(localId);
        for (const qsizetype i : std::as_const(showing)) {
            orders_[i].customer = customer;
            noteCustomerShown(orders_[i]);
        }
        if (localId != customer.id) ordersByCustomer_.erase(localId);
    });
    // Each order that shows the customer is told of, not the whole list.
    if (!hooks_->onOrderChanged) return bump();
    QList<QString> shown;
    for (const qsizetype i : positionsShowing(customer.id)) shown.append(orders_[i].id);
    for (const QString &id : std::as_const(shown)) bump(id);
}

void DriftOrdersRepository::followCustomer(const Customer &customer) {
    if (customer.id.isEmpty()) return;
    const auto stale = [customer](const Customer &shown) {
        return shown.name != customer.name || shown.phone != customer.phone || shown.tier != customer.tier ||
               shown.address != customer.address;
    };
    // Most changes (a sale's count, a balance) leave what the orders show alone. An order
    // saved with another copy of the customer (the server's, picked in a search) keeps
    // it until the customer itself changes.
    const auto known = rowCustomers_.constFind(customer.id);
    const bool moved = known != rowCustomers_.cend() && stale(*known);
    rowCustomers_.insert(customer.id, customer);
    if (!moved) return;
    QList<QString> changed;
    for (const qsizetype i : positionsShowing(customer.id))
        if (stale(*orders_[i].customer)) changed.append(orders_[i].id);
    if (changed.isEmpty()) return;
    replay_.apply([this, customer, stale] {
        for (const qsizetype i : positionsShowing(customer.id))
            if (stale(*orders_[i].customer)) orders_[i].customer = customer;
    });
    for (const QString &id : std::as_const(changed)) bump(id);
}

void DriftOrdersRepository::queueWrite(std::function<void(DbConnection &, Write &)> write, const QString &what,
                                       std::function<void(bool, const Write &)> done) {
    auto state = std::make_shared<Write>();
    state->done = std::move(done);
    state->keys = keys_;
    state->now = Clock::nowUtc();
    DbWriteQueue::Action action = [state, write = std::move(write)](DbConnection &db) {
        write(db, *state);
        state->keepKeys(db);
    };
    corvela::queueWrite(queue_, std::move(action), what, hooks_, [this, state](bool committed) {
        if (state->done) state->done(committed, *state);
        if (committed && hooks_->onCustomerCreated)
            for (const auto &[customer, uuid] : state->createdCustomers) hooks_->onCustomerCreated(customer, uuid);
    });
}

void DriftOrdersRepository::localChange(const QString &orderId, bool enqueueSync) {
    if (!enqueueSync) return;
    localWriteOf_.insert(orderId, ++localWrites_);
    if (hooks_->onLocalOrderChange) hooks_->onLocalOrderChange(orderId);
}

void DriftOrdersRepository::bump() {
    if (hooks_->onChanged) hooks_->onChanged();
}

void DriftOrdersRepository::bump(const QString &orderId) {
    if (!hooks_->onOrderChanged) return bump();
    const qsizetype i = indexOf(orderId);
    hooks_->onOrderChanged(orderId, i < 0 ? nullptr : &orders_[i]);
}

void DriftOrdersRepository::takeRenamedCustomer(Order &order) const {
    if (!hooks_->renamedCustomer || order.customer->id.isEmpty()) return;
    if (std::optional<Customer> now = hooks_->renamedCustomer(order.customer->id)) order.customer = std::move(*now);
}

void DriftOrdersRepository::addFirst(Order order, bool enqueueSync) { storeNew(std::move(order), enqueueSync); }

void DriftOrdersRepository::update(Order order, bool enqueueSync) { storeChange(std::move(order), enqueueSync); }

void DriftOrdersRepository::takeDiscardedCopy(Order order) {
    if (indexOf(order.id) >= 0) storeChange(std::move(order), false);
    else storeNew(std::move(order), false);
}

std::optional<DriftOrdersRepository::LoggedChange> DriftOrdersRepository::logChange(bool enqueueSync, const Order *before,
                                                                                    const Order *after) {
    if (!enqueueSync) return std::nullopt;
    LoggedChange logged;
    logged.opId = newOperationId();
    logged.customerOps = canEnqueue(enqueueSync);
    const FiguresMoves moves = figuresMoves(before, after);
    logged.moves = movesText(moves);
    if (hooks_->noteMoves && !moves.isEmpty()) hooks_->noteMoves(logged.opId, moves);
    return logged;
}

void DriftOrdersRepository::storeNew(Order order, bool enqueueSync) {
    takeRenamedCustomer(order);
    const std::optional<LoggedChange> logged = logChange(enqueueSync, nullptr, &order);
    replay_.apply([this, order] {
        orders_.prepend(order);
        noteCustomerShown(order);
    });
    // The write stores the order as it was handed over: the worker never reads the list.
    queueWrite(
        [listed = order, logged](DbConnection &db, Write &w) {
            Order order = listed;
            Write::rekeyCustomer(db, order);
            const QString uuid = rowUuid();
            const auto customerUuid =
                w.ensureCustomerRow(db, order.customer, logged && logged->customerOps, logged.has_value());
            OrdersCompanion row = OrderRowMapper::dataColumns(order, customerUuid, w.now);
            row.uuid = uuid;
            row.publicId = nullIfEmpty(order.id);
            row.createdBy = order.createdBy;
            static const OrdersTable table;
            db.insert(table, row);
            w.insertItems(db, uuid, order.items);
            if (logged)
                logOp(db, repository_keys::kOrders, order.toJson(), nullIfEmpty(order.id), QStringLiteral("create"),
                      logged->opId, logged->moves);
            w.learnedOrderKeys.insert(order.id, uuid);
        },
        QStringLiteral("Storing order %1").arg(order.id));
    localChange(order.id, enqueueSync);
    bump(order.id);
}

void DriftOrdersRepository::storeChange(Order order, bool enqueueSync) {
    takeRenamedCustomer(order);
    const qsizetype index = indexOf(order.id);
    if (index < 0) return;
    // An edit without customer details keeps the customer the order already has.
    const bool keepCustomer = !order.customer->hasIdentity();
    if (keepCustomer) order.customer = orders_[index].customer;
    const std::optional<LoggedChange> logged = logChange(enqueueSync, &orders_[index], &order);
    listUpdate(order, keepCustomer);
    queueWrite([order, logged](DbConnection &db, Write &w) { w.storeUpdate(db, order, logged); },
        QStringLiteral("Updating order %1").arg(order.id));
    localChange(order.id, enqueueSync);
    bump(order.id);
}

void DriftOrdersRepository::noteHeard(const QString &id, HeardAt sentAt) {
    HeardAt &heard = heardAt_[id];
    heard = std::max(heard, sentAt);
}

void DriftOrdersRepository::takeServerCopy(Order order, bool listedWhenNoted, HeardAt sentAt) {
    if (sentAt < heardAt_.value(order.id)) return;
    noteHeard(order.id, sentAt);
    // The same copy again changes nothing: no write, no row redrawn.
    if (const qsizetype i = indexOf(order.id); i >= 0 && sameBesidesCustomerFigures(orders_[i], order)) return;
    if (listedWhenNoted || contains(order.id)) update(std::move(order), false);
    else addFirst(std::move(order), false);
}

DriftOrdersRepository::Echo DriftOrdersRepository::newEcho() const {
    Echo echo;
    echo.write_ = std::make_shared<Write>();
    echo.write_->keys = keys_;
    echo.write_->now = Clock::nowUtc();
    return echo;
}

void DriftOrdersRepository::Echo::store(DbConnection &db, const Order &order) {
    write_->storeUpdate(db, order, std::nullopt);
    write_->keepKeys(db);
}

void DriftOrdersRepository::showEcho(const Echo &echo, Order order) {
    if (hooks_->onCustomerCreated)
        for (const auto &[customer, uuid] : echo.write_->createdCustomers) hooks_->onCustomerCreated(customer, uuid);
    if (indexOf(order.id) < 0) return;
    listUpdate(order, !order.customer->hasIdentity());
    bump(order.id);
}

void DriftOrdersRepository::listUpdate(const Order &order, bool keepCustomer) {
    // Replayable: the captured order is copied, never moved out.
    replay_.apply([this, order, keepCustomer] {
        const qsizetype i = indexOf(order.id);
        if (i < 0) return;
        Order listed = order;
        if (keepCustomer) listed.customer = orders_[i].customer;
        orders_[i] = std::move(listed);
        noteCustomerShown(orders_[i]);
    });
}

void DriftOrdersRepository::recordPayment(const QString &orderId, double amount) {
    const qsizetype index = indexOf(orderId);
    if (index < 0 || !(amount > 0)) return;
    Order paid = orders_[index];
    paid.amountPaid += amount;
    const LoggedChange logged = *logChange(true, &orders_[index], &paid);
    replay_.apply([this, orderId, amount] {
        if (const qsizetype i = indexOf(orderId); i >= 0) orders_[i].amountPaid += amount;
    });
    paymentsInFlight_[orderId] += amount;
    // The total is added up by the database: a lost list entry or a failed earlier
    // payment must not decide what is stored.
    queueWrite(
        [orderId, amount, logged](DbConnection &db, Write &w) {
            const auto uuid = w.orderRowUuid(db, orderId);
            if (!uuid) return;
            OrdersCompanion row;
            row.dirty = true;
            row.updatedAt = w.now;
            static const OrdersTable orders;
            db.update(orders, row, repository_keys::kByUuid, {*uuid});
            db.exec(QStringLiteral("UPDATE \"orders\" SET \"amount_paid\" = COALESCE(\"amount_paid\", 0) + ? WHERE \"uuid\" = ?"),
                    {amount, *uuid});
            if (const auto total = db.scalar(QStringLiteral("SELECT \"amount_paid\" FROM \"orders\" WHERE \"uuid\" = ?"),
                                             {*uuid}))
                w.paidTotal = sqlNumber(*total);
            Json payload = Json::object();
            payload["id"] = json::str(orderId);
            payload["amount"] = amount;
            logOp(db, repository_keys::kOrders, payload, orderId, QStringLiteral("payment"), logged.opId, logged.moves);
        },
        QStringLiteral("Recording a payment on order %1").arg(orderId),
        [this, orderId, amount](bool committed, const Write &w) {
            paymentStored(orderId, amount, committed ? w.paidTotal : std::nullopt);
        });
    localChange(orderId, true);
    bump(orderId);
}

void DriftOrdersRepository::paymentStored(const QString &orderId, double amount, std::optional<double> storedTotal) {
    double &inFlight = paymentsInFlight_[orderId];
    inFlight -= amount;
    const double later = inFlight;
    if (paymentsInFlight_.value(orderId) <= 0) paymentsInFlight_.remove(orderId);
    if (!storedTotal) return;
    const qsizetype i = indexOf(orderId);
    if (i < 0) return;
    const double shown = *storedTotal + std::max(later, 0.0);
    if (orders_[i].amountPaid != shown) {
        orders_[i].amountPaid = shown;
        bump(orderId);
    }
}

void DriftOrdersRepository::deleteOrder(const QString &orderId) { removeOrder(orderId, true); }

void DriftOrdersRepository::dropGoneFromServer(const QString &orderId) { removeOrder(orderId, false); }

void DriftOrdersRepository::removeOrder(const QString &orderId, bool enqueueSync) {
    const qsizetype index = indexOf(orderId);
    const std::optional<Order> before = index >= 0 ? std::optional<Order>(orders_[index]) : std::nullopt;
    const std::optional<LoggedChange> logged = logChange(enqueueSync, before ? &*before : nullptr, nullptr);
    // Let go because the server no longer has it: the server's sums never counted it
    // since, so nothing moves; the customer's figures are read again instead.
    const QString customerId = !enqueueSync && before ? before->customer->id : QString();
    const std::optional<QString> createdBy = before ? before->createdBy : std::nullopt;
    replay_.apply([this, orderId] {
        // Each removal is told to the index, which then needs no new map.
        for (qsizetype i = indexOf(orderId); i >= 0; i = indexOf(orderId)) {
            orders_.removeAt(i);
            positions_.removed(i, orderId, orders_.size(), [this](qsizetype k) -> const QString & { return orders_[k].id; });
        }
    });
    queueWrite(
        [orderId, logged, customerId, createdBy, markStale = hooks_->markStale](DbConnection &db, Write &w) {
            const auto uuid = w.orderRowUuid(db, orderId);
            if (!uuid) return;
            static const OrdersTable orders;
            static const OrderItemsTable items;
            db.deleteWhere(items, QStringLiteral("\"order_uuid\" = ?"), {*uuid});
            db.deleteWhere(orders, repository_keys::kByUuid, {*uuid});
            if (logged) {
                Json payload = Json::object();
                payload["id"] = json::str(orderId);
                // Kept for the check of who may send the delete; the request carries only the id.
                if (createdBy) payload["createdBy"] = json::str(*createdBy);
                logOp(db, repository_keys::kOrders, payload, orderId, QStringLiteral("delete"), logged->opId, logged->moves);
            } else if (!customerId.isEmpty() && markStale) {
                markStale(db, customerId);
            }
            // The row is gone: a second delete of the id must find nothing to log.
            w.learnedOrderKeys.remove(orderId);
            w.forgottenOrderIds.append(orderId);
        },
        QStringLiteral("Deleting order %1").arg(orderId));
    if (!customerId.isEmpty() && hooks_->noteStale) hooks_->noteStale(customerId);
    localChange(orderId, enqueueSync);
    bump(orderId);
}

void DriftOrdersRepository::setOnChanged(std::function<void()> callback) { hooks_->onChanged = std::move(callback); }

void DriftOrdersRepository::setOnOrderChanged(std::function<void(const QString &, const Order *)> callback) {
    hooks_->onOrderChanged = std::move(callback);
}

void DriftOrdersRepository::setCanEnqueueCustomer(std::function<bool()> callback) {
    hooks_->canEnqueueCustomer = std::move(callback);
}

void DriftOrdersRepository::setOnLocalOrderChange(std::function<void(const QString &)> callback) {
    hooks_->onLocalOrderChange = std::move(callback);
}

void DriftOrdersRepository::setRenamedCustomer(std::function<std::optional<Customer>(const QString &)> callback) {
    hooks_->renamedCustomer = std::move(callback);
}

FiguresMoves DriftOrdersRepository::figuresMoves(const Order *before, const Order *after) {
    FiguresMoves moves;
    const auto move = [&](const QString &customerId, double owed, int orders, std::optional<QString> month) {
        if (customerId.isEmpty()) return;
        FiguresMove one{customerId, owed, orders, std::move(month)};
        if (!one.isEmpty()) moves.append(std::move(one));
    };
    const QString was = before ? before->customer->id : QString();
    const QString now = after ? after->customer->id : QString();
    const double owedBefore = before ? before->balanceDue() : 0;
    const double owedAfter = after ? after->balanceDue() : 0;
    // A new order is their last: its month is their last-order month.
    const std::optional<QString> month = !before && after ? orderMonth(*after) : std::nullopt;
    if (was == now) {
        move(now, owedAfter - owedBefore, before ? 0 : 1, month);
    } else {
        // The server counts an order for the customer it names, as it sums what they owe.
        move(was, -owedBefore, before ? -1 : 0, std::nullopt);
        move(now, owedAfter, after ? 1 : 0, month);
    }
    return moves;
}

void DriftOrdersRepository::setFiguresHooks(std::function<void(const QString &, const FiguresMoves &)> noteMoves,
                                            std::function<void(DbConnection &, const QString &)> markStale,
                                            std::function<void(const QString &)> noteStale) {
    hooks_->noteMoves = std::move(noteMoves);
    hooks_->markStale = std::move(markStale);
    hooks_->noteStale = std::move(noteStale);
}

void DriftOrdersRepository::setOnCustomerCreated(std::function<void(const Customer &, const QString &)> callback) {
    hooks_->onCustomerCreated = std::move(callback);
}

} // namespace corvela
