/*
 * Keeps a dashboard's figures usable offline by laying local order changes over the last accepted
 * server answer. A refresh reads the cached entry, takes the queued operations, drains the queue
 * and fetches; an accepted answer replaces the base and is written back to the cache. base_ holds
 * the server's figures, baseline_ the orders as those figures count them, and changed_ and
 * pending_ name the orders to lay over. Reads go through snapshot(), which builds laid_ again once
 * relay() has marked it stale. The refresh is a coroutine, so it checks after each wait that it is
 * still the current one.
 */
#include "features/analytics/data/analytics_controller.h"

#include "core/async/fire_and_forget.h"
#include "core/clock.h"
#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "core/data/data_change.h"
#include "core/db/app_database.h"
#include "core/network/api_error.h"
#include "core/network/connectivity_gate.h"
#include "core/sync/op_log_sync.h"
#include "core/sync/op_log_sync_notifier.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/drift_orders_repository.h"

#include <QCoro/QCoroSignal>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>

namespace corvela {

const QString AnalyticsController::kOfflineMessage = QStringLiteral("Offline \u2014 showing saved data");
const QString AnalyticsController::kFailedMessage = QStringLiteral("Could not update dashboard. Tap retry.");

namespace {

const QString kOrdersDomain = QStringLiteral("orders");
const std::string kLocalOrdersKey = "_localOrders";

// Indexed by id, so a baseline can be looked up and corrected order by order; a repeated id would
// keep the last copy.
QHash<QString, Order> copyLocalOrders() {
    QHash<QString, Order> copy;
    const QList<Order> &orders = appdata::orders();
    copy.reserve(orders.size());
    for (const Order &order : orders) copy.insert(order.id, order);
    return copy;
}

// A row the server refused waits for review and goes out again only when retried: the
// server's figures are final without it.
bool awaitsReview(const OpLogEntry &op) { return op.state == QLatin1String("failed"); }

// False for an empty queue and for one that holds nothing but refused rows; both let a server
// answer through.
bool anyUnsent(const std::vector<OpLogEntry> &ops) {
    return std::any_of(ops.begin(), ops.end(), [](const OpLogEntry &op) { return !awaitsReview(op); });
}

Json ordersJson(const QHash<QString, Order> &orders) {
    Json out = Json::object();
    for (auto it = orders.cbegin(); it != orders.cend(); ++it) out[it.key().toStdString()] = it.value().toJson();
    return out;
}

} // namespace

// One running refresh, which later callers join.
class AnalyticsController::Run : public QObject {
    Q_OBJECT
public:
    explicit Run(Scope scope) : scope(std::move(scope)) {}
    Scope scope;
    bool done = false;
    void finish() {
        done = true;
        emit finished();
    }
signals:
    void finished();
};

AnalyticsController::AnalyticsController(AnalyticsPeriod period, Options options, QObject *parent)
    : QObject(parent), period_(period), options_(std::move(options)), remote_(options_.client) {
    if (!options_.drain) options_.drain = [] { return OpLogSync::drainAll(); };
    // Single shot, and restarted by each data change, so a burst of changes ends in one refresh.
    debounce_.setSingleShot(true);
    debounce_.setInterval(options_.debounce);
    connect(&debounce_, &QTimer::timeout, this, [this] { fireAndForget(refresh(), QStringLiteral("analytics refresh")); });
    // Local changes are followed from construction on, before start(), so the overlay misses none
    // made in between.
    connections_ << connect(AppData::notifier(), &AppDataNotifier::localOrderRevisionChanged, this,
                            [this] { orderChanged(); });
    connections_ << connect(AppData::notifier(), &AppDataNotifier::changed, this,
                            [this](const DataChange &change) { ordersChanged(change); });
}

AnalyticsController::~AnalyticsController() { dispose(); }

// The month is part of the key for thisMonth alone, so a new month gives a new scope and the next
// refresh drops last month's figures.
QString AnalyticsController::cacheKey(AnalyticsPeriod period, const QDate &today) {
    QString key = QStringLiteral("analytics_v1_") + analyticsPeriodName(period);
    if (period == AnalyticsPeriod::thisMonth)
        key += QStringLiteral("_%1_%2").arg(today.year()).arg(today.month());
    return key;
}

void AnalyticsController::start() {
    if (disposed_ || started_) return;
    started_ = true;
    // Data changes arrive through ordersChanged, once per turn.
    connections_ << connect(OpLogSync::notifier(), &OpLogSyncNotifier::completedRevisionChanged, this,
                            [this] { dataChanged(); });
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connections_ << connect(app, &QGuiApplication::applicationStateChanged, this,
                                [this](Qt::ApplicationState state) { didChangeAppLifecycleState(state); });
    gate_ = new ConnectivityGate(this);
    connections_ << gate_->watchOnline(this, [this](bool online) {
        // Going offline needs no refresh; the figures already held stay on show.
        if (online) dataChanged();
    });
    fireAndForget(refresh(), QStringLiteral("analytics refresh"));
}

// Runs once, whether called directly or by the destructor. Raising generation_ makes a suspended
// refresh fail its next check, so it writes nothing more.
void AnalyticsController::dispose() {
    if (disposed_) return;
    disposed_ = true;
    ++generation_;
    debounce_.stop();
    for (const QMetaObject::Connection &c : std::as_const(connections_)) disconnect(c);
    connections_.clear();
    delete gate_;
    gate_ = nullptr;
}

void AnalyticsController::didChangeAppLifecycleState(Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) dataChanged();
}

// Listeners redraw at once, while the refresh waits for quiet: with the default 800 ms, changes at
// 0 and 500 ms lead to one refresh at about 1300 ms.
void AnalyticsController::dataChanged() {
    if (disposed_) return;
    emit changed();
    debounce_.start(); // a pending one starts over
}

// Guards against figures of another shop or a reopened database. The key is not compared, so a
// change of period has to clear the base figures itself.
bool AnalyticsController::scopeIsCurrent() const {
    return scope_ && AppData::hasDatabase() && scope_->databaseSerial == AppData::generation().databaseSerial &&
           scope_->shop == AppData::cacheOwner();
}

void AnalyticsController::orderChanged() {
    if (disposed_) return;
    const std::optional<QString> &id = AppData::lastChangedOrderId();
    if (!id || !scopeIsCurrent()) return;
    // Noted even when nothing is laid yet: the next layAll() then picks the order up.
    changed_.insert(*id);
    // The figures move at once; the turn's notice brings the same order again.
    if (relayed_) layOver({{*id, AppData::orders().byId(*id)}});
}

void AnalyticsController::ordersChanged(const DataChange &change) {
    if (disposed_) return;
    if (change.ordersReloaded) {
        // After a reload single moves can't be trusted to be complete, so the whole overlay is
        // built again on the next read.
        relay();
    } else if (relayed_) {
        QList<std::pair<QString, std::optional<Order>>> moved;
        for (const OrderChange &c : change.orders)
            if (changed_.contains(c.id) || pending_.contains(c.id)) moved.append({c.id, c.order});
        layOver(moved);
    }
    // Before start() a change is announced but schedules no refresh.
    if (started_) dataChanged();
    else emit changed();
}

QSet<QString> AnalyticsController::overlayIds() const {
    QSet<QString> overlay = changed_;
    overlay.unite(pending_);
    return overlay;
}

// Moves the laid figures by the difference alone. If the server counted an order at 40, it was
// laid at 55 and is now 60, before holds 55 and after 60. Repeating the same order is harmless,
// since before and after are then equal.
void AnalyticsController::layOver(const QList<std::pair<QString, std::optional<Order>>> &now) {
    if (!relayed_ || now.isEmpty()) return;
    QHash<QString, Order> before, after;
    QSet<QString> ids;
    for (const auto &[id, order] : now) {
        // What the figures hold of it: as laid before, or as the server counted it.
        std::optional<Order> was;
        // An order laid as absent is found here with no value. The baseline is then not consulted,
        // or the order would be taken out of the figures a second time.
        if (const auto laid = laidOrders_.constFind(id); laid != laidOrders_.cend()) was = *laid;
        else if (const auto base = baseline_.constFind(id); base != baseline_.cend()) was = *base;
        if (was) before.insert(id, *was);
        if (order) after.insert(id, *order);
        ids.insert(id);
        // The next move of this order starts from what is recorded here.
        laidOrders_.insert(id, order);
    }
    if (laid_) laid_ = laid_->withLocalOrders(before, after, ids, period_);
}

void AnalyticsController::layAll() const {
    // Set even when there are no base figures, so that later reads return the empty result without
    // laying again.
    relayed_ = true;
    laidOrders_.clear();
    if (!base_) {
        laid_.reset();
        return;
    }
    const QSet<QString> overlay = overlayIds();
    if (overlay.isEmpty()) {
        laid_ = base_;
        return;
    }
    QHash<QString, Order> after;
    after.reserve(overlay.size());
    laidOrders_.reserve(overlay.size());
    const bool loaded = AppData::hasDatabase();
    for (const QString &id : overlay) {
        std::optional<Order> now = loaded ? AppData::orders().byId(id) : std::nullopt;
        if (now) after.insert(id, *now);
        laidOrders_.insert(id, std::move(now));
    }
    // Starts from base_ and not from laid_, so earlier moves are not counted twice; baseline_
    // supplies the earlier state of the orders named in overlay.
    laid_ = base_->withLocalOrders(baseline_, after, overlay, period_);
}

QCoro::Task<void> AnalyticsController::refresh() {
    if (disposed_) co_return;
    // A caller joins a run only when it works on the same scope. However many join, the flag asks
    // for one further run, which picks up what changed after the first had read its data.
    if (running_ && !running_->done && scopeIsCurrent() && running_->scope == *scope_) {
        repeatRequested_ = true;
        // The shared pointer keeps the run alive while waiting, even if the controller drops it.
        // The wait ends with this run, not with the repeat.
        const std::shared_ptr<Run> joined = running_;
        co_await qCoro(joined.get(), &Run::finished);
        co_return;
    }
    const quint64 g = ++generation_;
    QPointer<AnalyticsController> self(this);
    auto proper = refreshProper(g);
    // The scope is set by the refresh's first, synchronous steps.
    const std::shared_ptr<Run> run = std::make_shared<Run>(scope_.value_or(Scope{}));
    running_ = run;
    co_await proper;
    // Comes before the staleness check, because callers who joined a stale run would otherwise
    // wait forever.
    run->finish();
    // self is tested first, as the controller may have been destroyed during the wait. With a
    // newer generation, running_ and the repeat flag belong to the newer run.
    if (!self || generation_ != g) co_return;
    running_.reset();
    if (repeatRequested_ && !disposed_) {
        repeatRequested_ = false;
        fireAndForget(refresh(), QStringLiteral("analytics refresh"));
    }
}

QCoro::Task<void> AnalyticsController::selectPeriod(AnalyticsPeriod period) {
    if (period == period_) co_return;
    period_ = period;
    // The old period's figures must not show under the new one; snapshot() gives nothing until the
    // new period's are read.
    base_.reset();
    relay();
    ++generation_; // the running refresh becomes stale
    // Without this, refresh() would join the old period's run, because scope_ still matches it.
    running_.reset();
    repeatRequested_ = false;
    co_await refresh();
}

void AnalyticsController::readCache(const std::optional<QString> &entry) {
    // Figures already in memory win over the cached entry, so the entry matters only for the first
    // read of a scope.
    if (base_ || !entry) return;
    relay();
    // An unreadable entry is ignored; what was read before the failure stays.
    try {
        const Json stored = json::parseObjectText(*entry, QStringLiteral("The analytics cache"));
        base_ = DashboardSnapshot::fromJson(stored);
        // Built aside and moved in at the end, so a failure halfway leaves the previous baseline_
        // whole.
        QHash<QString, Order> baseline;
        if (stored.contains(kLocalOrdersKey)) {
            const Json &orders = stored.at(kLocalOrdersKey);
            if (!orders.is_object()) return;
            for (auto it = orders.begin(); it != orders.end(); ++it)
                baseline.insert(QString::fromStdString(it.key()), Order::fromJson(it.value()));
        } else {
            // An entry without stored orders still tells what the server counted for its recent
            // ones.
            for (const Order &order : base_->recentOrders) baseline.insert(order.id, order);
        }
        baseline_ = std::move(baseline);
    } catch (const std::exception &) {
    }
}

void AnalyticsController::takePending(const std::vector<OpLogEntry> &ops) {
    // Counts operations of every domain, refused ones included, while pending_ takes only order
    // operations with a public id.
    pendingCount_ = int(ops.size());
    relay();
    pending_.clear();
    for (const OpLogEntry &op : ops) {
        if (op.domain != kOrdersDomain || !op.publicId) continue;
        pending_.insert(*op.publicId);
        // pending_ is rebuilt on each refresh, but changed_ keeps the order laid over after its
        // operation has left the queue, until an answer is accepted or the scope changes.
        changed_.insert(*op.publicId);
    }
}

void AnalyticsController::accept(const Json &answer, QHash<QString, Order> candidate, const QSet<QString> &refused) {
    // The candidate covers orders beyond the recent ones; the loop below then puts the server's
    // own copies over it.
    baseline_ = std::move(candidate);
    changed_.clear();
    base_ = DashboardSnapshot::fromJson(answer);
    DriftOrdersRepository &orders = AppData::orders();
    QList<Customer> customers;
    // Oldest first to the head: the newest ends up on top.
    for (auto it = base_->recentOrders.crbegin(); it != base_->recentOrders.crend(); ++it) {
        const Order &server = *it;
        baseline_.insert(server.id, server);
        // The baseline already has the server's copy, while the local order keeps the refused
        // change; the overlay shows the difference between them.
        if (refused.contains(server.id)) continue;
        if (!server.customer->id.isEmpty()) customers << *server.customer;
        const std::optional<Order> local = orders.byId(server.id);
        if (!local) orders.addFirst(server, false);
        else orders.takeServerCopy(server, true);
    }
    fireAndForget(AppData::customers().followServer(std::move(customers)), QStringLiteral("customer figures"));
    relay();
}

QCoro::Task<void> AnalyticsController::refreshProper(quint64 g) {
    if (!AppData::hasDatabase()) co_return;
    QPointer<AnalyticsController> self(this);
    QPointer<AppDatabase> db(&AppData::db());
    const quint64 serial = AppData::generation().databaseSerial;
    const std::optional<QString> shop = AppData::cacheOwner();
    const AnalyticsPeriod period = period_;
    const QString key = cacheKey(period, Clock::now().date());
    // Asked after each wait, since the controller, database, shop or period may have changed
    // meanwhile. self has to stay first: the other tests read members.
    const auto current = [&] {
        return self && !disposed_ && generation_ == g && db && AppData::hasDatabase() && &AppData::db() == db.data() &&
               AppData::generation().databaseSerial == serial && AppData::cacheOwner() == shop && period_ == period;
    };

    const Scope scope{serial, shop, key};
    // On a first run or a new shop, database or key, nothing held applies any more. Within the
    // same scope the old figures stay visible while loading.
    if (!scope_ || !(*scope_ == scope)) {
        base_.reset();
        baseline_ = copyLocalOrders();
        changed_.clear();
        relay();
    }
    scope_ = scope;
    loading_ = true;
    error_.reset();
    emit changed();

    try {
        // Runs once; the loop only lets break skip to the common ending.
        do {
            auto reading = db->stateValue(key);
            const std::optional<QString> entry = co_await reading;
            if (!current()) break;
            readCache(entry);

            auto queued = db->pendingOps();
            const std::vector<OpLogEntry> ops = co_await queued;
            if (!current()) break;
            takePending(ops);
            emit changed();
            // A new order still waiting to be sent is not in the server's figures.
            for (const OpLogEntry &op : ops)
                if (op.domain == kOrdersDomain && op.verb == QLatin1String("create") && op.publicId &&
                    baseline_.remove(*op.publicId))
                    relay();

            // Draining comes before the fetch so that the answer can include the queued changes.
            auto draining = options_.drain();
            co_await draining;
            if (!current()) break;

            // Read again because the drain may leave operations behind or new ones may have been
            // queued.
            auto readBefore = db->pendingOps();
            const std::vector<OpLogEntry> before = co_await readBefore;
            if (!current()) break;

            // Compared again after the fetch: 7 here and 8 there means an order changed meanwhile,
            // and the answer is dropped.
            const int noted = AppData::localOrderRevision();
            auto fetching = remote_.fetch(period);
            Json answer = co_await fetching;
            if (!current()) break;

            auto readAfter = db->pendingOps();
            const std::vector<OpLogEntry> after = co_await readAfter;
            if (!current()) break;
            pendingCount_ = int(after.size());

            // Something local the server has not seen yet: keep the cached figures.
            if (anyUnsent(before) || anyUnsent(after) || AppData::localOrderRevision() != noted) break;

            // Taken only for an answer that is accepted: no local order changed during
            // the fetch, so the list is as it stood then. An order whose change was
            // refused stays laid over the answer, from what the server counts of it: its
            // copy in the answer, else as the figures last held it (none for an order
            // the server never had).
            QHash<QString, Order> candidate = copyLocalOrders();
            QSet<QString> refused;
            // Unsent operations have ended the run above, so the order rows left here are refused
            // ones.
            for (const OpLogEntry &op : after) {
                if (op.domain != kOrdersDomain || !op.publicId) continue;
                refused.insert(*op.publicId);
                // With a refused edit from 40 to 60, the local copy says 60 but the figures count
                // 40. The candidate takes 40, so the overlay still moves the figures by 20.
                if (const auto held = baseline_.constFind(*op.publicId); held != baseline_.cend())
                    candidate.insert(*op.publicId, *held);
                else if (op.verb == QLatin1String("create"))
                    candidate.remove(*op.publicId);
            }
            accept(answer, std::move(candidate), refused);
            // The orders taken from the answer are flushed before the cache entry that counts on
            // them is written.
            auto flushing = AppData::orders().flush();
            co_await flushing;
            if (!current()) break;

            // Stored with the figures, so that readCache() can later restore what those figures
            // count of each order.
            answer[kLocalOrdersKey] = ordersJson(baseline_);
            auto writing = db->setStateValue(key, QString::fromStdString(answer.dump()));
            co_await writing;
            if (!current()) break;
            base_ = DashboardSnapshot::fromJson(answer);
            // Keeps the refused orders in the overlay, since accept() has emptied changed_.
            pending_ = refused;
            relay();
        } while (false);
    } catch (const ApiError &e) {
        // A 401 shows its own message, code -1 the offline text and other codes the general
        // failure.
        if (current()) error_ = e.code() == 401 ? e.message() : e.code() == -1 ? kOfflineMessage : kFailedMessage;
    } catch (const std::exception &) {
        if (current()) error_ = kFailedMessage;
    }
    // A stale run leaves loading_ alone, as a newer run may have set it.
    if (!current()) co_return;
    loading_ = false;
    emit changed();
}

std::optional<DashboardSnapshot> AnalyticsController::snapshot() const {
    if (!scopeIsCurrent()) return std::nullopt;
    // The overlay is laid on demand, so several relay() calls between two reads cost one pass.
    if (!relayed_) layAll();
    return laid_;
}

// If the server lists A and B, and B and C changed here, the result is C, A and the local B. A
// changed order that is gone locally drops out, and without figures the local list is returned.
QList<Order> AnalyticsController::recentOrders() const {
    const std::optional<DashboardSnapshot> figures = snapshot();
    const QList<Order> &local = appdata::orders();
    if (!figures) return local;
    const auto overlaid = [this](const QString &id) { return changed_.contains(id) || pending_.contains(id); };
    QSet<QString> serverIds;
    for (const Order &order : figures->recentOrders) serverIds.insert(order.id);
    const DriftOrdersRepository &orders = AppData::orders();
    // Changed orders the server does not list come first, in the list's order.
    std::vector<qsizetype> first;
    const auto consider = [&](const QString &id) {
        if (serverIds.contains(id)) return;
        if (const qsizetype at = orders.positionOf(id); at >= 0) first.push_back(at);
    };
    for (const QString &id : changed_) consider(id);
    for (const QString &id : pending_)
        if (!changed_.contains(id)) consider(id);
    // The ids come from sets, which have no useful order; the positions restore that of the local
    // list.
    std::sort(first.begin(), first.end());
    QList<Order> out;
    out.reserve(qsizetype(first.size()) + figures->recentOrders.size());
    for (const qsizetype at : first) out << local.at(at);
    for (const Order &order : figures->recentOrders) {
        if (!overlaid(order.id)) out << order;
        else if (const qsizetype at = orders.positionOf(order.id); at >= 0) out << local.at(at);
    }
    return out;
}

} // namespace corvela

#include "analytics_controller.moc"
