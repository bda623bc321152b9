#include "schedule_run.h"

#include "core/db/state_keys.h"
#include "core/db/worker_delay.h"
#include "core/errors.h"
#include "core/formatters/formatters.h"
#include "core/sync/sync_quit.h"
#include "desktop/data/desktop_refresh.h"
#include "features/auth/data/auth_repository.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/customers/data/customer_edits.h"
#include "features/orders/data/new_order_save.h"
#include "features/settings/data/appearance_repository.h"
#include "features/settings/data/drift_shop_profile_repository.h"
#include "features/staff/data/attendance_settings_repository.h"
#include "features/staff/data/drift_staff_repository.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <array>

namespace corvela::test {

using namespace schedule;

namespace {

using namespace std::chrono_literals;

const QString kPassword = QStringLiteral("pass-1234");
constexpr int kSteps = 36;

// The event loop runs meanwhile: drains, answers and the worker's results go on.
void idle(std::chrono::milliseconds wait) {
    QEventLoop loop;
    QTimer::singleShot(wait, &loop, &QEventLoop::quit);
    loop.exec();
}

qint64 steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void onWorker(const QString &sql) {
    runTask(AppData::db().read([sql](DbConnection &c) { c.execScript(sql); }));
}

// The order a request writes, or empty.
QString orderOf(const RecordedRequest &r) {
    const QString orders = QStringLiteral("/api/v1/shop/orders");
    if (!r.path.startsWith(orders)) return {};
    QString id = r.path.mid(orders.size() + 1).section(QLatin1Char('/'), 0, 0);
    if (id == QLatin1String("mobile")) id = r.path.section(QLatin1Char('/'), 6, 6);
    if (!id.isEmpty()) return id;
    const Json body = r.json();
    return body.is_object() ? QString::fromStdString(body.value("id", std::string())) : QString();
}

// What the user does, kept in the model as they do it.
Customer newCustomer(ScheduleShop::Run &run) {
    Customer c;
    c.id = runTask(AppData::customers().newCustomerId(), 60s);
    c.phone = run.nextPhone();
    c.name = QStringLiteral("Customer ") + c.phone.right(3);
    run.model.customers.insert(c.phone, {c.name, std::nullopt});
    return c;
}

Customer newCustomerInOrder(ScheduleShop::Run &run) {
    const Customer c = newCustomer(run);
    run.metInOrders << c.phone;
    return c;
}

QString takeOrder(ScheduleShop::Run &run, const Customer &customer, const QString &id = generateOrderId(),
                  std::mt19937_64 *draws = nullptr) {
    std::mt19937_64 &g = draws ? *draws : run.script;
    Order o;
    o.id = id;
    o.customer = customer;
    o.date = QStringLiteral("Mar 2025, 14:05pm");
    o.status = OrderStatus::Pending;
    o.progress = 5;
    const int items = 1 + below(g, 3);
    for (int i = 0; i < items; ++i) {
        OrderItem item;
        item.name = QStringLiteral("Shirt %1").arg(i);
        item.price = between(g, 5, 30);
        o.amount += item.price;
        o.items << item;
    }
    AppData::recordNewOrder(o);
    ShopModel::OrderFacts facts;
    facts.customerPhone = customer.phone;
    facts.amount = o.amount;
    facts.items = items;
    run.model.orders.insert(o.id, facts);
    run.created << o.id;
    return o.id;
}

// A new-order form opened with `customer`, saved now.
void saveFormOrder(ScheduleShop::Run &run, const Customer &customer) {
    std::mt19937_64 &g = run.script;
    Order o;
    o.id = generateOrderId();
    o.customer = customer;
    o.date = QStringLiteral("Mar 2025, 15:10pm");
    o.progress = 5;
    OrderItem item;
    item.name = QStringLiteral("Duvet");
    item.price = between(g, 20, 60);
    o.amount = item.price;
    o.items << item;
    const double paidNow = chance(g, 0.5) ? between(g, 1, 10) : 0;
    runTask(saveNewOrder(o, paidNow), 60s);
    ShopModel::OrderFacts facts;
    facts.customerPhone = o.customer->phone;
    facts.amount = o.amount;
    facts.paid = paidNow;
    facts.items = 1;
    run.model.orders.insert(o.id, facts);
    run.created << o.id;
}

void moveOrder(ScheduleShop::Run &run, const QString &id) {
    std::optional<Order> current = AppData::orders().byId(id);
    if (!current) return run.fault(QStringLiteral("order %1 is missing from the list").arg(id));
    if (current->status == OrderStatus::Delivered) return;
    advanceOrderStatus(*current);
    AppData::orders().update(*current);
    run.model.orders[id].status = current->status;
}

void pay(ScheduleShop::Run &run, const QString &id, double amount) {
    AppData::orders().recordPayment(id, amount);
    run.model.orders[id].paid += amount;
}


// An order write the server may take and then refuse as still in progress: one of a
// known customer's orders, which no other arrangement of the day has in hand.
bool inProgressCandidate(const ScheduleShop::Run &run, const QString &order) {
    if (order.isEmpty() || !run.model.orders.contains(order)) return false;
    const QString &phone = run.model.orders[order].customerPhone;
    // The orphan step's second order must go: its answer is what that step is about.
    if (phone.isEmpty() || phone == run.orphanPhone) return false;
    return freeOfArrangements(run, order);
}

} // namespace

void schedule::editNotes(ScheduleShop::Run &run, const QString &id) {
    std::optional<Order> current = AppData::orders().byId(id);
    if (!current) return run.fault(QStringLiteral("order %1 is missing from the list").arg(id));
    current->notes = QStringLiteral("Note %1").arg(++run.counter);
    AppData::orders().update(*current);
    run.model.orders[id].notes = current->notes;
}

void schedule::saveCustomer(ScheduleShop::Run &run, Customer c, const QString &how) {
    c.address = QStringLiteral("%1 street %2").arg(how).arg(++run.counter);
    c.name = QStringLiteral("Customer %1 %2%3").arg(c.phone.right(3), how.left(1).toLower()).arg(run.counter);
    AppData::customers().update(onCustomerAsListedNow(c, EditedFields::contact));
    run.model.customers[c.phone] = {c.name, c.address};
}

void schedule::waitGone(const QString &opId, std::chrono::milliseconds most) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < most.count() && runTask(AppData::db().opById(opId))) idle(2ms);
}

bool schedule::freeOfArrangements(const ScheduleShop::Run &run, const QString &order) {
    const QString inHand[]{run.hiccupOrder, run.refusedOrder.value_or(QString()), run.discardOrder, run.inProgressOrder,
                           run.holdOnOrder, run.quickOrder,                       run.lostNoteOrder, run.orphanOrder};
    return std::find(std::begin(inHand), std::end(inHand), order) == std::end(inHand);
}

QString SeedReport::text() const {
    QString out = faults.join(QLatin1Char('\n'));
    if (!steps.isEmpty()) out += QStringLiteral("\nsteps: ") + steps.join(QStringLiteral(", "));
    return out;
}

void ScheduleShop::TearDown() {
    DriftCustomersRepository::setIdSourceForTesting(nullptr);
    setWorkerJobDelayForTesting(nullptr);
    server.setSchedule(nullptr);
    DesktopRefresh::instance().resetForTesting();
    SyncTest::TearDown();
}

// Every operation the device queued, and every attempt count it stored, kept beside the
// log by triggers: the log itself forgets a row once it is done. The removal of an order's
// rows queued after it was listed in test_trip_fails fails, as a full disk would fail it,
// and so does that of the profile's rows queued since.
void ScheduleShop::installRecorders() {
    onWorker(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS test_op_seen (op_id TEXT PRIMARY KEY, domain TEXT, public_id TEXT, verb TEXT,"
        " phone TEXT);"
        "CREATE TABLE IF NOT EXISTS test_op_attempts (op_id TEXT, attempts INTEGER);"
        "CREATE TABLE IF NOT EXISTS test_trip_fails (public_id TEXT PRIMARY KEY, after_sequence INTEGER);"
        "CREATE TABLE IF NOT EXISTS test_op_failures (op_id TEXT, domain TEXT, public_id TEXT, last_error TEXT);"
        "CREATE TRIGGER IF NOT EXISTS test_op_failed AFTER UPDATE OF state ON op_log WHEN NEW.state = 'failed'"
        " AND OLD.state IS NOT 'failed' BEGIN"
        " INSERT INTO test_op_failures VALUES (NEW.op_id, NEW.domain, NEW.public_id, NEW.last_error); END;"
        "CREATE TRIGGER IF NOT EXISTS test_op_seen_insert AFTER INSERT ON op_log BEGIN"
        " INSERT OR IGNORE INTO test_op_seen VALUES (NEW.op_id, NEW.domain, NEW.public_id, NEW.verb,"
        " CASE WHEN json_valid(NEW.payload_json) THEN json_extract(NEW.payload_json, '$.phone') END); END;"
        "CREATE TRIGGER IF NOT EXISTS test_op_attempts_update AFTER UPDATE OF attempts ON op_log BEGIN"
        " INSERT INTO test_op_attempts VALUES (NEW.op_id, NEW.attempts); END;"
        "CREATE TRIGGER IF NOT EXISTS test_trip_fail BEFORE DELETE ON op_log"
        " WHEN EXISTS (SELECT 1 FROM test_trip_fails f WHERE (f.public_id = OLD.public_id OR OLD.domain = 'shop')"
        " AND OLD.sequence > f.after_sequence) BEGIN"
        " SELECT RAISE(ABORT, 'disk I/O error'); END;"));
}

void ScheduleShop::startDevice() { OpLogSync::start(); }

// As the application quits: the request out is cut off (one without a key after its
// grace), and the drain ends with it.
void ScheduleShop::quitDevice() {
    OpLogSync::stop();
    cancelSyncRequests();
    std::function<QCoro::Task<void>()> close = [] { return AppData::shutdown(); };
    runTask(OpLogSync::withPaused(std::move(close)), 60s);
}

// As a new process (`newRun`), or the data alone started again within the program: the
// engine starts afresh on the database left behind.
void ScheduleShop::restartDevice(bool newRun) {
    OpLogSync::resetForTesting();
    OpLogSync::setClientFactory([this] { return client(); });
    OpLogSync::setTimings(timings_);
    AppData::restartForTesting();
    // A start of the program: what a former run left to prune is pruned again.
    if (newRun) AppData::startNewRunForTesting();
    runTask(AppData::init(), 60s);
    if (staffSession_) AppData::setStaffSessionFacts(staffSession_->first, staffSession_->second);
    startDevice();
}

// Attempts counted for requests the quit cut off before the server heard of them.
void ScheduleShop::noteCutAttempts(Run &run) {
    QHash<QString, int> sent;
    for (const RecordedRequest &r : server.requests())
        if (!r.idempotencyKey.isEmpty()) ++sent[r.idempotencyKey];
    for (const OpLogEntry &row : ops())
        if (row.attempts > sent.value(row.opId) + run.cutAttempts.value(row.opId))
            run.cutAttempts[row.opId] = row.attempts - sent.value(row.opId);
}

SeedReport ScheduleShop::runSeed(quint64 seed) {
    closeClient();
    staffSession_.reset();
    staffUsers_.clear();
    openClient();
    DesktopRefresh::instance().resetForTesting();
    DesktopRefresh::instance().setClientFactory([this] { return client(); });
    Run run;
    run.seed = seed;
    run.script.seed(seed);
    // A shop of its own, with an owner whose phone no earlier seed used.
    run.ownerPhone = QStringLiteral("05%1").arg(seed % 100000000, 8, 10, QLatin1Char('0'));
    tenant = server.addShop(run.ownerPhone, kPassword);
    owner = server.shop(tenant)->users.first();
    runTask(AuthTokenStore().writeTokens(server.tokenFor(tenant, owner)));
    AppData::setCacheOwner(tenant);
    runTask(AppData::db().setStateValue(state_keys::kShopCacheOwner, tenant));
    installRecorders();
    server.clearRequests();
    server.clearAppliedKeys();
    // An answer the server drops ends at this time-out, well above its longest delay.
    receiveTimeout = 900ms;
    timings_ = {5ms, 40ms, 400ms};
    OpLogSync::setTimings(timings_);

    run.signOutAt = between(run.script, 4, kSteps - 8);
    run.signInAt = run.signOutAt + between(run.script, 1, 3);
    run.restartAt = between(run.script, 4, kSteps - 4);
    run.secondRestartAt = between(run.script, 4, kSteps - 1);
    run.hiccupAt = between(run.script, 3, kSteps - 8);
    if (chance(run.script, 0.5)) run.refusedOrder = QString(); // the first order updated is refused
    if (chance(run.script, 0.6)) run.profileHiccupAt = between(run.script, 2, kSteps - 2);
    run.model.staffDay = chance(run.script, 0.4);
    if (run.model.staffDay) {
        // A manager signed in on a database of their own, who does not sign out.
        const FakeUser manager =
            server.addStaffUser(tenant, run.nextPhone(), QStringLiteral("4321"), QStringLiteral("manager"));
        runTask(AuthTokenStore().writeTokens(server.tokenFor(tenant, manager)));
        staffSession_.emplace(QString::fromStdString(manager.id.get<std::string>()), manager.staffRole);
        AppData::setStaffSessionFacts(staffSession_->first, staffSession_->second);
        run.signOutAt = run.signInAt = -1;
        staffUsers_.insert(QStringLiteral("manager"), manager);
        run.role = run.dayRole = QStringLiteral("manager");
    }
    // Drawn apart, so that the day's script stays as it was: another session signed in
    // for a few steps with edits queued, and a payment refused and discarded.
    std::mt19937_64 sessionDraws(seed * 67 + 17);
    if (chance(sessionDraws, 0.7)) {
        run.sessionAt = between(sessionDraws, 2, kSteps - 6);
        if (run.sessionAt >= run.signOutAt && run.sessionAt <= run.signInAt + 1) run.sessionAt = run.signInAt + 2;
        run.sessionBackAt = run.sessionAt + between(sessionDraws, 1, 4);
        // The day's own sign-out and sign-in are the owner's: no other session spans them.
        if (run.sessionBackAt >= run.signOutAt && run.sessionAt <= run.signInAt + 1) {
            const int shift = run.signInAt + 2 - run.sessionAt;
            run.sessionAt += shift;
            run.sessionBackAt += shift;
        }
        run.sessionRole = run.model.staffDay || chance(sessionDraws, 0.5) ? QStringLiteral("sales") : QStringLiteral("manager");
    }
    if (chance(sessionDraws, 0.6)) run.discardAt = between(sessionDraws, 3, kSteps - 4);
    startOtherCounter(run);

    // Each side's holdups come from a stream of its own, drawn as the work comes.
    auto workerDraws = std::make_shared<std::mt19937_64>(seed * 7919 + 1);
    setWorkerJobDelayForTesting([workerDraws, heldUntil = run.workerHeldUntil] {
        const qint64 left = heldUntil->load() - steadyMs();
        if (left > 0) return std::chrono::microseconds(left * 1000);
        std::mt19937_64 &g = *workerDraws;
        const double roll = std::uniform_real_distribution<double>(0, 1)(g);
        if (roll < 0.7) return std::chrono::microseconds(0);
        if (roll < 0.85) return std::chrono::microseconds(between(g, 100, 4000));
        if (roll < 0.97) return std::chrono::microseconds(between(g, 5000, 40000));
        return std::chrono::microseconds(between(g, 80000, 250000));
    });
    run.drawnIds->draws.seed(seed * 61 + 11);
    run.behindFailure.seed(seed * 73 + 29);
    DriftCustomersRepository::setIdSourceForTesting([drawn = run.drawnIds] {
        std::lock_guard<std::mutex> guard(drawn->lock);
        if (!drawn->ids.isEmpty() && chance(drawn->draws, 0.3))
            return drawn->ids[below(drawn->draws, int(drawn->ids.size()))];
        drawn->ids << newEntityId(QStringLiteral("CUS"));
        return drawn->ids.last();
    });
    auto serverDraws = std::make_shared<std::mt19937_64>(seed * 104729 + 2);
    // Drawn apart, so that the other fates stay as they were.
    auto busyReads = std::make_shared<std::mt19937_64>(seed * 7919 + 11);
    server.setSchedule([this, serverDraws, busyReads, &run](const RecordedRequest &request) {
        std::mt19937_64 &g = *serverDraws;
        FakeShopServer::Fate fate;
        // The other counter's requests come and go as they would from another device.
        if (request.idempotencyKey.startsWith(kOtherCounterKeys)) return fate;
        if (run.revertProfile && request.method == QLatin1String("PUT") && request.path == QLatin1String("/api/v1/shop")) {
            // Applied as soon as this returns, unless refused below; a PUT without a key
            // always has its answer.
            run.revertProfile = false;
            QTimer::singleShot(0, &server, [this, &run] { otherDeviceRevertsProfile(run); });
        }
        const double roll = std::uniform_real_distribution<double>(0, 1)(g);
        if (roll < 0.5) fate.delay = 0ms;
        else if (roll < 0.9) fate.delay = std::chrono::milliseconds(between(g, 1, 20));
        else if (roll < 0.99) fate.delay = std::chrono::milliseconds(between(g, 20, 80));
        else fate.delay = std::chrono::milliseconds(between(g, 150, 250));
        // A read of one customer (after a delete's answer, for an order let go) meets a busy
        // server now and then: the device reads them again later.
        if (request.method == QLatin1String("GET") && request.path.startsWith(QLatin1String("/api/v1/shop/customers/")) &&
            chance(*busyReads, 0.25)) {
            fate.refuse = 503;
            fate.refusalBody["message"] = "Try again shortly";
            return fate;
        }
        const bool write = request.method != QLatin1String("GET") && !request.idempotencyKey.isEmpty();
        const QString order = write ? orderOf(request) : QString();
        // As a server that keeps its answer under the key: the refused request, sent again
        // after a quit cut its answer off, is refused again.
        const auto refusedOnPurpose = [&fate] {
            fate.refuse = 422;
            fate.refusalBody["message"] = "Refused on purpose";
            return fate;
        };
        if (!run.refusedKey.isEmpty() && request.idempotencyKey == run.refusedKey) return refusedOnPurpose();
        if (write && !run.lostNoteOrder.isEmpty() && request.method == QLatin1String("PUT") && order == run.lostNoteOrder) {
            // Its first attempt is applied and never answered; the next gets that answer.
            fate.dropAfterApplying = run.lostNoteKey.isEmpty();
            if (run.lostNoteKey.isEmpty()) run.lostNoteKey = request.idempotencyKey;
            if (request.idempotencyKey == run.lostNoteKey) return fate;
        }
        if (write && !run.orphanOrder.isEmpty() && request.method == QLatin1String("POST") && order == run.orphanOrder) {
            if (run.orphanKey.isEmpty()) run.orphanKey = request.idempotencyKey;
            if (request.idempotencyKey == run.orphanKey) return refusedOnPurpose();
        }
        if (write && !run.discardOrder.isEmpty() && request.method == QLatin1String("POST") &&
            request.path == QStringLiteral("/api/v1/shop/orders/%1/payments").arg(run.discardOrder)) {
            if (run.discardKey.isEmpty()) run.discardKey = request.idempotencyKey;
            if (request.idempotencyKey == run.discardKey) return refusedOnPurpose();
        }
        if (!order.isEmpty() && order == run.holdOnOrder) {
            run.holdOnOrder.clear();
            run.heldKey = request.idempotencyKey;
            run.workerHeldUntil->store(steadyMs() + std::exchange(run.holdFor, 0));
            fate.delay = std::chrono::milliseconds(between(g, 0, 2));
            return fate;
        }
        if (!order.isEmpty() && order == run.quickOrder) {
            if (run.quickKey.isEmpty()) run.quickKey = request.idempotencyKey;
            fate.delay = run.quickKey == request.idempotencyKey ? std::chrono::milliseconds(between(g, 0, 2))
                                                                : std::chrono::milliseconds(between(g, 60, 100));
            return fate;
        }
        const QString updatePath = QStringLiteral("/api/v1/shop/orders/mobile/");
        if (write && run.refusedOrder && run.refusedKey.isEmpty() && request.method == QLatin1String("PUT") &&
            request.path.startsWith(updatePath) && request.path.mid(updatePath.size()) != run.hiccupOrder &&
            (run.refusedOrder->isEmpty() || request.path.mid(updatePath.size()) == *run.refusedOrder)) {
            run.refusedOrder = request.path.mid(updatePath.size());
            run.refusedKey = request.idempotencyKey;
            run.refusedAt = server.requests().size() - 1;
            return refusedOnPurpose();
        }
        if (run.slowProfileAnswers && request.method == QLatin1String("PUT") && request.path == QLatin1String("/api/v1/shop")) {
            if (run.refuseProfile) {
                // Busy for a moment: nothing applied, and the answer says so well within
                // the grace a quit gives it.
                ++run.profileRefusals;
                fate.refuse = 503;
                fate.refusalBody["message"] = "Try again shortly";
                fate.delay = std::chrono::milliseconds(between(g, 0, 60));
            } else {
                fate.delay = std::chrono::milliseconds(between(g, 20, 400));
            }
            return fate;
        }
        if (!run.inProgressKey.isEmpty() && request.idempotencyKey == run.inProgressKey && !run.inProgressRetried) {
            fate.refuse = 409;
            fate.refusalBody["message"] = "A request with this key is still being processed.";
            return fate;
        }
        if (run.inProgressWanted && run.inProgressKey.isEmpty() && request.method != QLatin1String("DELETE") &&
            inProgressCandidate(run, order)) {
            run.inProgressKey = request.idempotencyKey;
            run.inProgressOrder = order;
            fate.dropAfterApplying = true;
            return fate;
        }
        fate.dropAfterApplying = write && chance(g, 0.05);
        return fate;
    });
    startDevice();
    // Drawn apart, so that the day's script stays as it was.
    std::mt19937_64 quitDraws(seed * 31 + 3);
    std::mt19937_64 hiccupQuitDraw(seed * 43 + 5);
    run.quitAfterHiccup = chance(hiccupQuitDraw, 0.5);
    std::mt19937_64 inProgressDraw(seed * 59 + 7);
    run.inProgressWanted = chance(inProgressDraw, 0.6);
    std::mt19937_64 orphanDraws(seed * 71 + 19);
    if (run.model.staffDay && chance(orphanDraws, 0.6)) run.orphanAt = between(orphanDraws, 2, kSteps - 4);
    std::mt19937_64 orphanSecondDraw(seed * 89 + 29);
    run.orphanSecond = chance(orphanSecondDraw, 0.5);
    std::mt19937_64 heldEditDraws(seed * 97 + 31);
    if (chance(heldEditDraws, 0.5)) run.heldEditAt = between(heldEditDraws, 3, kSteps - 3);
    std::mt19937_64 answerMoveDraws(seed * 103 + 41);
    if (chance(answerMoveDraws, 0.5)) run.answerMoveAt = between(answerMoveDraws, 3, kSteps - 2);

    try {
        AttendanceSettings settings;
        settings.shiftStart = QStringLiteral("00:00");
        settings.shiftEnd = QStringLiteral("23:59");
        run.settings = settings;
        if (!run.model.staffDay) runTask(AppData::attendanceSettings().save(settings));
        for (int i = 0; i < kSteps; ++i) {
            if (i == run.signOutAt) {
                run.report.steps << QStringLiteral("sign out");
                runTask(AuthRepository(client(), AuthTokenStore()).logout(), 60s);
                run.signedOut = true;
            }
            if (i == run.signInAt) {
                run.report.steps << QStringLiteral("sign in");
                const LoginResult result = runTask(AuthRepository(client(), AuthTokenStore()).login(run.ownerPhone, kPassword), 60s);
                if (result.message || result.offline) run.fault(QStringLiteral("sign-in refused: ") + result.message.value_or(QString("offline")));
                run.signedOut = false;
            }
            if (i == run.sessionAt) {
                // The owner's edit of the whole shop may still be queued as another signs in.
                if (ownerSignedIn(run) && chance(quitDraws, 0.5)) screenStep(run, 79 + below(quitDraws, 9));
                signInAs(run, run.sessionRole);
            }
            if (i == run.sessionBackAt) signInAs(run, run.dayRole);
            if (run.quitAfterHiccup && run.hiccupStarted >= 0 && i == run.hiccupStarted + 1) {
                waitUntil([&] { return shopPuts() > run.hiccupPuts; }, 3s);
                idle(std::chrono::milliseconds(between(hiccupQuitDraw, 100, 400)));
                quitAndRestart(run, quitDraws, true);
            }
            if (i == run.restartAt || i == run.secondRestartAt) quitAndRestart(run, quitDraws);
            // The failure lasts until the note's row went again after a failed trip, at
            // the latest until the day ends.
            if (!run.hiccupOrder.isEmpty() && requestsWithKey(run.hiccupKey) >= 2) failTrips(run, QString());
            run.stepIndex = i;
            // Not while the disk fails: the refused order would wait behind the note's trips.
            if (i == run.orphanAt && !run.hiccupOrder.isEmpty()) ++run.orphanAt;
            else if (i == run.orphanAt) orphanStep(run, orphanDraws);
            if (i == run.heldEditAt && !heldEditStep(run, heldEditDraws)) ++run.heldEditAt;
            if (i == run.answerMoveAt && !paymentAsAnswerComesStep(run, answerMoveDraws)) ++run.answerMoveAt;
            step(run);
            // What the user just saved shows at once, and is in the database once the
            // writes queued before the look are stored; the drain goes on meanwhile.
            checkLists(run);
            const int pause = chance(run.script, 0.1) ? between(run.script, 30, 90) : between(run.script, 0, 20);
            idle(std::chrono::milliseconds(pause));
            checkDatabase(run);
            checkFigures(run);
            checkRefusals(run);
            // Between this device's steps the other counter works, and this device
            // sometimes refreshes.
            otherCounterStep(run);
            if (chance(run.other.draws, 0.3)) refreshStep(run);
            checkFigures(run);
        }
        run.stepIndex = 1000;
        if (!run.hiccupOrder.isEmpty()) {
            waitUntil([&] { return requestsWithKey(run.hiccupKey) >= 2; }, 60s);
            failTrips(run, QString());
        }
        settle(run);
        check(run);
    } catch (...) {
        run.fault(QStringLiteral("the day stopped: ") + errorText(std::current_exception()));
    }
    setWorkerJobDelayForTesting(nullptr);
    server.setSchedule(nullptr);
    DriftCustomersRepository::setIdSourceForTesting(nullptr);
    return run.report;
}

// The profile saved, until the server has its request.
void ScheduleShop::profileOut(Run &run) {
    const int sent = shopPuts();
    screenStep(run, 79);
    waitUntil([&] { return shopPuts() > sent; }, 3s);
}

void ScheduleShop::quitAndRestart(Run &run, std::mt19937_64 &draws, bool healing) {
    // A failing disk that heals as the application quits: no drain comes in between, so
    // the quit itself must take out the rows answered meanwhile.
    if (healing) OpLogSync::stop();
    if (!run.hiccupOrder.isEmpty()) failTrips(run, QString());
    // Mostly the program itself quits and starts, its screens with it; otherwise the data
    // alone starts again, and a sheet or a form stays open across it.
    const bool newRun = chance(draws, 0.6);
    if (newRun) {
        run.sheet.reset();
        run.orderForm.reset();
    }
    // A sheet or a form opened on a customer whom the server then re-keys, saved after
    // the start.
    std::optional<int> saveAfter;
    // A cashier has no customer sheet.
    const bool sheetAllowed = run.sheet || run.role != QLatin1String("sales");
    if (!newRun && !healing && !run.signedOut && (!run.sheet || !run.orderForm) && sheetAllowed && chance(draws, 0.5)) {
        const Customer met = newCustomerInOrder(run);
        takeOrder(run, met);
        std::optional<Customer> &screen = run.sheet ? run.orderForm : run.sheet;
        saveAfter = run.sheet ? 74 : 69;
        run.report.steps << (run.sheet ? QStringLiteral("new-order form opened on a new customer")
                                       : QStringLiteral("customer sheet opened on a new customer"));
        screen = AppData::customers().byPhone(met.phone);
        if (!screen) run.fault(QStringLiteral("customer %1 is missing from the list").arg(met.phone));
        waitUntil([&] { return AppData::customers().byId(met.id) == std::nullopt; }, 3s);
    }
    if (!healing && run.role == QLatin1String("owner") && !run.signedOut && chance(draws, 0.5)) {
        // The quit comes while the profile's request is out: the server may refuse it for
        // now (applying nothing), answer within the grace, or answer after a short one.
        run.refuseProfile = chance(draws, 0.4);
        SyncTimings quitting = timings_;
        const bool shortGrace = !run.refuseProfile && chance(draws, 0.5);
        if (shortGrace) quitting.quitGrace = std::chrono::milliseconds(between(draws, 50, 200));
        // Otherwise the answer comes within the grace, however busy the machine.
        else quitting.quitGrace = 60s;
        OpLogSync::setTimings(quitting);
        run.slowProfileAnswers = true;
        run.revertProfile = !run.refuseProfile && !shortGrace;
        profileOut(run);
        run.slowProfileAnswers = false;
    }
    run.report.steps << (newRun ? QStringLiteral("quit and restart") : QStringLiteral("data restarted"));
    quitDevice();
    restartDevice(newRun);
    noteCutAttempts(run);
    // What was stored before the quit, whatever the drain had still to do.
    checkLocal(run);
    // A profile the user saved is on the server unless its row is still queued.
    bool profileQueued = false;
    for (const OpLogEntry &row : ops()) profileQueued = profileQueued || row.domain == QLatin1String("shop");
    const ShopProfile onServer = ShopProfile::fromJson(shop().profile);
    if (run.model.profile && !profileQueued && onServer.location != run.model.profile->location)
        run.fault(QStringLiteral("the profile at %1 left the log unsent: the server has %2")
                      .arg(run.model.profile->location, onServer.location));
    if (saveAfter) screenStep(run, *saveAfter);
}

// The user edits an order, or its customer, as the order's answer comes: the worker holds
// up the trips queued meanwhile, and the server answers the order at once.
void ScheduleShop::answerWindowStep(Run &run, const QStringList &live) {
    std::mt19937_64 &g = run.script;
    // Orders with nothing queued, whose next request is the one the script makes.
    QSet<QString> queued;
    for (const OpLogEntry &row : ops()) queued.insert(row.publicId.value_or(QString()));
    QStringList quiet;
    for (const QString &id : live)
        if (!queued.contains(id) && id != run.refusedOrder.value_or(QString())) quiet << id;
    if (run.signedOut) {
        run.report.steps << QStringLiteral("note edit");
        return editNotes(run, live.last());
    }
    const auto window = [&](QString &key) {
        waitUntil([&] { return !key.isEmpty(); }, 3s);
        idle(std::chrono::milliseconds(between(g, 4, 20)));
    };
    const auto endWindow = [&](const QString &answered) {
        checkLists(run);
        if (!answered.isEmpty()) waitGone(answered, 5s);
        checkLists(run);
        checkDatabase(run);
        run.holdOnOrder.clear();
        run.heldKey.clear();
        run.quickOrder.clear();
        run.quickKey.clear();
    };
    if (quiet.size() >= 2 && chance(g, 0.35)) {
        // Another order's row goes first and its trip is held: the order's row goes ahead
        // and is answered while the drain waits for the worker to read the row after it.
        run.report.steps << QStringLiteral("order edit as its answer comes");
        const QString id = quiet[below(g, int(quiet.size()))];
        QStringList others = quiet;
        others.removeAll(id);
        const QString first = others[below(g, int(others.size()))];
        run.holdOnOrder = first;
        run.holdFor = between(g, 40, 150);
        run.quickOrder = id;
        pay(run, first, 1);
        if (chance(g, 0.5) && run.model.orders[id].status != OrderStatus::Delivered) moveOrder(run, id);
        else editNotes(run, id);
        pay(run, others[below(g, int(others.size()))], 1);
        window(run.quickKey);
        editNotes(run, id);
        return endWindow(run.quickKey);
    }
    // The order's own trip is held while the user saves its customer from a copy taken
    // before the answer (a sheet, a new-order form) or from the list.
    run.report.steps << QStringLiteral("customer saved as an order's answer is stored");
    QStringList named;
    for (const QString &id : std::as_const(quiet))
        if (!run.model.orders[id].customerPhone.isEmpty()) named << id;
    const bool newOne = named.isEmpty() || chance(g, 0.7);
    const Customer customer = newOne ? newCustomerInOrder(run) : Customer();
    const QString id = newOne ? generateOrderId() : named[below(g, int(named.size()))];
    run.holdOnOrder = id;
    run.holdFor = between(g, 40, 150);
    if (newOne) takeOrder(run, customer, id);
    else pay(run, id, between(g, 1, 5));
    const QString phone = run.model.orders[id].customerPhone;
    const std::optional<Customer> before = AppData::customers().byPhone(phone);
    if (!before) return run.fault(QStringLiteral("customer %1 is missing from the list").arg(phone));
    window(run.heldKey);
    int how = below(g, 5);
    // A cashier takes an order for them instead: the screens let no cashier edit a customer.
    if (run.role == QLatin1String("sales")) how = 4;
    if (how < 2) {
        saveCustomer(run, *before, QStringLiteral("Sheet"));
    } else if (how < 4) {
        const std::optional<Customer> now = AppData::customers().byPhone(phone);
        if (!now) return run.fault(QStringLiteral("customer %1 is missing from the list").arg(phone));
        saveCustomer(run, *now, QStringLiteral("Edit"));
    } else {
        saveFormOrder(run, *before);
    }
    endWindow(run.heldKey);
}

// The write refused as in progress waits as a failed row while the rows after it go: the
// user saves the order's customer, then retries the write from the sync problems list.
void ScheduleShop::inProgressStep(Run &run) {
    std::mt19937_64 &g = run.script;
    run.report.steps << QStringLiteral("customer edit, then the write refused as in progress retried");
    const QString phone = run.model.orders[run.inProgressOrder].customerPhone;
    const std::optional<Customer> c = AppData::customers().byPhone(phone);
    if (!c) return run.fault(QStringLiteral("customer %1 is missing from the list").arg(phone));
    saveCustomer(run, *c, QStringLiteral("Edit"));
    // Mostly the edit's own row has gone, and the server holds it, before the retry; a
    // manager's edit of a customer whom only this order brings to the server waits for it.
    if (chance(g, 0.75) && !heldForAnOrder(run, QStringLiteral("customers"), c->id)) {
        flushPastAFailedTrip();
        for (const OpLogEntry &row : ops())
            if (row.domain == QLatin1String("customers") && row.publicId == c->id) waitGone(row.opId, 60s);
    }
    checkLists(run);
    run.inProgressRetried = true;
    runTask(OpLogSync::retryFailed(run.inProgressKey), 60s);
    checkLists(run);
    waitGone(run.inProgressKey, 5s);
}

// The trips that remove the order's rows queued from now on fail until called again with
// no order.
void ScheduleShop::failTrips(Run &run, const QString &orderId) {
    if (orderId.isEmpty()) onWorker(QStringLiteral("DELETE FROM test_trip_fails"));
    else onWorker(QStringLiteral("INSERT INTO test_trip_fails SELECT '%1', IFNULL(MAX(sequence), 0) FROM op_log").arg(orderId));
    run.hiccupOrder = orderId;
}

QString ScheduleShop::orderOnItsWay(const QStringList &live) const {
    const QList<RecordedRequest> requests = server.requests();
    for (auto r = requests.crbegin(); r != requests.crend(); ++r) {
        if (r->method == QLatin1String("GET")) continue;
        const QString id = orderOf(*r);
        if (!id.isEmpty()) return live.contains(id) ? id : QString();
    }
    return {};
}

void ScheduleShop::step(Run &run) {
    ShopModel &m = run.model;
    std::mt19937_64 &g = run.script;
    QStringList live;
    for (const QString &id : std::as_const(run.created))
        if (!m.orders[id].deleted) live << id;
    // A write that removes queued rows of the order would fail with its trips: the user's
    // writes must not.
    live.removeOne(run.hiccupOrder);
    // The refused payment's order waits for its discard.
    if (!run.discarded) live.removeOne(run.discardOrder);
    // An order the server never met has no change the server could take.
    live.removeOne(run.orphanOrder);
    if (discardStep(run)) return;
    if (run.stepIndex == run.discardAt && !run.signedOut && run.discardOrder.isEmpty() && !live.isEmpty())
        return refusedPaymentStep(run, live);
    // Mostly the orders made last, whose rows are the ones on their way, and often the
    // one whose answer is coming.
    const auto pick = [&g](const QStringList &ids) {
        return chance(g, 0.6) ? ids[ids.size() - 1 - below(g, int(std::min<qsizetype>(3, ids.size())))]
                              : ids[below(g, int(ids.size()))];
    };
    const QString onItsWay = orderOnItsWay(live);
    const auto pickOrder = [&] { return !onItsWay.isEmpty() && chance(g, 0.5) ? onItsWay : pick(live); };
    QStringList phones = m.customers.keys();
    phones.removeAll(run.orphanPhone);

    if (run.stepIndex >= run.hiccupAt && run.hiccupStarted < 0 && !live.isEmpty() &&
        live.last() != run.refusedOrder.value_or(QString())) {
        // A note, then the shop's profile right behind it: the profile's row goes while the
        // note's trip fails.
        const QString id = live.last();
        run.report.steps << QStringLiteral("note edit whose trip fails");
        run.hiccupStarted = run.stepIndex;
        failTrips(run, id);
        editNotes(run, id);
        run.hiccupPuts = shopPuts();
        if (run.role == QLatin1String("owner")) {
            run.revertProfile = true;
            screenStep(run, 79);
        }
        flushPastAFailedTrip();
        for (const OpLogEntry &row : ops())
            if (row.publicId == id) run.hiccupKey = row.opId;
        return;
    }

    if (!run.inProgressKey.isEmpty() && !run.inProgressRetried && !run.signedOut && run.role != QLatin1String("sales")) {
        const std::optional<OpLogEntry> row = runTask(AppData::db().opById(run.inProgressKey));
        if (row && row->state == QLatin1String("failed")) return inProgressStep(run);
    }

    if (run.stepIndex == run.profileHiccupAt && run.role == QLatin1String("owner") && !run.signedOut) {
        // The profile's answer comes, and the trip that would store it and remove its row
        // fails: the row, sent without a key, must not go again.
        run.report.steps << QStringLiteral("profile edit whose own trip fails");
        onWorker(QStringLiteral("INSERT OR REPLACE INTO test_trip_fails SELECT '-', IFNULL(MAX(sequence), 0) FROM op_log"));
        run.revertProfile = true;
        profileOut(run);
        idle(std::chrono::milliseconds(between(g, 40, 100)));
        onWorker(QStringLiteral("DELETE FROM test_trip_fails WHERE public_id = '-'"));
        runTask(OpLogSync::drainAll(), 60s);
        return;
    }

    int roll = below(g, 100);
    // Only the owner changes what is the whole shop's: a staff member takes orders instead.
    const bool staffNow = run.role != QLatin1String("owner");
    if (staffNow && roll >= 79 && roll < 88) roll -= 10;
    if (staffNow && (roll >= 95 || (roll >= 88 && m.staff.isEmpty()))) roll = 0;
    // A cashier deletes no one else's order.
    if (run.role == QLatin1String("sales") && roll >= 58 && roll < 61) roll = 35;
    // Nor edits a customer: the screens offer it to the owner and managers alone.
    if (run.role == QLatin1String("sales") && ((roll >= 61 && roll < 67) || (roll >= 69 && roll < 74))) roll = 20;
    if (roll < 12) {
        run.report.steps << QStringLiteral("new order, new customer");
        takeOrder(run, newCustomerInOrder(run));
    } else if (roll < 18) {
        run.report.steps << QStringLiteral("walk-in order");
        m.walkIns = true;
        if (staffNow) m.madeByStaff.insert(Customer::guest().phone);
        takeOrder(run, Customer::guest());
    } else if (roll < 23 && !phones.isEmpty()) {
        run.report.steps << QStringLiteral("order of a known customer");
        const std::optional<Customer> known = AppData::customers().byPhone(phones[below(g, int(phones.size()))]);
        if (known) takeOrder(run, *known);
        else run.fault(QStringLiteral("a customer is missing from the list"));
    } else if (roll < 30) {
        run.report.steps << QStringLiteral("new order moved at once");
        const std::optional<Customer> known =
            chance(g, 0.5) || phones.isEmpty() ? std::optional<Customer>() : AppData::customers().byPhone(phones[0]);
        moveOrder(run, takeOrder(run, known ? *known : newCustomerInOrder(run)));
    } else if (roll < 40 && !live.isEmpty()) {
        run.report.steps << QStringLiteral("status move");
        moveOrder(run, pickOrder());
    } else if (roll < 50 && !live.isEmpty()) {
        run.report.steps << QStringLiteral("payment");
        const QString id = pickOrder();
        pay(run, id, between(g, 1, 15));
    } else if (roll < 51 && !live.isEmpty()) {
        run.report.steps << QStringLiteral("note edit");
        editNotes(run, pickOrder());
    } else if (roll < 58 && !live.isEmpty()) {
        answerWindowStep(run, live);
    } else if (roll < 61 && !live.isEmpty()) {
        run.report.steps << QStringLiteral("delete");
        const QString id = pick(live);
        AppData::orders().deleteOrder(id);
        m.orders[id].deleted = true;
    } else if (roll < 67 && !phones.isEmpty()) {
        run.report.steps << QStringLiteral("customer edit");
        // Mostly a customer whose order may be on its way.
        const std::optional<Order> answered = onItsWay.isEmpty() ? std::nullopt : AppData::orders().byId(onItsWay);
        QString phone = !run.metInOrders.isEmpty() && chance(g, 0.6) ? pick(run.metInOrders)
                                                                     : phones[below(g, int(phones.size()))];
        if (answered && m.customers.contains(answered->customer->phone) && chance(g, 0.5))
            phone = answered->customer->phone;
        const std::optional<Customer> c = AppData::customers().byPhone(phone);
        if (!c) return run.fault(QStringLiteral("customer %1 is missing from the list").arg(phone));
        saveCustomer(run, *c, QStringLiteral("Edit"));
    } else if (roll < 69) {
        run.report.steps << QStringLiteral("new customer");
        const Customer made = newCustomer(run);
        if (staffNow) m.madeByStaff.insert(made.phone);
        AppData::customers().add(made);
    } else if (roll < 88) {
        screenStep(run, roll);
    } else if (roll < 95 && !m.staff.isEmpty()) {
        QString open;
        for (auto it = m.shifts.cbegin(); it != m.shifts.cend(); ++it)
            if (!it.value()) open = it.key();
        if (!open.isEmpty()) {
            run.report.steps << QStringLiteral("clock out");
            runTask(AppData::staff().clockOut(open, QDateTime::currentDateTimeUtc(), std::nullopt), 60s);
            m.shifts[open] = true;
        } else {
            run.report.steps << QStringLiteral("clock in");
            const AttendanceLog log =
                runTask(AppData::staff().clockIn(m.staff[below(g, int(m.staff.size()))], run.settings,
                                                 QDateTime::currentDateTimeUtc()),
                        60s);
            m.shifts.insert(log.id, false);
        }
    } else {
        run.report.steps << QStringLiteral("new staff member");
        StaffMember member;
        member.id = newEntityId(QStringLiteral("ST"));
        member.name = QStringLiteral("Staff %1").arg(++run.counter);
        member.phone = run.nextPhone();
        AppData::staff().add(member);
        m.staff << member.id;
    }
}

// What the screens do: the customer sheet and the new-order form save what they were
// opened with some steps before, whatever answers came meanwhile; the settings pages
// save the profile, a branch and the colours.
void ScheduleShop::screenStep(Run &run, int roll) {
    ShopModel &m = run.model;
    std::mt19937_64 &g = run.script;
    // A customer the server may have given its own identifier since.
    const auto chooseCustomer = [&]() -> std::optional<Customer> {
        QStringList from = !run.metInOrders.isEmpty() && chance(g, 0.7) ? run.metInOrders : m.customers.keys();
        // The customer of the discarded order is left alone: the server never met them.
        from.removeAll(run.orphanPhone);
        if (from.isEmpty()) return std::nullopt;
        const QString phone = chance(g, 0.6) ? from.last() : from[below(g, int(from.size()))];
        std::optional<Customer> c = AppData::customers().byPhone(phone);
        if (!c) run.fault(QStringLiteral("customer %1 is missing from the list").arg(phone));
        return c;
    };

    if (roll >= 69 && roll < 74) {
        if (!run.sheet) {
            run.report.steps << QStringLiteral("customer sheet opened");
            run.sheet = chooseCustomer();
            return;
        }
        run.report.steps << QStringLiteral("customer sheet saved");
        saveCustomer(run, *std::exchange(run.sheet, std::nullopt), QStringLiteral("Sheet"));
    } else if (roll >= 74 && roll < 79) {
        if (!run.orderForm) {
            run.report.steps << QStringLiteral("new-order form opened");
            run.orderForm = chooseCustomer();
            return;
        }
        run.report.steps << QStringLiteral("new-order form saved");
        saveFormOrder(run, *std::exchange(run.orderForm, std::nullopt));
    } else if (roll < 82) {
        // Now and then the server stores the update and answers with a failure: the row goes
        // again, and must not send again whole what the server already holds.
        if (chance(run.behindFailure, 0.3)) {
            const int status = std::array{500, 502, 504}[size_t(below(run.behindFailure, 3))];
            server.failAfterApplyingNext(QStringLiteral("PUT"), QStringLiteral("/api/v1/shop"), status);
            run.report.steps << QStringLiteral("profile edit stored behind a %1").arg(status);
        } else {
            run.report.steps << QStringLiteral("profile edit");
        }
        ShopProfile profile = AppData::shop().shop().value_or(ShopProfile());
        profile.shopName = QStringLiteral("Shop of seed %1").arg(run.seed);
        profile.location = QStringLiteral("Market street %1").arg(++run.counter);
        profile.operatingHours = QStringLiteral("07:00-%1:00").arg(17 + run.counter % 5);
        run.typeBefore = RemoteShopService::fromBackend(shop().profile).businessType;
        profile.businessType = QStringLiteral("Laundry %1").arg(run.counter);
        run.typeSaved = profile.businessType;
        AppData::shop().save(profile);
        m.profile = profile;
    } else if (roll < 85) {
        Branch branch;
        if (m.branches.isEmpty() || chance(g, 0.3)) {
            run.report.steps << QStringLiteral("new branch");
            branch.id = newEntityId(QStringLiteral("BR"));
            branch.phone = run.nextPhone();
            branch.manager = QStringLiteral("Manager %1").arg(run.counter);
        } else {
            run.report.steps << QStringLiteral("branch edit");
            const QString id = m.branches.keys()[below(g, int(m.branches.size()))];
            const std::optional<Branch> listed = AppData::branches().byId(id);
            if (!listed) return run.fault(QStringLiteral("branch %1 is missing from the list").arg(id));
            branch = *listed;
        }
        branch.name = QStringLiteral("Branch %1").arg(++run.counter);
        branch.address = QStringLiteral("Road %1").arg(run.counter);
        if (m.branches.contains(branch.id)) AppData::branches().update(branch);
        else AppData::branches().add(branch);
        m.branches.insert(branch.id, {branch.name, branch.address});
    } else {
        run.report.steps << QStringLiteral("colours");
        const auto &presets = ShopAppearance::presets();
        ShopAppearance colours = presets[size_t(below(g, int(presets.size())))].second;
        colours.revision = AppData::appearance().appearance()->revision;
        runTask(AppData::appearance().save(colours), 60s);
        m.colours = colours;
    }
}

// The faults stop, the refused row is sent again, and the log drains to the end.
void ScheduleShop::settle(Run &run) {
    if (run.role != run.dayRole) signInAs(run, run.dayRole);
    if (run.signedOut) {
        const LoginResult result = runTask(AuthRepository(client(), AuthTokenStore()).login(run.ownerPhone, kPassword), 60s);
        if (result.message || result.offline) run.fault(QStringLiteral("sign-in refused at the end"));
        run.signedOut = false;
    }
    // The refused payment is refused until the user discards it.
    if (!run.discardOrder.isEmpty() && !run.discarded) {
        waitUntil([&] {
            const std::optional<OpLogEntry> row = run.discardKey.isEmpty() ? std::nullopt : op(run.discardKey);
            return row && row->state == QLatin1String("failed");
        }, 60s);
        if (!discardStep(run)) run.fault(QStringLiteral("the refused payment never failed"));
    }
    server.setSchedule(nullptr);
    setWorkerJobDelayForTesting(nullptr);
    failTrips(run, QString());
    for (int round = 0; round < 40; ++round) {
        runTask(OpLogSync::drainAll(), 60s);
        std::vector<OpLogEntry> rows = ops();
        std::erase_if(rows, [&](const OpLogEntry &row) {
            return row.state != QLatin1String("failed") && heldForAnOrder(run, row.domain, row.publicId.value_or(QString()));
        });
        if (rows.empty()) break;
        for (const OpLogEntry &row : rows) {
            if (row.state != QLatin1String("failed")) continue;
            if (!expectedFailure(run, row.opId))
                run.fault(QStringLiteral("a %1 %2 of %3 failed: %4")
                              .arg(row.domain, row.verb, row.publicId.value_or(QString()), row.lastError.value_or(QString())));
            if (run.blockedUntil < 0) run.blockedUntil = server.requests().size();
            runTask(OpLogSync::retryFailed(row.opId), 60s);
        }
        idle(10ms);
    }
    if (run.blockedUntil < 0) run.blockedUntil = server.requests().size();
    for (const OpLogEntry &row : ops())
        if (row.state == QLatin1String("failed") || !heldForAnOrder(run, row.domain, row.publicId.value_or(QString())))
            run.fault(QStringLiteral("left in the log: %1 %2 of %3 (%4)")
                          .arg(row.domain, row.verb, row.publicId.value_or(QString()), row.state));
    // Read back from the database by a new start.
    quitDevice();
    restartDevice(true);
    runTask(OpLogSync::drainAll(), 60s);
    // What the other counter did, brought here.
    refreshStep(run);
}


// The refusals the day makes on purpose.
bool ScheduleShop::expectedFailure(const Run &run, const QString &opId) const {
    return opId == run.refusedKey || opId == run.inProgressKey || opId == run.discardKey || opId == run.orphanKey ||
           opId == run.orphanEditKey;
}

void ScheduleShop::orphanStep(Run &run, std::mt19937_64 &draws) {
    if (run.role != QLatin1String("manager") || run.signedOut) return;
    run.report.steps << (run.orphanSecond ? QStringLiteral("order for a new customer the server refuses, the customer's edit, "
                                                           "a second order for them, then the discard")
                                          : QStringLiteral("order for a new customer the server refuses, discarded, then the customer's edit"));
    const Customer made = newCustomer(run);
    run.orphanPhone = made.phone;
    run.model.madeByStaff.insert(made.phone);
    run.orphanOrder = takeOrder(run, made, generateOrderId(), &draws);
    const auto failed = [](const QString &key) {
        const std::optional<OpLogEntry> row = key.isEmpty() ? std::nullopt : op(key);
        return row && row->state == QLatin1String("failed");
    };
    if (!waitUntil([&] { return failed(run.orphanKey); }, 30s))
        return run.fault(QStringLiteral("the refused order %1 never came up for review").arg(run.orphanOrder));
    if (run.orphanSecond) {
        // The edit waits for an order to take the customer to the server. The second one's
        // answer names them as the server has them (one order), and meets the edit while
        // the refused order, still queued, keeps its move on their figures here.
        const std::optional<Customer> listed = AppData::customers().byPhone(made.phone);
        if (!listed) return run.fault(QStringLiteral("customer %1 is missing from the list").arg(made.phone));
        saveCustomer(run, *listed, QStringLiteral("Edit"));
        const QString second = takeOrder(run, *listed, generateOrderId(), &draws);
        flushPastAFailedTrip();
        QString secondKey;
        for (const OpLogEntry &row : ops())
            if (row.publicId == second) secondKey = row.opId;
        if (!secondKey.isEmpty()) waitGone(secondKey, 30s);
        if (!secondKey.isEmpty() && op(secondKey))
            return run.fault(QStringLiteral("the second order %1 of customer %2 never went").arg(second, made.phone));
        checkFigures(run);
        // The server never met the refused order: it stays here until a complete refresh
        // finds the server without it.
        runTask(OpLogSync::discardFailed(run.orphanKey), 60s);
        return;
    }
    // The server never met the order: it stays here as it was, and nothing takes it there.
    runTask(OpLogSync::discardFailed(run.orphanKey), 60s);
    const std::optional<Customer> listed = AppData::customers().byPhone(made.phone);
    if (!listed) return run.fault(QStringLiteral("customer %1 is missing from the list").arg(made.phone));
    saveCustomer(run, *listed, QStringLiteral("Edit"));
    flushPastAFailedTrip();
    for (const OpLogEntry &row : ops())
        if (row.domain == QLatin1String("customers") && row.publicId == listed->id) run.orphanEditKey = row.opId;
    if (!waitUntil([&] { return failed(run.orphanEditKey); }, 30s))
        return run.fault(QStringLiteral("the edit of customer %1, whom no order will take to the server, waits with no word")
                             .arg(made.phone));
    // Reviewed and let go: the customer stays here as edited, for a later order to take.
    runTask(OpLogSync::discardFailed(run.orphanEditKey), 60s);
}

// Orders made here that the server holds, of a customer it knows, with nothing of either
// queued and none the day has in hand: a change of one goes as a row of its own, and the
// customer's as their update.
QStringList ScheduleShop::quietOrdersOnServer(const Run &run) {
    QSet<QString> queued;
    for (const OpLogEntry &row : ops()) queued.insert(row.publicId.value_or(QString()));
    QStringList fit;
    for (const QString &id : std::as_const(run.created)) {
        const ShopModel::OrderFacts &facts = run.model.orders[id];
        if (facts.deleted || queued.contains(id) || !inProgressCandidate(run, id) || !serverRecord(shop().orders, id).is_object())
            continue;
        const std::optional<Customer> c = AppData::customers().byPhone(facts.customerPhone);
        if (c && !queued.contains(c->id) && serverRecord(shop().customers, c->id).is_object()) fit << id;
    }
    return fit;
}

bool ScheduleShop::heldEditStep(Run &run, std::mt19937_64 &draws) {
    if (run.signedOut || run.role != run.dayRole || !run.hiccupOrder.isEmpty()) return false;
    const QStringList fit = quietOrdersOnServer(run);
    if (fit.isEmpty()) return false;
    const QString id = fit[below(draws, int(fit.size()))];
    const QString phone = run.model.orders[id].customerPhone;
    run.report.steps << QStringLiteral("customer edit held through a cashier's note whose answer is lost");
    signInAs(run, QStringLiteral("sales"), [&run, &phone] {
        if (const std::optional<Customer> c = AppData::customers().byPhone(phone)) saveCustomer(run, *c, QStringLiteral("Held"));
    });
    run.lostNoteOrder = id;
    editNotes(run, id);
    flushPastAFailedTrip();
    if (!waitUntil([&] { return !run.lostNoteKey.isEmpty(); }, 30s))
        run.fault(QStringLiteral("the cashier's note on %1 never went").arg(id));
    // Back before the note goes again: the edit, logged first, goes first.
    signInAs(run, run.dayRole);
    if (!run.lostNoteKey.isEmpty()) {
        waitGone(run.lostNoteKey, 60s);
        if (op(run.lostNoteKey)) run.fault(QStringLiteral("the cashier's note on %1 never went again").arg(id));
    }
    run.lostNoteOrder.clear();
    run.lostNoteKey.clear();
    return true;
}

bool ScheduleShop::paymentAsAnswerComesStep(Run &run, std::mt19937_64 &draws) {
    if (run.signedOut || !run.hiccupOrder.isEmpty()) return false;
    QStringList fit;
    for (const QString &id : quietOrdersOnServer(run))
        if (run.model.orders[id].amount - run.model.orders[id].paid >= 2) fit << id;
    if (fit.isEmpty()) return false;
    const QString id = fit[below(draws, int(fit.size()))];
    if (!otherCounterOrderFor(run, run.model.orders[id].customerPhone, between(draws, 10, 50))) return false;
    run.report.steps << QStringLiteral("two payments, the second as the first one's answer is stored");
    // The worker holds the first payment's answer while the second is taken.
    run.holdOnOrder = id;
    run.holdFor = between(draws, 60, 150);
    pay(run, id, 1);
    flushPastAFailedTrip();
    if (!waitUntil([&] { return !run.heldKey.isEmpty(); }, 30s))
        run.fault(QStringLiteral("the payment on %1 never went").arg(id));
    idle(std::chrono::milliseconds(between(draws, 2, 20)));
    pay(run, id, 1);
    flushPastAFailedTrip();
    for (const OpLogEntry &row : ops())
        if (row.publicId == id) waitGone(row.opId, 30s);
    run.holdOnOrder.clear();
    run.heldKey.clear();
    return true;
}

} // namespace corvela::test
