#include "features/orders/data/drift_customers_repository.h"

#include "core/async/fire_and_forget.h"
#include "core/clock.h"
#include "core/db/app_database.h"
#include "core/db/customer_row_mappers.h"
#include "core/db/db_queries.h"
#include "core/db/db_write_queue.h"
#include "core/db/keyed_list.h"
#include "core/db/reload_snapshot.h"
#include "core/errors.h"
#include "core/formatters/formatters.h"
#include "core/formatters/payment_amount.h"
#include "core/formatters/phone_number.h"
#include "features/orders/data/repository_keys.h"

#include <QDateTime>

#include <algorithm>

#include <utility>

namespace corvela {

namespace {

// The row of a customer with an identifier: the known key, else a lookup that also
// finds soft-deleted rows.
std::optional<QString> rowOf(DbConnection &db, const QHash<QString, QString> &uuidByPublicId, const QString &id) {
    if (auto it = uuidByPublicId.constFind(id); it != uuidByPublicId.cend()) return *it;
    if (auto row = queries::customerByPublicId(db, id)) return row->uuid;
    return std::nullopt;
}

// A user's write of a customer's details: the figures columns hold the server's, which
// only a server copy replaces.
CustomersCompanion detailColumns(const Customer &customer) {
    CustomersCompanion row = CustomerRowMapper::dataColumns(customer);
    row.outstandingBalance = {};
    row.totalOrders = {};
    row.lastOrderDate = {};
    return row;
}

SqlParams figuresParams(const CustomerFigures &figures) {
    return {figures.owed ? SqlValue(*figures.owed) : SqlValue(), figures.orders ? SqlValue(qint64(*figures.orders)) : SqlValue(),
            figures.month ? SqlValue(*figures.month) : SqlValue()};
}

CustomerFigures figuresOfRow(const CustomerRow &row) {
    return CustomerFigures::of(CustomerRowMapper::toModel(row));
}

// Logs a user's change of a customer, noted as the customer's latest logged write.
void logCustomerOp(DbConnection &db, const Json &payload, const std::optional<QString> &publicId, const QString &verb) {
    const qint64 sequence = logOp(db, repository_keys::kCustomers, payload, publicId, verb);
    if (publicId && !publicId->isEmpty()) queries::noteCustomerWritten(db, *publicId, sequence);
}

DriftCustomersRepository::IdSource &idSource() {
    static DriftCustomersRepository::IdSource source;
    return source;
}

} // namespace

DriftCustomersRepository::DriftCustomersRepository(AppDatabase &database, DbWriteQueue &queue, Callbacks callbacks)
    : database_(database), queue_(queue), keys_(std::make_shared<RowKeys>()), hooks_(std::make_shared<Hooks>()) {
    hooks_->canEnqueueCustomer = std::move(callbacks.canEnqueueCustomer);
    hooks_->canEnqueueEdit = std::move(callbacks.canEnqueueEdit);
    hooks_->onChanged = std::move(callbacks.onChanged);
    hooks_->onWalkInChanged = std::move(callbacks.onWalkInChanged);
}

DriftCustomersRepository::~DriftCustomersRepository() = default;

QCoro::Task<std::unique_ptr<DriftCustomersRepository>> DriftCustomersRepository::load(AppDatabase &database,
                                                                                      DbWriteQueue &queue,
                                                                                      Callbacks callbacks,
                                                                                      QString run) {
    auto clean = queue.run([run](DbConnection &db) {
        removeEmptyPlaceholders(db);
        if (!run.isEmpty()) queries::pruneCustomerRekeyings(db, run);
    });
    co_await clean;
    std::unique_ptr<DriftCustomersRepository> repo(
        new DriftCustomersRepository(database, queue, std::move(callbacks)));
    auto read = repo->readAll();
    repo->replaceList(co_await read);
    co_return repo;
}

QCoro::Task<DriftCustomersRepository::Listed> DriftCustomersRepository::readAll() {
    auto fill = [keys = keys_](DbConnection &db) {
        Listed listed;
        const std::vector<CustomerRow> rows = queries::allCustomers(db);
        // A write finds an identified customer's row by its unique column (rowOf): a key
        // per customer held up front would only take memory.
        keys->uuidByPublicId.clear();
        listed.customers.reserve(qsizetype(rows.size()));
        listed.rowKeys.reserve(qsizetype(rows.size()));
        for (const CustomerRow &row : rows) {
            listed.customers.append(CustomerRowMapper::toModel(row));
            listed.rowKeys.append(row.uuid);
            if (row.publicId && !row.publicId->isEmpty())
                listed.heard.insert(*row.publicId, {figuresOfRow(row), HeardAt::fromMs(row.figuresHeardAt.value_or(0)),
                                                    row.figuresStale.value_or(0) != 0});
        }
        listed.renamed = queries::customerRekeyings(db);
        for (const OpLogEntry &op : queries::rowsWithMoves(db)) {
            for (FiguresMove &move : movesFromText(op.movesJson)) {
                move.customerId = listed.renamed.value(move.customerId, move.customerId);
                listed.moves.append({op.opId, std::move(move)});
            }
            // Gone out unanswered, or refused after an attempt that may have been applied.
            const bool failed = op.state == QLatin1String("failed");
            if (op.attempts > (failed ? 1 : 0)) listed.unresolved.insert(op.opId);
        }
        return listed;
    };
    auto read = database_.read(std::move(fill));
    co_return co_await read;
}

void DriftCustomersRepository::replaceList(Listed listed) {
    // Refilled in place: screens hold references to this list.
    customers_.clear();
    customers_.append(std::move(listed.customers));
    rowKeys_ = std::move(listed.rowKeys);
    positions_.clear();
    heard_ = std::move(listed.heard);
    for (const Heard &heard : std::as_const(heard_)) HeardAt::noteStored(heard.at);
    unresolved_ += listed.unresolved;
    moves_.clear();
    movedBy_.clear();
    for (QueuedMove &queued : listed.moves) {
        movedBy_[queued.opId].append(queued.move.customerId);
        moves_[queued.move.customerId].append(std::move(queued));
    }
    for (auto it = moves_.cbegin(); it != moves_.cend(); ++it) showFigures(it.key());
    // A form or a sheet opened before a restart still names the customer by the identifier
    // the server since replaced. A re-keying noted while the read ran is newer than it.
    for (auto it = listed.renamed.cbegin(); it != listed.renamed.cend(); ++it)
        if (!renamed_.contains(it.key())) {
            const QString now = currentId(*it);
            if (now == it.key()) continue;
            renamed_.insert(it.key(), now);
            formerIds_[now].append(it.key());
        }
}

QCoro::Task<void> DriftCustomersRepository::reload(bool repairPlaceholders) {
    std::weak_ptr<Hooks> alive = hooks_;
    if (repairPlaceholders) {
        auto clean = queue_.run(&DriftCustomersRepository::removeEmptyPlaceholders);
        co_await clean;
        if (alive.expired()) co_return;
    }
    auto read = [this] { return readAll(); };
    auto swap = [this](Listed listed) { replaceList(std::move(listed)); };
    auto reloaded = reloadSnapshot(&queue_, replay_, alive, std::move(read), std::move(swap));
    if (co_await reloaded) bump();
}

void DriftCustomersRepository::removeEmptyPlaceholders(DbConnection &db) {
    // Nothing goes while the sync engine may still send a customer or an order.
    const SqlParams domains{repository_keys::kCustomers, repository_keys::kOrders};
    if (db.scalar(QStringLiteral("SELECT 1 FROM \"op_log\" WHERE \"domain\" IN (?, ?) LIMIT 1"), domains)) return;
    queries::forgetCustomerWrites(db);
    // Only clean rows: a dirty blank row is a user's change still to be kept.
    db.execChanges(QStringLiteral(
        "DELETE FROM \"customers\" WHERE \"dirty\" = 0 AND \"deleted\" = 0"
        " AND (\"public_id\" IS NULL OR TRIM(\"public_id\") = '')"
        " AND TRIM(\"name\") = '' AND TRIM(\"phone\") = ''"
        " AND (\"tier\" IS NULL OR TRIM(\"tier\") = '')"
        " AND (\"address\" IS NULL OR TRIM(\"address\") = '')"
        " AND \"outstanding_balance\" IS NULL AND \"total_orders\" IS NULL"
        " AND (\"last_order_date\" IS NULL OR TRIM(\"last_order_date\") = '')"
        " AND NOT EXISTS (SELECT 1 FROM \"orders\" WHERE \"orders\".\"customer_uuid\" = \"customers\".\"uuid\")"));
}

QString DriftCustomersRepository::rowKeyAt(qsizetype index) const {
    return index >= 0 && index < rowKeys_.size() ? rowKeys_[index] : QString();
}

bool DriftCustomersRepository::decision(bool enqueueSync) const {
    if (!enqueueSync) return false;
    return hooks_->canEnqueueCustomer ? hooks_->canEnqueueCustomer() : true;
}

bool DriftCustomersRepository::editDecision(bool enqueueSync) const {
    if (!enqueueSync || !hooks_->canEnqueueEdit) return decision(enqueueSync);
    return hooks_->canEnqueueEdit();
}

qsizetype DriftCustomersRepository::indexOfId(const QString &id) const {
    // Every order of a drain looks its customer up: no walk over a shop's customers.
    return positions_.find(id, customers_.size(), [this](qsizetype i) -> const QString & { return customers_[i].id; });
}

qsizetype DriftCustomersRepository::indexOfWalkIn(const QString &rowKey) const {
    for (qsizetype i = 0; i < customers_.size(); ++i)
        if (customers_[i].id.isEmpty() && (rowKey.isEmpty() || rowKeys_[i] == rowKey)) return i;
    return -1;
}

quint64 DriftCustomersRepository::countWrite(const QString &id) {
    const quint64 serial = ++writesQueued_;
    if (!id.isEmpty()) lastWriteOf_.insert(id, serial);
    return serial;
}

void DriftCustomersRepository::queueWrite(const QString &id, std::function<void(DbConnection &)> write,
                                          const QString &what) {
    const quint64 serial = countWrite(id);
    corvela::queueWrite(
        queue_,
        [keys = keys_, serial, write = std::move(write)](DbConnection &db) {
            keys->lastWriteRun = serial;
            write(db);
        },
        what);
}

void DriftCustomersRepository::bump(const QString &id) {
    if (hooks_->onChanged) hooks_->onChanged(id);
}

void DriftCustomersRepository::bumpRecord(const QString &id) {
    if (!id.isEmpty() || !hooks_->onWalkInChanged) bump(id);
    else hooks_->onWalkInChanged();
}

void DriftCustomersRepository::add(Customer customer, bool enqueueSync) {
    customer.id = currentId(customer.id);
    const bool log = decision(enqueueSync);
    if (!customer.id.isEmpty() && indexOfId(customer.id) >= 0) {
        update(std::move(customer), log);
        return;
    }
    // Made now, so that a walk-in is addressed by its row from the start.
    const QString newKey = rowUuid();
    replay_.apply([this, customer, newKey] { listAdd(customer, newKey); });
    const QDateTime now = Clock::nowUtc();
    queueWrite(
        customer.id,
        [keys = keys_, listed = customer, log, unsent = enqueueSync && !log, newKey, now](DbConnection &db) {
            static const CustomersTable table;
            Customer customer = listed;
            customer.id = queries::currentCustomerId(db, customer.id);
            CustomersCompanion row = CustomerRowMapper::dataColumns(customer);
            row.updatedAt = now;
            if (!customer.id.isEmpty()) {
                if (auto stored = queries::customerByPublicId(db, customer.id)) {
                    // A soft-deleted row stays deleted: the sync engine restores it itself.
                    row = detailColumns(customer);
                    row.updatedAt = now;
                    row.dirty = log;
                    db.update(table, row, repository_keys::kByUuid, {stored->uuid});
                    if (log) logCustomerOp(db, customer.toJson(), customer.id, QStringLiteral("update"));
                    keys->uuidByPublicId.insert(customer.id, stored->uuid);
                    return;
                }
            }
            row.uuid = newKey;
            row.publicId = nullIfEmpty(customer.id);
            db.insert(table, row);
            if (log) logCustomerOp(db, customer.toJson(), nullIfEmpty(customer.id), QStringLiteral("create"));
            // Made where no create is queued: it reaches the server inside an order.
            if (unsent) queries::noteCustomerUnsent(db, customer.id);
            if (!customer.id.isEmpty()) keys->uuidByPublicId.insert(customer.id, newKey);
        },
        QStringLiteral("Storing customer %1").arg(customer.id));
    bumpRecord(customer.id);
}

bool DriftCustomersRepository::update(Customer customer, bool enqueueSync, const QString &rowKey) {
    customer.id = currentId(customer.id);
    const bool mayLog = editDecision(enqueueSync);
    const qsizetype index = customer.id.isEmpty() ? indexOfWalkIn(rowKey) : indexOfId(customer.id);
    if (index < 0) return false;
    const QString walkInKey = customer.id.isEmpty() ? rowKeys_[index] : QString();
    replay_.apply([this, customer, walkInKey] { listUpdate(customer, walkInKey); });
    const QDateTime now = Clock::nowUtc();
    queueWrite(
        customer.id,
        [keys = keys_, listed = customer, mayLog, enqueueSync, walkInKey, now](DbConnection &db) {
            // Queued before the list heard of a re-keying that ran ahead of it: the write
            // goes to the customer under the identifier it has now.
            Customer customer = listed;
            customer.id = queries::currentCustomerId(db, customer.id);
            // A queued write of theirs goes once a session may send it, and would then put
            // older details over these: this one is queued behind it, to go with it.
            const bool log = mayLog || (enqueueSync && !customer.id.isEmpty() && queries::customerWriteQueued(db, customer.id));
            const std::optional<QString> uuid =
                customer.id.isEmpty() ? nullIfEmpty(walkInKey) : rowOf(db, keys->uuidByPublicId, customer.id);
            if (!uuid) return;
            // A walk-in's figures are its own: no server sums them.
            CustomersCompanion row = customer.id.isEmpty() ? CustomerRowMapper::dataColumns(customer) : detailColumns(customer);
            row.dirty = log;
            row.updatedAt = now;
            static const CustomersTable table;
            if (db.update(table, row, repository_keys::kByUuid, {*uuid}) == 0) return;
            if (log) logCustomerOp(db, customer.toJson(), customer.id, QStringLiteral("update"));
        },
        QStringLiteral("Updating customer %1").arg(customer.id));
    bumpRecord(customer.id);
    return true;
}

void DriftCustomersRepository::deleteCustomer(const QString &listedId, const QString &rowKey) {
    const QString id = currentId(listedId);
    QString walkInKey;
    if (id.isEmpty()) {
        // Only the one walk-in meant: the others share the empty identifier.
        const qsizetype index = indexOfWalkIn(rowKey);
        walkInKey = index >= 0 ? rowKeys_[index] : rowKey;
    }
    replay_.apply([this, id, walkInKey] { listDelete(id, walkInKey); });
    if (!id.isEmpty() || !walkInKey.isEmpty()) {
        const QDateTime now = Clock::nowUtc();
        queueWrite(
            id,
            [keys = keys_, queuedId = id, walkInKey, now](DbConnection &db) {
                const QString id = queries::currentCustomerId(db, queuedId);
                const std::optional<QString> uuid = id.isEmpty() ? nullIfEmpty(walkInKey) : rowOf(db, keys->uuidByPublicId, id);
                if (!uuid) return;
                CustomersCompanion row;
                row.deleted = true;
                row.dirty = true;
                row.updatedAt = now;
                static const CustomersTable table;
                if (db.update(table, row, repository_keys::kByUuid, {*uuid}) == 0) return;
                Json payload = Json::object();
                payload["id"] = json::str(id);
                logCustomerOp(db, payload, id, QStringLiteral("delete"));
            },
            QStringLiteral("Deleting customer %1").arg(id));
    }
    bumpRecord(id);
}

QCoro::Task<void> DriftCustomersRepository::restoreDeleted(QString id) {
    auto undelete = [id](DbConnection &db) {
        db.execChanges(QStringLiteral("UPDATE \"customers\" SET \"deleted\" = 0 WHERE \"public_id\" = ?"), {id});
    };
    auto write = queue_.run(std::move(undelete));
    co_await write;
}

void DriftCustomersRepository::adopt(Customer customer, const QString &rowUuid) {
    if (customer.id.isEmpty() ? rowKeys_.contains(rowUuid) : indexOfId(customer.id) >= 0) return;
    replay_.apply([this, customer, rowUuid] { listAdopt(customer, rowUuid); });
    if (!customer.id.isEmpty()) {
        // The key map lives on the worker; this runs after every write already queued.
        auto remember = [keys = keys_, id = customer.id, rowUuid](DbConnection &) {
            keys->uuidByPublicId.insert(id, rowUuid);
        };
        database_.submit(std::move(remember), false);
    }
    bumpRecord(customer.id);
}

void DriftCustomersRepository::listAdd(const Customer &customer, const QString &newKey) {
    if (!customer.id.isEmpty() && indexOfId(customer.id) >= 0) {
        listUpdate(customer, QString());
        return;
    }
    customers_.prepend(customer);
    rowKeys_.prepend(customer.id.isEmpty() ? newKey : QString());
    heardFirst(customer);
    showFigures(customer.id);
}

void DriftCustomersRepository::listUpdate(const Customer &customer, const QString &rowKey) {
    const qsizetype index = customer.id.isEmpty() ? indexOfWalkIn(rowKey) : indexOfId(customer.id);
    if (index < 0) return;
    customers_[index] = customer;
    showFigures(customer.id);
}

void DriftCustomersRepository::listDelete(const QString &id, const QString &rowKey) {
    if (id.isEmpty()) removeListedAt(customers_, rowKeys_, rowKey.isEmpty() ? -1 : indexOfWalkIn(rowKey));
    else removeListed(customers_, rowKeys_, id);
}

void DriftCustomersRepository::listAdopt(const Customer &customer, const QString &rowUuid) {
    if (customer.id.isEmpty() ? rowKeys_.contains(rowUuid) : indexOfId(customer.id) >= 0) return;
    customers_.prepend(customer);
    rowKeys_.prepend(rowUuid);
    heardFirst(customer);
    showFigures(customer.id);
}

void DriftCustomersRepository::listName(const Customer &customer, const QString &rowKey) {
    const qsizetype index = rowKeys_.indexOf(rowKey);
    if (index < 0 || !customers_[index].id.isEmpty() || indexOfId(customer.id) >= 0) return;
    customers_[index] = customer;
    rowKeys_[index] = QString();
    positions_.clear();
    heardFirst(customer);
    showFigures(customer.id);
}

QCoro::Task<bool> DriftCustomersRepository::nameWalkIn(QString sentJson, Customer serverCustomer) {
    if (serverCustomer.id.isEmpty() || indexOfId(serverCustomer.id) >= 0) co_return false;
    QString rowKey;
    for (qsizetype i = 0; i < customers_.size() && rowKey.isEmpty(); ++i)
        if (customers_[i].id.isEmpty() && customers_[i].isGuest() &&
            QString::fromStdString(customers_[i].toJson().dump()) == sentJson)
            rowKey = rowKeys_[i];
    if (rowKey.isEmpty()) co_return false; // changed since it was sent, or gone
    std::weak_ptr<Hooks> alive = hooks_;
    replay_.apply([this, serverCustomer, rowKey] { listName(serverCustomer, rowKey); });
    const QDateTime now = Clock::nowUtc();
    auto name = [keys = keys_, serverCustomer, rowKey, now](DbConnection &db) {
        static const CustomersTable table;
        CustomersCompanion walkIn;
        walkIn.deleted = true;
        walkIn.updatedAt = now;
        if (db.update(table, walkIn, QStringLiteral("\"uuid\" = ? AND \"public_id\" IS NULL"), {rowKey}) == 0) return;
        CustomersCompanion row = CustomerRowMapper::dataColumns(serverCustomer);
        row.dirty = false;
        row.updatedAt = now;
        if (const std::optional<CustomerRow> stored = queries::customerByPublicId(db, serverCustomer.id)) {
            row.deleted = false;
            db.update(table, row, repository_keys::kByUuid, {stored->uuid});
            keys->uuidByPublicId.insert(serverCustomer.id, stored->uuid);
            return;
        }
        const QString uuid = rowUuid();
        row.uuid = uuid;
        row.publicId = serverCustomer.id;
        db.insert(table, row);
        keys->uuidByPublicId.insert(serverCustomer.id, uuid);
    };
    auto write = queue_.run(std::move(name));
    co_await write;
    if (alive.expired()) co_return false;
    // A walk-in took an identifier: it leaves the walk-ins and comes under the new one.
    bumpRecord(QString());
    bump(serverCustomer.id);
    co_return true;
}

QCoro::Task<QString> DriftCustomersRepository::newCustomerId() {
    auto drawn = std::make_shared<QString>();
    // On the worker, after every write queued before: what the list holds is stored.
    // A former identifier the list still leads to its customer is known too, whether or not
    // the database has let it go: an order naming it would reach that customer.
    QSet<QString> former;
    for (auto it = renamed_.cbegin(); it != renamed_.cend(); ++it) former.insert(it.key());
    auto draw = [keys = keys_, source = idSource(), drawn, former](DbConnection &db) {
        for (;;) {
            const QString candidate = source ? source() : newEntityId(QStringLiteral("CUS"));
            if (candidate.isEmpty() || keys->drawn.contains(candidate) || former.contains(candidate) ||
                queries::customerIdKnown(db, candidate))
                continue;
            keys->drawn.insert(candidate);
            *drawn = candidate;
            return;
        }
    };
    auto drawing = queue_.run(std::move(draw));
    co_await drawing;
    co_return *drawn;
}

DriftCustomersRepository::IdSource DriftCustomersRepository::setIdSourceForTesting(IdSource source) {
    return std::exchange(idSource(), std::move(source));
}

void DriftCustomersRepository::forgetRenamed() {
    renamed_.clear();
    formerIds_.clear();
}

std::optional<Customer> DriftCustomersRepository::byId(const QString &id) const {
    const qsizetype index = indexOfId(id);
    if (index < 0) return std::nullopt;
    return customers_[index];
}

std::optional<Customer> DriftCustomersRepository::byPhone(const QString &phone) const {
    // The number in another form is the same customer; one written just so goes first,
    // for two records of one number kept from before.
    const QString wanted = phone.trimmed();
    const Customer *sameNumber = nullptr;
    for (const Customer &customer : customers_) {
        if (customer.phone.trimmed() == wanted) return customer;
        if (!sameNumber && samePhone(customer.phone, wanted)) sameNumber = &customer;
    }
    return sameNumber ? std::optional<Customer>(*sameNumber) : std::nullopt;
}

QCoro::Task<std::optional<Customer>> DriftCustomersRepository::adoptOrderCustomer(QString localId,
                                                                                  Customer serverCustomer,
                                                                                  QString opId, bool staffBound,
                                                                                  HeardAt sentAt) {
    Adoption adoption = orderCustomerAdoption(std::move(localId), std::move(serverCustomer), std::move(opId),
                                              staffBound, false, sentAt);
    if (!adoption.work) co_return std::nullopt;
    auto write = queue_.run(std::move(adoption.work));
    co_await write;
    co_return adoption.finish();
}

// One re-keying: its steps on the worker, inside the caller's trip, leave what the list
// then takes.
struct DriftCustomersRepository::AdoptionRun {
    std::shared_ptr<RowKeys> keys;
    QString localId;
    Customer serverCustomer;
    QString opId;
    bool staffBound = false;
    bool rowGoes = false;
    QDateTime now;
    HeardAt sentAt;

    // Found on the worker.
    std::optional<CustomerRow> localRow, serverRow;
    std::optional<Customer> fromOps;
    bool droppedOp = false;
    // Another queued order names the customer: it carries the details written here.
    bool ordersNameThem = false;
    // Another row of theirs went unanswered: the answer may count it or not.
    bool held = false;
    // The answer's figures, when taken.
    std::optional<Heard> heard;

    // Left for finishAdoption.
    quint64 writesBefore = 0;
    bool changed = true;
    bool ordersSeeIt = false;
    // The stored row as a reload would list it, and whether it is marked deleted.
    std::optional<Customer> stored;
    bool storedDeleted = false;
    QString storedUuid;

    const QString &serverId() const { return serverCustomer.id; }
    bool rename() const { return localId != serverId(); }

    void onWorker(DbConnection &db);
    void rewriteQueuedOps(DbConnection &db, const std::vector<OpLogEntry> &ops);
    // The answered operation, from the rows read or from the log.
    std::optional<OpLogEntry> answeredOp(DbConnection &db, const std::vector<OpLogEntry> &ops) const;
    bool writtenAfter(DbConnection &db, const std::optional<OpLogEntry> &answered) const;
    bool repeatedAnswer(DbConnection &db, const std::optional<OpLogEntry> &answered) const;
    Customer keptCopy() const;
    // The details the stored row keeps; its figures are the heard ones (heardFigures).
    Customer chosenDetails(bool keepWritten, bool repeated) const;
    // The figures the stored row keeps, and notes the answer's when they are the newest.
    Heard heardFigures();
    void store(DbConnection &db, const CustomersCompanion &row, const QString &target);
};

void DriftCustomersRepository::AdoptionRun::onWorker(DbConnection &db) {
    writesBefore = keys->lastWriteRun;
    // Without a rename no order's payload changes: the queue is asked only whether
    // a change of their orders is still queued, which keeps a long queue of one
    // customer's orders from being read in full for each of them.
    const std::vector<OpLogEntry> ops =
        rename() ? queries::opsNamingCustomer(db, localId, serverId()) : queries::customerOps(db, serverId());
    localRow = queries::customerByPublicId(db, localId);
    serverRow = rename() ? queries::customerByPublicId(db, serverId()) : localRow;
    const QString target = serverRow ? serverRow->uuid : localRow ? localRow->uuid : rowUuid();
    // The server has met the customer now: edits queued for it may go.
    queries::forgetCustomerUnsent(db, localId);
    if (rename()) queries::forgetCustomerUnsent(db, serverId());

    ordersNameThem = !rename() && queries::orderOpNamesCustomer(db, serverId(), opId);
    rewriteQueuedOps(db, ops);

    const std::optional<OpLogEntry> answered = answeredOp(db, ops);
    const bool keepWritten = writtenAfter(db, answered) || ordersNameThem;
    Customer chosen = chosenDetails(keepWritten, repeatedAnswer(db, answered));
    const Heard figures = heardFigures();
    figures.figures.putInto(chosen);
    const std::optional<CustomerRow> &kept = localRow ? localRow : serverRow;
    const bool dirty = fromOps.has_value() || ordersNameThem || (keepWritten && kept && kept->dirty);
    CustomersCompanion row = CustomerRowMapper::dataColumns(chosen);
    row.uuid = target;
    row.publicId = serverId();
    const bool deleted = (localRow && localRow->deleted) || (serverRow && serverRow->deleted);
    row.deleted = deleted;
    row.dirty = dirty;
    row.updatedAt = now;
    row.figuresHeardAt = figures.at.ms();
    row.figuresStale = qint64(figures.stale ? 1 : 0);

    const std::optional<CustomerRow> &targetRow = serverRow ? serverRow : localRow;
    ordersSeeIt = rename() || !targetRow || targetRow->deleted != deleted ||
                  CustomerRowMapper::toModel(*targetRow).toJson() != chosen.toJson();
    // The usual case of a drain, every order of a known customer: the row already
    // says it all, and neither the write nor the reload after it would change a thing.
    if (!ordersSeeIt && !fromOps && !droppedOp && targetRow->dirty == dirty && (!localRow || localRow->uuid == target)) {
        changed = false;
        if (heard) storeHeard(db, serverId(), heard->figures, heard->at);
        return;
    }
    store(db, row, target);
}

void DriftCustomersRepository::AdoptionRun::rewriteQueuedOps(DbConnection &db, const std::vector<OpLogEntry> &ops) {
    static const OpLogTable opLog;
    const QString bySequence = QStringLiteral("\"sequence\" = ?");
    for (const OpLogEntry &op : ops) {
        const QString publicId = op.publicId.value_or(QString());
        const bool ofThisCustomer =
            op.domain == repository_keys::kCustomers && op.publicId && (publicId == localId || publicId == serverId());
        Json payload;
        try {
            payload = json::parseObjectText(op.payloadJson, QStringLiteral("An operation payload"));
        } catch (const FormatError &) {
            // Another record's unreadable row names no one and never goes out as it is:
            // it must not hold this answer back.
            if (ofThisCustomer) throw;
            continue;
        } catch (const TypeError &) {
            if (ofThisCustomer) throw;
            continue;
        }
        if (ofThisCustomer) {
            if ((staffBound || rename()) && publicId == localId && op.verb == QLatin1String("create")) {
                // A staff session may not create customers on the server, and one the
                // server met in the order under its own identifier exists there already:
                // the server's copy replaces this one.
                queries::deleteOp(db, op.opId);
                droppedOp = true;
                continue;
            }
            if (op.verb != QLatin1String("delete")) {
                Json data = payload;
                data["id"] = json::str(serverId());
                fromOps = Customer::fromJson(data);
            }
            if (publicId == localId && rename()) {
                payload["id"] = json::str(serverId());
                OpLogCompanion change;
                change.publicId = serverId();
                change.payloadJson = QString::fromStdString(payload.dump());
                db.update(opLog, change, bySequence, {op.sequence});
            }
        } else if (op.domain == repository_keys::kOrders) {
            auto customer = payload.find("customer");
            if (customer == payload.end() || !customer->is_object()) continue;
            auto id = customer->find("id");
            if (id == customer->end() || !id->is_string()) continue;
            const QString named = QString::fromStdString(id->get<std::string>());
            if (named != localId && named != serverId()) continue;
            if (op.opId != opId) ordersNameThem = true;
            if (named == localId && rename() && !(rowGoes && op.opId == opId)) {
                (*customer)["id"] = json::str(serverId());
                OpLogCompanion change;
                change.payloadJson = QString::fromStdString(payload.dump());
                db.update(opLog, change, bySequence, {op.sequence});
            }
        }
    }
}

std::optional<OpLogEntry> DriftCustomersRepository::AdoptionRun::answeredOp(DbConnection &db,
                                                                            const std::vector<OpLogEntry> &ops) const {
    const auto read = std::find_if(ops.begin(), ops.end(), [&](const OpLogEntry &op) { return op.opId == opId; });
    return read != ops.end() ? std::optional<OpLogEntry>(*read) : queries::opById(db, opId);
}

bool DriftCustomersRepository::AdoptionRun::writtenAfter(DbConnection &db, const std::optional<OpLogEntry> &answered) const {
    // The answer tells the customer as the server held it when it first took this
    // operation: a repeat of the key gets that answer again. A logged write made after
    // the operation, queued or already taken by the server since, is newer than it.
    // Unlike writtenSince, it counts logged writes only, by the log's own sequence,
    // which outlives a restart and the write's leaving the log.
    return answered && std::max(queries::customerWrittenAt(db, localId),
                                rename() ? queries::customerWrittenAt(db, serverId()) : 0) > answered->sequence;
}

// A repeat of the key gets the first attempt's answer, which may name the customer as the
// server held them before a logged write of theirs reached it: a customers row waits for a
// session that may send it while the order goes, and lands before the order goes again.
bool DriftCustomersRepository::AdoptionRun::repeatedAnswer(DbConnection &db, const std::optional<OpLogEntry> &answered) const {
    if (!answered || answered->attempts <= 1) return false;
    return queries::customerWrittenAt(db, localId) > 0 || (rename() && queries::customerWrittenAt(db, serverId()) > 0);
}

// The stored row's copy: the server's identifier's row when the customer is met twice.
Customer DriftCustomersRepository::AdoptionRun::keptCopy() const {
    return CustomerRowMapper::toModel(localRow ? *localRow : *serverRow);
}

Customer DriftCustomersRepository::AdoptionRun::chosenDetails(bool keepWritten, bool repeated) const {
    const std::optional<CustomerRow> &kept = localRow ? localRow : serverRow;
    if (fromOps) return *fromOps;
    // A write logged after the answered operation, or a repeated answer that may predate
    // one, holds newer details than the answer's.
    if ((keepWritten || repeated) && kept) {
        Customer chosen = keptCopy();
        chosen.id = serverId();
        return chosen;
    }
    return serverCustomer;
}

DriftCustomersRepository::Heard DriftCustomersRepository::AdoptionRun::heardFigures() {
    // The server's identifier's row holds what the server said of them; a row known only
    // by an identifier made here never heard from it.
    const std::optional<CustomerRow> &known = serverRow ? serverRow : localRow;
    Heard kept;
    if (known)
        kept = {figuresOfRow(*known), HeardAt::fromMs(known->figuresHeardAt.value_or(0)), known->figuresStale.value_or(0) != 0};
    if (held || (known && sentAt < kept.at)) return kept;
    heard = Heard{CustomerFigures::of(serverCustomer), sentAt, false};
    return *heard;
}

void DriftCustomersRepository::AdoptionRun::store(DbConnection &db, const CustomersCompanion &row, const QString &target) {
    static const CustomersTable customers;
    static const OrdersTable orders;
    if (localRow && localRow->uuid != target) {
        OrdersCompanion moved;
        moved.customerUuid = target;
        db.update(orders, moved, QStringLiteral("\"customer_uuid\" = ?"), {localRow->uuid});
        db.deleteWhere(customers, repository_keys::kByUuid, {localRow->uuid});
    }
    if (!localRow && !serverRow) db.insert(customers, row);
    else db.update(customers, row, repository_keys::kByUuid, {target});
    if (const std::optional<CustomerRow> written = queries::customerByPublicId(db, serverId())) {
        stored = CustomerRowMapper::toModel(*written);
        storedDeleted = written->deleted;
        storedUuid = written->uuid;
    }
    // Writes and screens that still name the old identifier find the customer.
    if (rename()) {
        queries::recordCustomerRekeyed(db, localId, serverId());
        queries::moveCustomerWritten(db, localId, serverId());
        queries::moveQueuedMoves(db, localId, serverId());
    }
    // Left to the rows: a fold-back refused after this is undone by its savepoint,
    // which would leave a remembered key pointing at a row that is gone.
    keys->uuidByPublicId.remove(localId);
    keys->uuidByPublicId.remove(serverId());
}

DriftCustomersRepository::Adoption DriftCustomersRepository::orderCustomerAdoption(QString localId,
                                                                                   Customer serverCustomer,
                                                                                   QString opId, bool staffBound,
                                                                                   bool rowGoes, HeardAt sentAt) {
    if (localId.isEmpty() || serverCustomer.id.isEmpty()) return {};
    auto run = std::make_shared<AdoptionRun>();
    run->keys = keys_;
    run->localId = std::move(localId);
    run->serverCustomer = std::move(serverCustomer);
    run->opId = std::move(opId);
    run->staffBound = staffBound;
    run->rowGoes = rowGoes;
    run->sentAt = sentAt;
    run->held = anyUnresolved(currentId(run->localId), run->opId) || anyUnresolved(run->serverId(), run->opId);
    run->now = Clock::nowUtc();
    auto work = [run](DbConnection &db) { run->onWorker(db); };
    auto finish = [this, alive = std::weak_ptr<Hooks>(hooks_), run]() -> std::optional<Customer> {
        if (alive.expired()) return std::nullopt;
        return finishAdoption(*run);
    };
    return {std::move(work), std::move(finish)};
}

std::optional<Customer> DriftCustomersRepository::finishAdoption(const AdoptionRun &run) {
    const QString &localId = run.localId;
    const QString &serverId = run.serverId();
    const bool rename = run.rename();
    std::optional<Customer> shown;
    if (run.changed && run.stored) {
        if (rename) noteRenamed(localId, serverId);
        // A write of the customer queued after this trip, under either identifier, holds
        // later details than the stored ones, in the list now and in the table once it runs.
        // Unlike writtenAfter, it counts every write queued here, logged or not, by the
        // queue's serial: such a write has not run, so the log has no sequence for it yet.
        const bool writtenSince =
            std::max(lastWriteOf_.value(serverId), rename ? lastWriteOf_.value(localId) : 0) > run.writesBefore;
        if (rename || !writtenSince) {
            // The answer changes one customer: the list takes it without being read again.
            replay_.apply([this, localId, customer = *run.stored, deleted = run.storedDeleted,
                           rowUuid = run.storedUuid, writtenSince] {
                listRekey(localId, customer, deleted, rowUuid, writtenSince);
            });
            // A new identifier is one record gone and one come: both are named, and the
            // facade tells the lists which became which.
            bump(localId);
            if (rename) bump(serverId);
            // The orders show the customer as a reload reads their row: its details as
            // listed, the figures the server last told.
            if (run.ordersSeeIt) {
                shown = byId(serverId).value_or(*run.stored);
                CustomerFigures::of(*run.stored).putInto(*shown);
            }
        }
    }
    if (run.heard) takeHeardAndTell(serverId, *run.heard);
    return shown;
}

void DriftCustomersRepository::listRekey(const QString &localId, const Customer &customer, bool deleted,
                                         const QString &rowUuid, bool keepListed) {
    const bool rename = localId != customer.id;
    // The row's figures are the server's as last heard; its moves come with the identifier.
    if (rename) {
        if (QList<QueuedMove> queued = moves_.take(localId); !queued.isEmpty()) {
            for (QueuedMove &one : queued) {
                QStringList &ids = movedBy_[one.opId];
                ids.removeAll(localId);
                if (!ids.contains(customer.id)) ids.append(customer.id);
                one.move.customerId = customer.id;
            }
            moves_[customer.id].append(std::move(queued));
        }
        heard_.remove(localId);
    }
    if (deleted) {
        removeListed(customers_, rowKeys_, customer.id);
        if (rename) removeListed(customers_, rowKeys_, localId);
        return;
    }
    qsizetype index = indexOfId(customer.id);
    const qsizetype old = rename ? indexOfId(localId) : -1;
    if (!heard_.contains(customer.id)) heardFirst(customer);
    Customer shown = customer;
    if (keepListed && (old >= 0 || index >= 0)) {
        // A later write holds the newest copy, listed under the identifier it was made
        // with: it only takes the new one.
        shown = customers_[old >= 0 ? old : index];
        shown.id = customer.id;
    }
    if (index < 0) index = old;
    if (index < 0) {
        customers_.append(shown);
        rowKeys_.append(rowUuid);
        showFigures(customer.id);
        return;
    }
    customers_[index] = shown;
    rowKeys_[index] = rowUuid;
    if (!rename) {
        showFigures(customer.id);
        return;
    }
    // The index is told of the one entry that changed, so the next look needs no new map.
    const auto idAt = [this](qsizetype i) -> const QString & { return customers_[i].id; };
    if (index == old) {
        positions_.renamed(index, localId, customers_.size(), idAt);
    } else if (old >= 0) {
        removeListedAt(customers_, rowKeys_, old);
        positions_.removed(old, localId, customers_.size(), idAt);
    }
    if (indexOfId(localId) >= 0) {
        positions_.clear();
        removeListed(customers_, rowKeys_, localId);
    }
    showFigures(customer.id);
}

QString DriftCustomersRepository::currentId(const QString &id) const {
    if (id.isEmpty()) return id;
    return renamed_.value(id, id);
}

std::optional<Customer> DriftCustomersRepository::renamedCustomer(const QString &id) const {
    const auto to = renamed_.constFind(id);
    if (to == renamed_.cend()) return std::nullopt;
    return byId(*to);
}

void DriftCustomersRepository::noteRenamed(const QString &from, const QString &to) {
    QStringList moved = formerIds_.take(from);
    moved.append(from);
    // The new identifier is the customer's own again: no chain leads away from it.
    if (const auto was = renamed_.constFind(to); was != renamed_.cend()) {
        if (const auto chain = formerIds_.find(*was); chain != formerIds_.end()) {
            chain->removeOne(to);
            if (chain->isEmpty()) formerIds_.erase(chain);
        }
        renamed_.erase(was);
    }
    moved.removeAll(to);
    for (const QString &former : std::as_const(moved)) renamed_.insert(former, to);
    if (!moved.isEmpty()) formerIds_[to] += moved;
}

void DriftCustomersRepository::heardFirst(const Customer &customer, HeardAt at) {
    if (customer.id.isEmpty() || heard_.contains(customer.id)) return;
    heard_.insert(customer.id, {CustomerFigures::of(customer), at, false});
}

bool DriftCustomersRepository::showFigures(const QString &id) {
    if (id.isEmpty()) return false;
    const qsizetype index = indexOfId(id);
    if (index < 0) return false;
    Customer &customer = customers_[index];
    const auto heard = heard_.constFind(id);
    if (heard == heard_.cend()) return false;
    QList<const FiguresMove *> moves;
    if (const auto queued = moves_.constFind(id); queued != moves_.cend())
        for (const QueuedMove &one : *queued) moves.append(&one.move);
    const CustomerFigures shown = shownFigures(heard->figures, moves);
    if (CustomerFigures::of(customer) == shown) return false;
    shown.putInto(customer);
    return true;
}

bool DriftCustomersRepository::takeHeard(const QString &id, const Heard &heard) {
    const auto kept = heard_.find(id);
    if (kept == heard_.end()) {
        if (indexOfId(id) < 0) return false;
        heard_.insert(id, heard);
    } else {
        // A copy sent before the one kept is older than it, whenever it came.
        if (heard.at < kept->at) return false;
        *kept = heard;
    }
    return showFigures(id);
}

void DriftCustomersRepository::takeHeardAndTell(const QString &id, const Heard &heard) {
    const qsizetype index = indexOfId(id);
    const std::optional<CustomerFigures> before =
        index >= 0 ? std::optional<CustomerFigures>(CustomerFigures::of(customers_[index])) : std::nullopt;
    replay_.apply([this, id, heard] { takeHeard(id, heard); });
    const qsizetype now = indexOfId(id);
    if (now >= 0 && (!before || CustomerFigures::of(customers_[now]) != *before)) bump(id);
}

void DriftCustomersRepository::noteMoves(const QString &opId, const FiguresMoves &moves) {
    FiguresMoves named;
    for (const FiguresMove &move : moves) {
        FiguresMove one = move;
        one.customerId = currentId(move.customerId);
        if (!one.customerId.isEmpty() && !one.isEmpty()) named.append(std::move(one));
    }
    if (opId.isEmpty() || named.isEmpty()) return;
    QStringList ids;
    for (const FiguresMove &move : std::as_const(named))
        if (!ids.contains(move.customerId)) ids.append(move.customerId);
    // Kept by operation: replayed after a reload that already read the row, it is one move.
    replay_.apply([this, opId, named] {
        const QStringList before = movedBy_.take(opId);
        for (const QString &id : before) {
            auto queued = moves_.find(id);
            if (queued == moves_.end()) continue;
            queued->removeIf([&](const QueuedMove &one) { return one.opId == opId; });
            if (queued->isEmpty()) moves_.erase(queued);
        }
        QStringList &by = movedBy_[opId];
        for (const FiguresMove &move : named) {
            moves_[move.customerId].append({opId, move});
            if (!by.contains(move.customerId)) by.append(move.customerId);
        }
        for (const QString &id : before) showFigures(id);
        for (const FiguresMove &move : named) showFigures(move.customerId);
    });
    for (const QString &id : std::as_const(ids)) bump(id);
}

bool DriftCustomersRepository::rowSent(const QString &opId) {
    if (!movedBy_.contains(opId)) return false;
    const bool before = unresolved_.contains(opId);
    unresolved_.insert(opId);
    return before;
}

void DriftCustomersRepository::rowRefused(const QString &opId) { unresolved_.remove(opId); }

bool DriftCustomersRepository::anyUnresolved(const QString &id, const QString &exceptOpId) const {
    const auto queued = moves_.constFind(id);
    if (queued == moves_.cend()) return false;
    for (const QueuedMove &one : *queued)
        if (one.opId != exceptOpId && unresolved_.contains(one.opId)) return true;
    return false;
}

void DriftCustomersRepository::leave(const QStringList &opIds, std::optional<HeardAt> answeredAt) {
    for (const QString &opId : opIds) unresolved_.remove(opId);
    QStringList touched;
    for (const QString &opId : opIds)
        for (const QString &id : movedBy_.value(opId))
            if (!touched.contains(id)) touched.append(id);
    if (touched.isEmpty()) return;
    replay_.apply([this, opIds, answeredAt] {
        for (const QString &opId : opIds) {
            for (const QString &id : movedBy_.take(opId)) {
                auto queued = moves_.find(id);
                if (queued == moves_.end()) continue;
                if (answeredAt) {
                    // Applied by the server: its figures count the row from now on.
                    auto heard = heard_.find(id);
                    if (heard == heard_.end()) heard = heard_.insert(id, Heard{});
                    QList<const FiguresMove *> own;
                    for (const QueuedMove &one : std::as_const(*queued))
                        if (one.opId == opId) own.append(&one.move);
                    heard->figures = shownFigures(heard->figures, own);
                    heard->at = std::max(heard->at, *answeredAt);
                }
                queued->removeIf([&](const QueuedMove &one) { return one.opId == opId; });
                if (queued->isEmpty()) moves_.erase(queued);
                showFigures(id);
            }
        }
    });
    for (const QString &id : std::as_const(touched)) bump(id);
}

void DriftCustomersRepository::rowsLeft(const QStringList &opIds) { leave(opIds, std::nullopt); }

void DriftCustomersRepository::rowAnswered(const QString &opId, HeardAt answeredAt) { leave({opId}, answeredAt); }

void DriftCustomersRepository::foldMoves(DbConnection &db, const FiguresMoves &moves, HeardAt answeredAt) {
    for (const FiguresMove &move : moves) {
        const std::optional<CustomerRow> row = queries::customerByPublicId(db, queries::currentCustomerId(db, move.customerId));
        if (!row || !row->publicId) continue;
        const CustomerFigures folded = shownFigures(figuresOfRow(*row), {&move});
        const HeardAt at = std::max(HeardAt::fromMs(row->figuresHeardAt.value_or(0)), answeredAt);
        // Its mark for a read stays: the fold adds the row, it tells nothing new.
        SqlParams params = figuresParams(folded);
        params.insert(params.end(), {SqlValue(at.ms()), SqlValue(row->uuid)});
        db.exec(QStringLiteral("UPDATE \"customers\" SET \"outstanding_balance\" = ?, \"total_orders\" = ?,"
                               " \"last_order_date\" = ?, \"figures_heard_at\" = ? WHERE \"uuid\" = ?"),
                params);
    }
}

void DriftCustomersRepository::storeHeard(DbConnection &db, const QString &id, const CustomerFigures &figures,
                                          HeardAt sentAt) {
    const QString current = queries::currentCustomerId(db, id);
    // The row keeps a copy sent later than this one, stored first or not.
    SqlParams params = figuresParams(figures);
    params.insert(params.end(), {SqlValue(sentAt.ms()), SqlValue(current), SqlValue(sentAt.ms())});
    db.exec(QStringLiteral("UPDATE \"customers\" SET \"outstanding_balance\" = ?, \"total_orders\" = ?,"
                           " \"last_order_date\" = ?, \"figures_heard_at\" = ?, \"figures_stale\" = 0"
                           " WHERE \"public_id\" = ? AND COALESCE(\"figures_heard_at\", 0) <= ?"),
            params);
}

void DriftCustomersRepository::hear(const QList<Customer> &server, HeardAt sentAt) {
    for (const Customer &copy : server) {
        const QString id = currentId(copy.id);
        if (id.isEmpty() || indexOfId(id) < 0) continue;
        if (const auto kept = heard_.constFind(id); kept != heard_.cend() && sentAt < kept->at) continue;
        // A row of theirs went without an answer: the server may count it or not.
        if (anyUnresolved(id)) continue;
        const Heard heard{CustomerFigures::of(copy), sentAt, false};
        takeHeardAndTell(id, heard);
        queueWrite(
            id, [id, figures = heard.figures, sentAt](DbConnection &db) { storeHeard(db, id, figures, sentAt); },
            QStringLiteral("Storing the server's figures of customer %1").arg(id));
    }
}

std::optional<std::pair<CustomerFigures, HeardAt>> DriftCustomersRepository::heardFigures(const QString &id) const {
    const auto heard = heard_.constFind(currentId(id));
    if (heard == heard_.cend()) return std::nullopt;
    return std::make_pair(heard->figures, heard->at);
}

QStringList DriftCustomersRepository::staleFigures() const {
    QStringList ids;
    for (auto it = heard_.cbegin(); it != heard_.cend(); ++it)
        if (it->stale && indexOfId(it.key()) >= 0) ids.append(it.key());
    return ids;
}

void DriftCustomersRepository::markStale(DbConnection &db, const QString &id) {
    db.exec(QStringLiteral("UPDATE \"customers\" SET \"figures_stale\" = 1 WHERE \"public_id\" = ?"),
            {queries::currentCustomerId(db, id)});
}

void DriftCustomersRepository::noteStale(const QString &listedId) {
    const QString id = currentId(listedId);
    replay_.apply([this, id] {
        if (auto heard = heard_.find(id); heard != heard_.end()) heard->stale = true;
    });
}

void DriftCustomersRepository::setOnChanged(RecordChanged callback) {
    hooks_->onChanged = std::move(callback);
}

void DriftCustomersRepository::setCanEnqueueCustomer(std::function<bool()> callback) {
    hooks_->canEnqueueCustomer = std::move(callback);
}

} // namespace corvela
