#include "schedule_run.h"
#include "customer_figures.h"

#include "core/db/customer_row_mappers.h"
#include "core/db/db_queries.h"
#include "core/errors.h"
#include "desktop/data/desktop_refresh.h"
#include "features/branch/data/remote_shop_service.h"
#include "features/orders/data/remote_orders_service.h"
#include "features/orders/data/server_orders.h"

#include <QTemporaryDir>

namespace corvela::test {

using namespace schedule;

namespace {

using namespace std::chrono_literals;

// The other counter's next idempotency key, unique across the seeds on one server.
QString otherCounterKey(ScheduleShop::Run &run) {
    return kOtherCounterKeys + QStringLiteral("%1-%2").arg(run.seed).arg(++run.other.counter);
}

QString textOf(const Json &record, const char *key) {
    if (!record.is_object()) return {};
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

QString customerIdOf(const Json &order) {
    const auto it = order.is_object() ? order.find("customer") : order.end();
    return it != order.end() && it->is_object() ? textOf(*it, "id") : QString();
}

// The server's customers by phone, and their phones by identifier.
struct ServerCustomers {
    QHash<QString, Json> byPhone;
    QHash<QString, QString> phoneOf;
    explicit ServerCustomers(const FakeShop &shop) {
        for (const Json &record : shop.customers) {
            byPhone.insert(textOf(record, "phone"), record);
            phoneOf.insert(textOf(record, "id"), textOf(record, "phone"));
        }
    }
};

// The refused order let go here keeps its move on the customer until a complete refresh
// finds the server without it, and an answer for them may meanwhile bring the server's
// sums: neither the server nor their orders here tell what they owe.
bool orphanStillHere(const ScheduleShop::Run &run, const QString &phone) {
    return phone == run.orphanPhone && AppData::orders().contains(run.orphanOrder);
}

QString money(double v) { return QString::number(v, 'f', 2); }

// The customers as a reload would list them, by identifier: the rows' figures, moved by the
// rows still queued.
QHash<QString, Customer> storedCustomers() { return reloadedCustomers(); }

ShopModel::OrderFacts factsOf(const Order &order) {
    ShopModel::OrderFacts facts;
    facts.customerPhone = order.customer->phone;
    facts.status = order.status;
    facts.amount = order.amount;
    facts.paid = order.amountPaid;
    facts.items = int(order.items.size());
    return facts;
}

} // namespace

bool ScheduleShop::ownerSignedIn(const Run &run) const { return run.role == QLatin1String("owner") && !run.signedOut; }

// A device of its own: a token store in a folder of its own, signed in as the owner.
void ScheduleShop::startOtherCounter(Run &run) {
    static QTemporaryDir *folders = new QTemporaryDir();
    const QString folder = folders->filePath(QStringLiteral("other-%1").arg(run.seed));
    run.other.tokens.emplace(SecureStorage(folder));
    runTask(run.other.tokens->writeTokens(server.tokenFor(tenant, owner)), 60s);
    run.other.draws.seed(run.seed * 97 + 13);
    run.other.clearDraws.seed(run.seed * 101 + 37);
}

// Another device changes the kind of business back, as the server stores it. An answered
// profile row sent again would find the field as it was before the row first went, take
// it for a part that never arrived and put its own back over the later change.
void ScheduleShop::otherDeviceRevertsProfile(Run &run) {
    Json &profile = shop().profile;
    if (run.typeBefore == run.typeSaved || RemoteShopService::fromBackend(profile).businessType != run.typeSaved) return;
    profile["businessType"] = run.typeBefore.toStdString();
    run.report.steps << QStringLiteral("another device puts the kind of business back");
    // A quit from now on keeps the answer of a request without a key, however busy the
    // machine: cut off, the row would go again lawfully.
    SyncTimings patient = OpLogSync::timings();
    patient.quitGrace = 60s;
    OpLogSync::setTimings(patient);
}

// Between this device's steps: the other counter acts through the server, which sums
// the figures itself.
void ScheduleShop::otherCounterStep(Run &run) {
    otherCounterAct(run);
    if (chance(run.other.clearDraws, 0.1)) otherCounterClears(run);
}

// Another counter deletes every order of one customer on the server, this device's among
// them. A complete refresh here lets this device's go; no order it reads names the
// customer any more, so only a read of the customer brings what the server sums for them,
// which may count orders this device never listed.
void ScheduleShop::otherCounterClears(Run &run) {
    auto &o = run.other;
    const std::optional<QSet<QString>> queued = queuedPhones(run);
    if (!queued) return;
    const FakeShop &s = shop();
    const ServerCustomers customers(s);
    QHash<QString, QStringList> ordersOf;
    for (const Json &r : s.orders.list()) ordersOf[customers.phoneOf.value(customerIdOf(r))] << textOf(r, "id");
    QStringList fit;
    for (auto it = ordersOf.cbegin(); it != ordersOf.cend(); ++it) {
        const QString &phone = it.key();
        if (phone.isEmpty() || !run.model.customers.contains(phone) || queued->contains(phone) || phone == run.orphanPhone)
            continue;
        const bool free = std::all_of(it->cbegin(), it->cend(), [&](const QString &id) {
            return o.made.contains(id) || (run.model.orders.contains(id) && freeOfArrangements(run, id));
        });
        if (free) fit << phone;
    }
    if (fit.isEmpty()) return;
    std::sort(fit.begin(), fit.end());
    const QString phone = fit[below(o.clearDraws, int(fit.size()))];
    RemoteOrdersService remote(ApiClient(options(), *o.tokens));
    try {
        for (const QString &id : ordersOf.value(phone)) {
            const Order order = RemoteOrdersService::orderFromBackend(serverRecord(s.orders, id));
            const QString key = otherCounterKey(run);
            runTask(remote.remove(order, key), 60s);
            if (o.made.contains(id)) {
                o.live.removeAll(id);
            } else {
                run.model.orders[id].deleted = true;
                o.goneHere.insert(id);
            }
        }
    } catch (...) {
        run.fault(QStringLiteral("the other counter's delete failed: ") + errorText(std::current_exception()));
    }
    o.moved.insert(phone);
    o.touched.insert(phone);
    ++o.acts;
    run.report.steps << QStringLiteral("another counter deletes every order of a customer");
}

// Another counter's order for the customer of that phone, as the server has them.
bool ScheduleShop::otherCounterOrderFor(Run &run, const QString &phone, int price) {
    const ServerCustomers customers(shop());
    const auto record = customers.byPhone.constFind(phone);
    if (record == customers.byPhone.cend()) return false;
    otherCounterOrder(run, *record, otherCounterKey(run), price);
    return true;
}

void ScheduleShop::otherCounterAct(Run &run) {
    auto &o = run.other;
    std::mt19937_64 &g = o.draws;
    if (!chance(g, 0.35)) return;
    const FakeShop &s = shop();
    RemoteOrdersService remote(ApiClient(options(), *o.tokens));
    const QString key = otherCounterKey(run);
    const int roll = below(g, 100);
    try {
        if (roll < 40 || o.live.isEmpty()) {
            // A known customer as the server has them now.
            QList<Json> known;
            for (const Json &record : s.customers)
                if (run.model.customers.contains(textOf(record, "phone"))) known << record;
            if (known.isEmpty()) return;
            const Json record = known[below(g, int(known.size()))];
            otherCounterOrder(run, record, key, between(g, 10, 50));
        } else {
            const QString id = o.live[below(g, int(o.live.size()))];
            const Json stored = serverRecord(s.orders, id);
            if (!stored.is_object()) return run.fault(QStringLiteral("the other counter's order %1 left the server").arg(id));
            Order order = RemoteOrdersService::orderFromBackend(stored);
            const QString phone = ServerCustomers(s).phoneOf.value(customerIdOf(stored));
            if (roll < 65) {
                if (order.balanceDue() <= 0) return;
                runTask(remote.recordPayment(id, key, std::min(order.balanceDue(), double(between(g, 1, 20)))), 60s);
                run.report.steps << QStringLiteral("another counter's payment");
            } else if (roll < 85) {
                if (order.status == OrderStatus::Delivered) return;
                advanceOrderStatus(order);
                runTask(remote.update(order, key), 60s);
                run.report.steps << QStringLiteral("another counter's status move");
            } else {
                runTask(remote.remove(order, key), 60s);
                o.live.removeAll(id);
                run.report.steps << QStringLiteral("another counter's delete");
            }
            o.moved.insert(phone);
        }
        ++o.acts;
    } catch (...) {
        run.fault(QStringLiteral("the other counter's change failed: ") + errorText(std::current_exception()));
    }
}

void ScheduleShop::otherCounterOrder(Run &run, const Json &record, const QString &key, int price) {
    auto &o = run.other;
    Order order;
    order.id = QStringLiteral("TR-OC%1-%2").arg(run.seed).arg(o.counter);
    order.customer = Customer::fromJson(record);
    order.date = QStringLiteral("Mar 2025, 16:20pm");
    order.status = OrderStatus::Pending;
    order.progress = 5;
    OrderItem item;
    item.name = QStringLiteral("Curtain");
    item.price = price;
    order.amount = item.price;
    order.items << item;
    runTask(RemoteOrdersService(ApiClient(options(), *o.tokens)).create(order, key), 60s);
    o.made << order.id;
    o.live << order.id;
    o.moved.insert(textOf(record, "phone"));
    o.touched.insert(textOf(record, "phone"));
    run.report.steps << QStringLiteral("another counter's order");
}

// The desktop's refresh of the orders, with the drain held for it: what the server then
// holds is what the refresh read. The orders it brings join the list at its head, newest
// first, as the server lists them.
void ScheduleShop::refreshStep(Run &run) {
    auto &o = run.other;
    // Read once the drain has stopped for the refresh: an answer still coming in before
    // it may re-key a customer or take a row out of the log.
    QSet<QString> before;
    QSet<QString> waiting;
    std::optional<QSet<QString>> queued;
    qsizetype missing = 0;
    QHash<QString, QString> phoneBefore;
    const auto note = [&] {
        for (const Order &order : AppData::orders().orders()) {
            before.insert(order.id);
            phoneBefore.insert(order.id, order.customer->phone);
        }
        // An order naming a customer made here by the identifier the server gave them,
        // which this device has still to learn, waits for a later refresh.
        const DriftCustomersRepository &customers = AppData::customers();
        QSet<QString> onServer;
        for (const Json &r : shop().orders.list()) {
            const QString id = textOf(r, "id");
            onServer.insert(id);
            const QString named = customerIdOf(r);
            if (before.contains(id) || named.isEmpty() || customers.byId(customers.currentId(named))) continue;
            const auto customer = r.find("customer");
            if (customers.byPhone(textOf(*customer, "phone"))) waiting.insert(id);
        }
        for (const QString &id : std::as_const(before)) missing += !onServer.contains(id);
    };
    std::function<QCoro::Task<void>()> pull = [&]() -> QCoro::Task<void> {
        note();
        auto read = AppData::db().pendingOps();
        const std::vector<OpLogEntry> rows = co_await read;
        queued = phonesOf(run, rows);
        auto refresh = DesktopRefresh::instance().refreshOrders();
        co_await refresh;
    };
    try {
        runTask(OpLogSync::withPaused(std::move(pull)), 60s);
    } catch (...) {
        // Signed out, or a request failed part way: what it took is not known.
        for (const QString &id : std::as_const(o.made)) o.eitherWay.insert(id);
        return;
    }
    ++o.refreshes;
    run.report.steps << QStringLiteral("refresh");
    QStringList joined;
    for (const Json &r : shop().orders.list())
        if (!before.contains(textOf(r, "id")) && o.made.contains(textOf(r, "id")) && !waiting.contains(textOf(r, "id")))
            joined << textOf(r, "id");
    QStringList head;
    for (const Order &order : AppData::orders().orders()) {
        if (head.size() == joined.size()) break;
        head << order.id;
    }
    if (head != joined)
        run.fault(QStringLiteral("a refresh brought %1, and the list begins %2").arg(joined.join(QLatin1Char(' ')), head.join(QLatin1Char(' '))));
    // Nothing of theirs queued when the refresh began, and an order of theirs in what it
    // read, or one it let go: their figures are the server's. A refresh reads orders, so a
    // customer the other counter left without any, none of whose orders it let go here,
    // keeps what this device last heard.
    const FakeShop &s = shop();
    const ServerCustomers serverCustomers(s);
    QSet<QString> named;
    for (const Json &r : s.orders.list()) named.insert(serverCustomers.phoneOf.value(customerIdOf(r)));
    QSet<QString> listedNow;
    for (const Order &order : AppData::orders().orders()) listedNow.insert(order.id);
    for (const QString &id : std::as_const(before))
        if (!listedNow.contains(id)) named.insert(phoneBefore.value(id));
    // Orders not on the server take the checks up to their number in a pass: past it, this
    // device's deleted elsewhere may stay for the next.
    for (auto it = o.goneHere.begin(); it != o.goneHere.end();)
        it = listedNow.contains(*it) && missing > kGoneChecks ? std::next(it) : o.goneHere.erase(it);
    QSet<QString> stillListed;
    for (const QString &id : std::as_const(o.goneHere)) stillListed.insert(run.model.orders[id].customerPhone);
    if (queued)
        for (auto it = o.moved.begin(); it != o.moved.end();)
            it = queued->contains(*it) || !named.contains(*it) || stillListed.contains(*it) ? std::next(it) : o.moved.erase(it);
    for (const QString &id : std::as_const(o.made)) {
        const Json stored = serverRecord(s.orders, id);
        if (waiting.contains(id)) continue;
        if (stored.is_object()) {
            ShopModel::OrderFacts facts = factsOf(RemoteOrdersService::orderFromBackend(stored));
            facts.customerPhone = ServerCustomers(s).phoneOf.value(customerIdOf(stored));
            o.shown.insert(id, facts);
            o.eitherWay.remove(id);
        } else {
            o.shown.remove(id);
            // Orders not on the server take the checks up to their number in a pass.
            if (missing > kGoneChecks) o.eitherWay.insert(id);
            else o.eitherWay.remove(id);
        }
    }
}

// As a session would be signed in on this device: the owner, a manager or a cashier of
// the shop. As the sign-in does, the switch waits for the drain to stop: an answer on its
// way is stored under the session that sent it.
void ScheduleShop::signInAs(Run &run, const QString &role, const std::function<void()> &beforeSwitch) {
    if (role != QLatin1String("owner") && !staffUsers_.contains(role))
        staffUsers_.insert(role, server.addStaffUser(tenant, run.nextPhone(), QStringLiteral("4321"), role));
    const FakeUser user = role == QLatin1String("owner") ? owner : staffUsers_[role];
    std::function<QCoro::Task<void>()> signIn = [this, user, role, beforeSwitch]() -> QCoro::Task<void> {
        if (beforeSwitch) {
            beforeSwitch();
            auto flushed = AppData::flush();
            co_await flushed;
        }
        auto written = AuthTokenStore().writeTokens(server.tokenFor(tenant, user));
        co_await written;
        if (role == QLatin1String("owner")) {
            staffSession_.reset();
            AppData::setStaffSessionFacts(std::nullopt, std::nullopt);
        } else {
            staffSession_.emplace(QString::fromStdString(user.id.get<std::string>()), user.staffRole);
            AppData::setStaffSessionFacts(staffSession_->first, staffSession_->second);
        }
        auto review = OpLogSync::reviewForSession();
        co_await review;
    };
    runTask(OpLogSync::withPaused(std::move(signIn)), 60s);
    // Signing in goes through the sign-in screen: no sheet or form stays open across it.
    run.sheet.reset();
    run.orderForm.reset();
    run.role = role;
    run.otherSessionSeen = run.otherSessionSeen || role != run.dayRole;
    run.report.steps << QStringLiteral("signed in as the %1").arg(role == QLatin1String("sales") ? QStringLiteral("cashier") : role);
}

// A payment on an order with nothing queued, which the server refuses.
void ScheduleShop::refusedPaymentStep(Run &run, const QStringList &live) {
    std::mt19937_64 &g = run.script;
    QSet<QString> queued;
    for (const OpLogEntry &row : ops()) queued.insert(row.publicId.value_or(QString()));
    QStringList quiet;
    for (const QString &id : live)
        if (!queued.contains(id) && id != run.refusedOrder.value_or(QString()) && id != run.inProgressOrder &&
            id != run.holdOnOrder && id != run.quickOrder)
            quiet << id;
    if (quiet.isEmpty()) return;
    // Of a customer with another order here when there is one: a change of theirs can wait on it.
    QStringList withAnother;
    for (const QString &id : std::as_const(quiet)) {
        const QString &phone = run.model.orders[id].customerPhone;
        if (!phone.isEmpty() && std::any_of(run.created.cbegin(), run.created.cend(), [&](const QString &other) {
                return other != id && !run.model.orders[other].deleted && run.model.orders[other].customerPhone == phone;
            }))
            withAnother << id;
    }
    const QStringList &from = withAnother.isEmpty() ? quiet : withAnother;
    run.discardOrder = from[below(g, int(from.size()))];
    run.discardAmount = between(g, 1, 9);
    run.report.steps << QStringLiteral("payment the server refuses");
    AppData::orders().recordPayment(run.discardOrder, run.discardAmount);
    run.model.orders[run.discardOrder].paid += run.discardAmount;
}

// The refused payment, once it failed, discarded from the problems list: the order and
// its customer take the server's copy back.
bool ScheduleShop::discardStep(Run &run) {
    if (run.discardOrder.isEmpty() || run.discarded || run.discardKey.isEmpty() || run.signedOut) return false;
    const std::optional<OpLogEntry> row = op(run.discardKey);
    if (!row || row->state != QLatin1String("failed")) return false;
    // With nothing else of the customer's queued, another counter takes an order for them
    // first: the figures the discard puts back are the server's, which this device has not
    // read yet. Otherwise the discard takes back its own move, which the check of queued
    // customers sees only in those the other counter never touched.
    const FakeShop &s = shop();
    const ServerCustomers customers(s);
    const QString phone = customers.phoneOf.value(customerIdOf(serverRecord(s.orders, run.discardOrder)));
    const std::optional<QSet<QString>> queuedBefore = phonesOf(run, [&] {
        std::vector<OpLogEntry> others = ops();
        std::erase_if(others, [&](const OpLogEntry &r) { return r.opId == run.discardKey; });
        return others;
    }());
    const bool quietCustomer = !phone.isEmpty() && queuedBefore && !queuedBefore->contains(phone);
    // Every other seed, a change of the customer's waits instead, which keeps the server's
    // figures away: the discard must take back its own move.
    if (quietCustomer && run.seed % 2 == 1 && serverRecord(s.orders, run.discardOrder).is_object() &&
        discardBehindAChange(run, phone))
        return true;
    const auto record = quietCustomer ? customers.byPhone.constFind(phone) : customers.byPhone.cend();
    if (record != customers.byPhone.cend()) {
        const QString key = otherCounterKey(run);
        try {
            otherCounterOrder(run, *record, key, 10 + int(run.seed % 40));
        } catch (...) {
            run.fault(QStringLiteral("the other counter's change failed: ") + errorText(std::current_exception()));
        }
    }
    run.report.steps << QStringLiteral("refused payment discarded");
    runTask(OpLogSync::discardFailed(run.discardKey), 60s);
    run.discarded = true;
    run.model.orders[run.discardOrder].paid -= run.discardAmount;
    flushPastAFailedTrip();
    const std::optional<QSet<QString>> queued = queuedPhones(run);
    const std::optional<Customer> listed = AppData::customers().byPhone(phone);
    if (record == customers.byPhone.cend() || !queued || queued->contains(phone) || !listed) return true;
    const QString serverId = textOf(*record, "id");
    const double owed = s.orders.ledger().owedBy(serverId);
    const qsizetype count = s.orders.ledger().ordersOf(serverId);
    if (!same(listed->outstandingBalance.value_or(0), owed) || listed->totalOrders.value_or(0) != count)
        run.fault(QStringLiteral("customer %1 owes %2 in %3 orders after the discard, %4 in %5 on the server")
                      .arg(phone)
                      .arg(listed->outstandingBalance.value_or(0))
                      .arg(listed->totalOrders.value_or(0))
                      .arg(owed)
                      .arg(count));
    return true;
}

bool ScheduleShop::discardBehindAChange(Run &run, const QString &phone) {
    QString noted;
    for (const QString &id : std::as_const(run.created))
        if (!run.model.orders[id].deleted && run.model.orders[id].customerPhone == phone && freeOfArrangements(run, id) &&
            AppData::orders().contains(id))
            noted = id;
    // A cashier's edit of a customer stays on this device: it is no change that waits.
    if (noted.isEmpty() && run.role == QLatin1String("sales")) return false;
    run.report.steps << QStringLiteral("refused payment discarded as a change of the customer's waits");
    if (!noted.isEmpty()) {
        // First a note's answer while the refusal waits: the server's figures lack its move.
        // Under the day's own session, an edit of the customer is held through a cashier's
        // meanwhile, so that the answer meets it too.
        const bool holdAnEdit = run.role == run.dayRole && run.role != QLatin1String("sales") && run.hiccupOrder.isEmpty();
        if (holdAnEdit)
            signInAs(run, QStringLiteral("sales"), [&run, &phone] {
                if (const std::optional<Customer> c = AppData::customers().byPhone(phone)) saveCustomer(run, *c, QStringLiteral("Held"));
            });
        const std::optional<Customer> ahead = AppData::customers().byPhone(phone);
        editNotes(run, noted);
        flushPastAFailedTrip();
        for (const OpLogEntry &row : ops())
            if (row.publicId == noted) waitGone(row.opId, 30s);
        // The answer brings the server's figures; the refused payment still moves them.
        if (ahead) {
            const ServerCustomers customers(shop());
            const auto onServer = customers.byPhone.constFind(phone);
            if (onServer != customers.byPhone.cend()) {
                const QString serverId = textOf(*onServer, "id");
                const OwedFigures moved = queuedMoves().value(AppData::customers().currentId(ahead->id), OwedFigures{0, 0});
                compareFigures(run, phone, shop().orders.ledger().owedBy(serverId) + moved.owed,
                               int(shop().orders.ledger().ordersOf(serverId) + moved.orders),
                               holdAnEdit ? QStringLiteral("after a note's answer as a refused payment and an edit wait")
                                          : QStringLiteral("after a note's answer as a refused payment waits"));
            }
        }
        if (holdAnEdit) signInAs(run, run.dayRole);
    }
    const double serverDue = RemoteOrdersService::orderFromBackend(serverRecord(shop().orders, run.discardOrder)).balanceDue();
    std::optional<Customer> before, listed, stored;
    double dueHere = 0;
    // Paused, so that the change's answer cannot bring the server's figures before the check.
    std::function<QCoro::Task<void>()> discard = [&]() -> QCoro::Task<void> {
        if (!noted.isEmpty()) {
            editNotes(run, noted);
        } else if (const std::optional<Customer> c = AppData::customers().byPhone(phone)) {
            saveCustomer(run, *c, QStringLiteral("Edit"));
        }
        auto changed = AppData::flush();
        co_await changed;
        before = AppData::customers().byPhone(phone);
        if (const std::optional<Order> here = AppData::orders().byId(run.discardOrder)) dueHere = here->balanceDue();
        auto discarded = OpLogSync::discardFailed(run.discardKey);
        co_await discarded;
        auto flushed = AppData::flush();
        co_await flushed;
        listed = AppData::customers().byPhone(phone);
        auto reading = AppData::db().read(StoredShop::read());
        for (const Customer &c : (co_await reading).customers())
            if (c.phone == phone) stored = c;
    };
    runTask(OpLogSync::withPaused(std::move(discard)), 60s);
    run.discarded = true;
    run.model.orders[run.discardOrder].paid -= run.discardAmount;
    flushPastAFailedTrip();
    // The discard takes its move with it: the list shows what a reload lists, the server's
    // figures as last heard and the moves of the rows left, and the payment's move is gone.
    (void)serverDue;
    (void)dueHere;
    if (before && stored)
        compareFigures(run, phone, stored->outstandingBalance.value_or(0), int(stored->totalOrders.value_or(0)),
                       QStringLiteral("after the discard behind their change"), listed, stored);
    for (const OpLogEntry &row : ops())
        if (row.opId == run.discardKey) run.fault(QStringLiteral("the discarded payment is still queued"));
    return true;
}

// What the customer owes and their count, in the list and as stored (read now unless
// given), against what they should be.
void ScheduleShop::compareFigures(Run &run, const QString &phone, double owed, int count, const QString &when,
                                  std::optional<Customer> listed, std::optional<Customer> stored) {
    if (!listed) listed = AppData::customers().byPhone(phone);
    if (!stored)
        for (const Customer &c : storedCustomers())
            if (c.phone == phone) stored = c;
    if (!listed || !stored) return run.fault(QStringLiteral("customer %1 is missing %2").arg(phone, when));
    for (const auto &[where, c] : {std::pair{QStringLiteral("in the list"), *listed}, std::pair{QStringLiteral("stored"), *stored}})
        if (!same(c.outstandingBalance.value_or(0), owed) || c.totalOrders.value_or(0) != count)
            run.fault(QStringLiteral("customer %1 owes %2 in %3 orders %4 %5, %6 in %7 expected")
                          .arg(phone, money(c.outstandingBalance.value_or(0)))
                          .arg(c.totalOrders.value_or(0))
                          .arg(where, when, money(owed))
                          .arg(count));
}

std::optional<QSet<QString>> ScheduleShop::queuedPhones(Run &run) { return phonesOf(run, ops()); }

std::optional<QSet<QString>> ScheduleShop::phonesOf(Run &run, const std::vector<OpLogEntry> &rows) {
    QSet<QString> phones;
    for (const OpLogEntry &row : rows) {
        const QString id = row.publicId.value_or(QString());
        if (row.domain == QLatin1String("customers")) {
            const std::optional<Customer> c = AppData::customers().byId(AppData::customers().currentId(id));
            if (!c) return std::nullopt;
            phones.insert(c->phone);
        } else if (row.domain == QLatin1String("orders")) {
            if (run.model.orders.contains(id)) {
                phones.insert(run.model.orders[id].customerPhone);
            } else if (const std::optional<Order> listed = AppData::orders().byId(id)) {
                phones.insert(listed->customer->phone);
            } else {
                return std::nullopt;
            }
        }
    }
    return phones;
}

// Whatever is queued or moved elsewhere, the list and the table agree on what each customer
// owes and their count: each move lands on both, and so does every figure taken from the
// server. An answer stored as the table was read may still have its write on the way: a
// customer whose two copies differ must see them agree once the writes queued have landed.
void ScheduleShop::checkListAndTable(Run &run, const QHash<QString, Customer> &stored) {
    const auto parted = [](const QHash<QString, Customer> &rows) {
        QList<std::pair<Customer, Customer>> out;
        for (const Customer &listed : AppData::customers().customers()) {
            const auto row = listed.id.isEmpty() ? rows.cend() : rows.constFind(listed.id);
            if (row != rows.cend() && (!same(listed.outstandingBalance.value_or(0), row->outstandingBalance.value_or(0)) ||
                                       listed.totalOrders.value_or(0) != row->totalOrders.value_or(0)))
                out.append({listed, *row});
        }
        return out;
    };
    QList<std::pair<Customer, Customer>> apart = parted(stored);
    if (apart.isEmpty()) return;
    waitUntil([&] {
        flushPastAFailedTrip();
        apart = parted(storedCustomers());
        return apart.isEmpty();
    }, 10s);
    for (const auto &[listed, row] : std::as_const(apart))
        run.fault(QStringLiteral("customer %1 owes %2 in %3 orders in the list, %4 in %5 stored")
                      .arg(listed.phone, money(listed.outstandingBalance.value_or(0)))
                      .arg(listed.totalOrders.value_or(0))
                      .arg(money(row.outstandingBalance.value_or(0)))
                      .arg(row.totalOrders.value_or(0)));
}

// After every step, for every customer with nothing queued whose figures the other counter
// did not move since a refresh: what they owe as the list shows it, as stored, as the
// server sums it, and as their orders here add up, all one figure; their count likewise;
// and their orders here are the server's. Those with something queued, below.
void ScheduleShop::checkFigures(Run &run) {
    flushPastAFailedTrip();
    const std::optional<QSet<QString>> queued = queuedPhones(run);
    if (!queued) return;
    const QHash<QString, Customer> stored = storedCustomers();
    // No row was queued or answered while the figures were read.
    const std::optional<QSet<QString>> after = queuedPhones(run);
    if (!after || *after != *queued) return;
    checkListAndTable(run, stored);
    const FakeShop &s = shop();
    const ServerCustomers serverCustomers(s);
    QHash<QString, QStringList> serverOrders;
    for (const Json &record : s.orders.list())
        serverOrders[serverCustomers.phoneOf.value(customerIdOf(record))] << textOf(record, "id");
    QHash<QString, QList<const Order *>> localOrders;
    const QList<Order> &listedOrders = AppData::orders().orders();
    for (const Order &order : listedOrders)
        if (!(order.customer->id.isEmpty() && order.customer->isGuest())) localOrders[order.customer->phone] << &order;
    for (auto it = run.model.customers.cbegin(); it != run.model.customers.cend(); ++it) {
        const QString &phone = it.key();
        if (queued->contains(phone)) {
            checkQueuedFigures(run, phone, localOrders.value(phone), stored);
            continue;
        }
        if (run.other.moved.contains(phone)) continue;
        if (orphanStillHere(run, phone)) continue;
        const auto onServer = serverCustomers.byPhone.constFind(phone);
        if (onServer == serverCustomers.byPhone.cend()) continue;
        const QString serverId = textOf(*onServer, "id");
        const std::optional<Customer> listed = AppData::customers().byPhone(phone);
        if (!listed) continue;
        // An order of theirs let go, their read failed: the next refresh reads them again.
        if (AppData::customers().staleFigures().contains(listed->id)) continue;
        ++run.figuresChecked;
        const double owed = s.orders.ledger().owedBy(serverId);
        const qsizetype count = s.orders.ledger().ordersOf(serverId);
        double summed = 0;
        QStringList here;
        for (const Order *order : localOrders.value(phone)) {
            summed += order->balanceDue();
            here << order->id;
        }
        const Customer row = stored.value(listed->id);
        const QString who = QStringLiteral("customer %1 (nothing queued)").arg(phone);
        if (!same(listed->outstandingBalance.value_or(0), owed) || !same(row.outstandingBalance.value_or(0), owed) ||
            !same(summed, owed))
            run.fault(QStringLiteral("%1 owes %2 in the list, %3 stored, %4 summed from their orders here, %5 on the server")
                          .arg(who, money(listed->outstandingBalance.value_or(0)), money(row.outstandingBalance.value_or(0)),
                               money(summed), money(owed)));
        if (listed->totalOrders.value_or(0) != count || row.totalOrders.value_or(0) != count || here.size() != count)
            run.fault(QStringLiteral("%1 has %2 orders in the list, %3 stored, %4 listed here, %5 on the server")
                          .arg(who)
                          .arg(listed->totalOrders.value_or(0))
                          .arg(row.totalOrders.value_or(0))
                          .arg(here.size())
                          .arg(count));
        const QStringList there = serverOrders.value(phone);
        if (QSet<QString>(here.cbegin(), here.cend()) != QSet<QString>(there.cbegin(), there.cend()))
            run.fault(QStringLiteral("%1 has orders %2 here, %3 on the server").arg(who, here.join(QLatin1Char(' ')), there.join(QLatin1Char(' '))));
    }
}

// A customer with something queued, whom only this device ever took orders for: what
// they owe and their count, in the list and as stored, are what their orders here add up
// to. Each change made here moves them at once, and no answer to an earlier change may
// take them back while a later one waits.
void ScheduleShop::checkQueuedFigures(Run &run, const QString &phone, const QList<const Order *> &orders,
                                      const QHash<QString, Customer> &stored) {
    if (run.other.touched.contains(phone) || orphanStillHere(run, phone)) return;
    const std::optional<Customer> listed = AppData::customers().byPhone(phone);
    if (!listed) return;
    double summed = 0;
    for (const Order *order : orders) summed += order->balanceDue();
    // Found by phone: a re-keying on its way may name the row otherwise for a moment.
    QList<Customer> rows;
    for (const Customer &c : stored)
        if (c.phone == phone) rows << c;
    if (rows.size() != 1) return;
    const Customer &row = rows.front();
    const QString who = QStringLiteral("customer %1 (changes queued)").arg(phone);
    if (!same(listed->outstandingBalance.value_or(0), summed) || !same(row.outstandingBalance.value_or(0), summed))
        run.fault(QStringLiteral("%1 owes %2 in the list, %3 stored, %4 summed from their orders here")
                      .arg(who, money(listed->outstandingBalance.value_or(0)), money(row.outstandingBalance.value_or(0)),
                           money(summed)));
    if (listed->totalOrders.value_or(0) != orders.size() || row.totalOrders.value_or(0) != orders.size())
        run.fault(QStringLiteral("%1 has %2 orders in the list, %3 stored, %4 listed here")
                      .arg(who)
                      .arg(listed->totalOrders.value_or(0))
                      .arg(row.totalOrders.value_or(0))
                      .arg(orders.size()));
}

// A change queued here that the server refused for want of rights: a session signed in
// meanwhile sent what it may not.
void ScheduleShop::checkRefusals(Run &run) {
    auto read = [](DbConnection &c) {
        QStringList out;
        c.query(QStringLiteral("SELECT op_id, domain, IFNULL(public_id, ''), IFNULL(last_error, '') FROM test_op_failures"), {},
                [&](PreparedStatement &row) {
                    const auto textAt = [&row](int column) { return std::get<QString>(row.value(column)); };
                    out << textAt(0) << textAt(1) << textAt(2) << textAt(3);
                });
        return out;
    };
    const QStringList failures = runTask(AppData::db().read(read), 60s);
    for (qsizetype i = 0; i + 3 < failures.size(); i += 4) {
        const QString &key = failures[i];
        if (expectedFailure(run, key)) continue;
        run.fault(QStringLiteral("a queued %1 change of %2 was refused: %3").arg(failures[i + 1], failures[i + 2], failures[i + 3]));
    }
}

} // namespace corvela::test

