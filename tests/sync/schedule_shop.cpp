#include "schedule_run.h"

#include "core/db/state_keys.h"
#include "core/db/worker_delay.h"
#include "core/errors.h"
#include "core/formatters/formatters.h"
#include "features/auth/data/auth_repository.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/orders/data/new_order_save.h"
#include "features/settings/data/appearance_repository.h"
#include "features/settings/data/drift_shop_profile_repository.h"
#include "features/staff/data/attendance_settings_repository.h"
#include "features/staff/data/drift_staff_repository.h"

#include <QEventLoop>
#include <QTimer>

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

} // namespace

QString SeedReport::text() const {
    QString out = faults.join(QLatin1Char('\n'));
    if (!steps.isEmpty()) out += QStringLiteral("\nsteps: ") + steps.join(QStringLiteral(", "));
    return out;
}

void ScheduleShop::TearDown() {
    setWorkerJobDelayForTesting(nullptr);
    server.setSchedule(nullptr);
    SyncTest::TearDown();
}

// Every operation the device queued, and every attempt count it stored, kept beside the
// log by triggers: the log itself forgets a row once it is done. The removal of an order's
// rows queued after it was listed in test_trip_fails fails, as a full disk would fail it,
// and so does that of the profile's rows queued since.
void ScheduleShop::installRecorders() {
    onWorker(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS test_op_seen (op_id TEXT PRIMARY KEY, domain TEXT, public_id TEXT, verb TEXT);"
        "CREATE TABLE IF NOT EXISTS test_op_attempts (op_id TEXT, attempts INTEGER);"
        "CREATE TABLE IF NOT EXISTS test_trip_fails (public_id TEXT PRIMARY KEY, after_sequence INTEGER);"
        "CREATE TRIGGER IF NOT EXISTS test_op_seen_insert AFTER INSERT ON op_log BEGIN"
        " INSERT OR IGNORE INTO test_op_seen VALUES (NEW.op_id, NEW.domain, NEW.public_id, NEW.verb); END;"
        "CREATE TRIGGER IF NOT EXISTS test_op_attempts_update AFTER UPDATE OF attempts ON op_log BEGIN"
        " INSERT INTO test_op_attempts VALUES (NEW.op_id, NEW.attempts); END;"
        "CREATE TRIGGER IF NOT EXISTS test_trip_fail BEFORE DELETE ON op_log"
        " WHEN EXISTS (SELECT 1 FROM test_trip_fails f WHERE (f.public_id = OLD.public_id OR OLD.domain = 'shop')"
        " AND OLD.sequence > f.after_sequence) BEGIN"
        " SELECT RAISE(ABORT, 'disk I/O error'); END;"));
}

void ScheduleShop::startDevice() { OpLogSync::start(); }

// As the application quits: the drain ends after the operation it is sending.
void ScheduleShop::quitDevice() {
    OpLogSync::stop();
    std::function<QCoro::Task<void>()> close = [] { return AppData::shutdown(); };
    runTask(OpLogSync::withPaused(std::move(close)), 60s);
}

void ScheduleShop::restartDevice() {
    AppData::restartForTesting();
    runTask(AppData::init(), 60s);
    if (staffSession_) AppData::setStaffSessionFacts(staffSession_->first, staffSession_->second);
    startDevice();
}

SeedReport ScheduleShop::runSeed(quint64 seed) {
    closeClient();
    staffSession_.reset();
    openClient();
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
    OpLogSync::setTimings({5ms, 40ms, 400ms});

    run.signOutAt = between(run.script, 4, kSteps - 8);
    run.signInAt = run.signOutAt + between(run.script, 1, 3);
    run.restartAt = between(run.script, 4, kSteps - 4);
    run.secondRestartAt = between(run.script, 4, kSteps - 1);
    run.hiccupAt = between(run.script, 3, kSteps - 8);
    if (chance(run.script, 0.5)) run.refusedOrder = QString(); // the first order updated is refused
    run.model.staffDay = chance(run.script, 0.4);
    if (run.model.staffDay) {
        // A manager signed in on a database of their own, who does not sign out.
        const FakeUser manager =
            server.addStaffUser(tenant, run.nextPhone(), QStringLiteral("4321"), QStringLiteral("manager"));
        runTask(AuthTokenStore().writeTokens(server.tokenFor(tenant, manager)));
        staffSession_.emplace(QString::fromStdString(manager.id.get<std::string>()), manager.staffRole);
        AppData::setStaffSessionFacts(staffSession_->first, staffSession_->second);
        run.signOutAt = run.signInAt = -1;
    }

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
    auto serverDraws = std::make_shared<std::mt19937_64>(seed * 104729 + 2);
    server.setSchedule([this, serverDraws, &run](const RecordedRequest &request) {
        std::mt19937_64 &g = *serverDraws;
        FakeShopServer::Fate fate;
        const double roll = std::uniform_real_distribution<double>(0, 1)(g);
        if (roll < 0.5) fate.delay = 0ms;
        else if (roll < 0.9) fate.delay = std::chrono::milliseconds(between(g, 1, 20));
        else if (roll < 0.99) fate.delay = std::chrono::milliseconds(between(g, 20, 80));
        else fate.delay = std::chrono::milliseconds(between(g, 150, 250));
        const bool write = request.method != QLatin1String("GET") && !request.idempotencyKey.isEmpty();
        const QString updatePath = QStringLiteral("/api/v1/shop/orders/mobile/");
        if (write && run.refusedOrder && run.refusedKey.isEmpty() && request.method == QLatin1String("PUT") &&
            request.path.startsWith(updatePath) && request.path.mid(updatePath.size()) != run.hiccupOrder &&
            (run.refusedOrder->isEmpty() || request.path.mid(updatePath.size()) == *run.refusedOrder)) {
            run.refusedOrder = request.path.mid(updatePath.size());
            run.refusedKey = request.idempotencyKey;
            run.refusedAt = server.requests().size() - 1;
            fate.refuse = 422;
            fate.refusalBody["message"] = "Refused on purpose";
            return fate;
        }
        if (run.slowProfileAnswers && request.method == QLatin1String("PUT") && request.path == QLatin1String("/api/v1/shop")) {
            fate.delay = std::chrono::milliseconds(between(g, 20, 400));
            return fate;
        }
        if (write && !run.holdWhenSent.isEmpty()) {
            // The row before the order's: its trip is held up while the order's row goes
            // ahead and is answered.
            if (!request.path.contains(run.holdWhenSent)) {
                if (run.holdFor > 0) run.workerHeldUntil->store(steadyMs() + std::exchange(run.holdFor, 0));
                return fate;
            }
            run.holdWhenSent.clear();
            fate.delay = std::chrono::milliseconds(between(g, 0, 4));
            return fate;
        }
        fate.dropAfterApplying = write && chance(g, 0.05);
        return fate;
    });
    startDevice();
    // Drawn apart, so that the day's script stays as it was.
    std::mt19937_64 quitDraws(seed * 31 + 3);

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
            if (i == run.restartAt || i == run.secondRestartAt) {
                if (!run.model.staffDay && chance(quitDraws, 0.5)) {
                    // The quit comes while the profile's request is out.
                    const qsizetype sent = server.requestsTo(QStringLiteral("PUT"), QStringLiteral("/api/v1/shop")).size();
                    run.slowProfileAnswers = true;
                    screenStep(run, 79);
                    waitUntil([&] { return server.requestsTo(QStringLiteral("PUT"), QStringLiteral("/api/v1/shop")).size() > sent; }, 3s);
                    run.slowProfileAnswers = false;
                }
                run.report.steps << QStringLiteral("quit and restart");
                quitDevice();
                restartDevice();
                // What was stored before the quit, whatever the drain had still to do.
                checkLocal(run);
            }
            // The failure lasts until the note's row went again after a failed trip, at
            // the latest until the day ends.
            if (!run.hiccupOrder.isEmpty() && requestsWithKey(run.hiccupKey) >= 2) failTrips(run, QString());
            run.stepIndex = i;
            step(run);
            // What the user just saved shows at once, and is in the database once the
            // writes queued before the look are stored; the drain goes on meanwhile.
            checkLists(run);
            const int pause = chance(run.script, 0.1) ? between(run.script, 30, 90) : between(run.script, 0, 20);
            idle(std::chrono::milliseconds(pause));
            checkDatabase(run);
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
    return run.report;
}

// The trips that remove the order's rows queued from now on fail until called again with
// no order.
void ScheduleShop::failTrips(Run &run, const QString &orderId) {
    if (orderId.isEmpty()) onWorker(QStringLiteral("DELETE FROM test_trip_fails"));
    else onWorker(QStringLiteral("INSERT INTO test_trip_fails SELECT '%1', IFNULL(MAX(sequence), 0) FROM op_log").arg(orderId));
    run.hiccupOrder = orderId;
}

QString ScheduleShop::orderOnItsWay(const QStringList &live) const {
    const QString orders = QStringLiteral("/api/v1/shop/orders/");
    const QList<RecordedRequest> requests = server.requests();
    for (auto r = requests.crbegin(); r != requests.crend(); ++r) {
        if (r->method == QLatin1String("GET") || !r->path.startsWith(QStringLiteral("/api/v1/shop/orders"))) continue;
        QString id = r->path.mid(orders.size()).section(QLatin1Char('/'), 0, 0);
        if (id == QLatin1String("mobile")) id = r->path.section(QLatin1Char('/'), 6, 6);
        if (id.isEmpty()) id = QString::fromStdString(r->json().value("id", std::string()));
        return live.contains(id) ? id : QString();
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
    // Mostly the orders made last, whose rows are the ones on their way, and often the
    // one whose answer is coming.
    const auto pick = [&g](const QStringList &ids) {
        return chance(g, 0.6) ? ids[ids.size() - 1 - below(g, int(std::min<qsizetype>(3, ids.size())))]
                              : ids[below(g, int(ids.size()))];
    };
    const QString onItsWay = orderOnItsWay(live);
    const auto pickOrder = [&] { return !onItsWay.isEmpty() && chance(g, 0.5) ? onItsWay : pick(live); };
    QStringList phones = m.customers.keys();

    const auto newOrder = [&](const Customer &customer) {
        Order o;
        o.id = generateOrderId();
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
        m.orders.insert(o.id, facts);
        run.created << o.id;
        return o.id;
    };
    const auto newCustomer = [&] {
        Customer c;
        c.id = newEntityId(QStringLiteral("CUS"));
        c.phone = run.nextPhone();
        c.name = QStringLiteral("Customer ") + c.phone.right(3);
        m.customers.insert(c.phone, {c.name, std::nullopt});
        return c;
    };
    const auto newCustomerInOrder = [&] {
        const Customer c = newCustomer();
        run.metInOrders << c.phone;
        return c;
    };
    const auto move = [&](const QString &id) {
        std::optional<Order> current = AppData::orders().byId(id);
        if (!current) {
            run.fault(QStringLiteral("order %1 is missing from the list").arg(id));
            return;
        }
        if (current->status == OrderStatus::Delivered) return;
        advanceOrderStatus(*current);
        AppData::orders().update(*current);
        m.orders[id].status = current->status;
    };
    const auto editNotes = [&](const QString &id) {
        std::optional<Order> current = AppData::orders().byId(id);
        if (!current) return run.fault(QStringLiteral("order %1 is missing from the list").arg(id));
        current->notes = QStringLiteral("Note %1").arg(++run.counter);
        AppData::orders().update(*current);
        m.orders[id].notes = current->notes;
    };

    if (run.stepIndex >= run.hiccupAt && run.hiccupStarted < 0 && !live.isEmpty() &&
        live.last() != run.refusedOrder.value_or(QString())) {
        // A note, then the shop's profile right behind it: the profile's row goes while the
        // note's trip fails.
        const QString id = live.last();
        run.report.steps << QStringLiteral("note edit whose trip fails");
        run.hiccupStarted = run.stepIndex;
        failTrips(run, id);
        editNotes(id);
        if (!m.staffDay) screenStep(run, 79);
        flush();
        for (const OpLogEntry &row : ops())
            if (row.publicId == id) run.hiccupKey = row.opId;
        return;
    }

    int roll = below(g, 100);
    // Only the owner changes what is the whole shop's: a staff member takes orders instead.
    if (m.staffDay && roll >= 79 && roll < 88) roll -= 10;
    if (m.staffDay && (roll >= 95 || (roll >= 88 && m.staff.isEmpty()))) roll = 0;
    if (roll < 12) {
        run.report.steps << QStringLiteral("new order, new customer");
        newOrder(newCustomerInOrder());
    } else if (roll < 18) {
        run.report.steps << QStringLiteral("walk-in order");
        m.walkIns = true;
        newOrder(Customer::guest());
    } else if (roll < 23 && !phones.isEmpty()) {
        run.report.steps << QStringLiteral("order of a known customer");
        const std::optional<Customer> known = AppData::customers().byPhone(phones[below(g, int(phones.size()))]);
        if (known) newOrder(*known);
        else run.fault(QStringLiteral("a customer is missing from the list"));
    } else if (roll < 30) {
        run.report.steps << QStringLiteral("new order moved at once");
        const std::optional<Customer> known =
            chance(g, 0.5) || phones.isEmpty() ? std::optional<Customer>() : AppData::customers().byPhone(phones[0]);
        move(newOrder(known ? *known : newCustomerInOrder()));
    } else if (roll < 40 && !live.isEmpty()) {
        run.report.steps << QStringLiteral("status move");
        move(pickOrder());
    } else if (roll < 50 && !live.isEmpty()) {
        run.report.steps << QStringLiteral("payment");
        const QString id = pickOrder();
        const double amount = between(g, 1, 15);
        AppData::orders().recordPayment(id, amount);
        m.orders[id].paid += amount;
    } else if (roll < 54 && !live.isEmpty()) {
        run.report.steps << QStringLiteral("note edit");
        editNotes(pickOrder());
    } else if (roll < 58 && !live.isEmpty()) {
        // The user edits an order as the server answers it: the worker holds up what the
        // drain waits for before it stores the answer (the next row's read), and the user
        // edits meanwhile.
        run.report.steps << QStringLiteral("note edit as its answer comes");
        const QString answered = pickOrder();
        editNotes(answered);
        if (live.size() > 1) {
            const QString other = live[(live.indexOf(answered) + 1) % live.size()];
            AppData::orders().recordPayment(other, 1);
            m.orders[other].paid += 1;
        }
        // A refused order's rows wait for the end of the day.
        if (answered != run.refusedOrder) run.holdWhenSent = answered;
        run.holdFor = between(g, 40, 150);
        waitUntil([&] { return run.holdWhenSent.isEmpty(); }, 3s);
        run.holdWhenSent.clear();
        idle(std::chrono::milliseconds(between(g, 6, 25)));
        editNotes(answered);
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
        std::optional<Customer> c = AppData::customers().byPhone(phone);
        if (!c) return run.fault(QStringLiteral("customer %1 is missing from the list").arg(phone));
        c->address = QStringLiteral("Street %1").arg(++run.counter);
        c->name = QStringLiteral("Customer %1 v%2").arg(phone.right(3)).arg(run.counter);
        AppData::customers().update(*c);
        m.customers[phone] = {c->name, c->address};
    } else if (roll < 69) {
        run.report.steps << QStringLiteral("new customer");
        AppData::customers().add(newCustomer());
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
        const QStringList &from = !run.metInOrders.isEmpty() && chance(g, 0.7) ? run.metInOrders : m.customers.keys();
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
        Customer edited = *std::exchange(run.sheet, std::nullopt);
        edited.address = QStringLiteral("Sheet street %1").arg(++run.counter);
        edited.name = QStringLiteral("Customer %1 s%2").arg(edited.phone.right(3)).arg(run.counter);
        AppData::customers().update(edited);
        m.customers[edited.phone] = {edited.name, edited.address};
    } else if (roll >= 74 && roll < 79) {
        if (!run.orderForm) {
            run.report.steps << QStringLiteral("new-order form opened");
            run.orderForm = chooseCustomer();
            return;
        }
        run.report.steps << QStringLiteral("new-order form saved");
        Order o;
        o.id = generateOrderId();
        o.customer = *std::exchange(run.orderForm, std::nullopt);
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
        m.orders.insert(o.id, facts);
        run.created << o.id;
    } else if (roll < 82) {
        run.report.steps << QStringLiteral("profile edit");
        ShopProfile profile = AppData::shop().shop().value_or(ShopProfile());
        profile.shopName = QStringLiteral("Shop of seed %1").arg(run.seed);
        profile.location = QStringLiteral("Market street %1").arg(++run.counter);
        profile.operatingHours = QStringLiteral("07:00-%1:00").arg(17 + run.counter % 5);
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
    server.setSchedule(nullptr);
    setWorkerJobDelayForTesting(nullptr);
    failTrips(run, QString());
    if (run.signedOut) {
        const LoginResult result = runTask(AuthRepository(client(), AuthTokenStore()).login(run.ownerPhone, kPassword), 60s);
        if (result.message || result.offline) run.fault(QStringLiteral("sign-in refused at the end"));
        run.signedOut = false;
    }
    for (int round = 0; round < 40; ++round) {
        runTask(OpLogSync::drainAll(), 60s);
        const std::vector<OpLogEntry> rows = ops();
        if (rows.empty()) break;
        for (const OpLogEntry &row : rows) {
            if (row.state != QLatin1String("failed")) continue;
            if (row.opId != run.refusedKey)
                run.fault(QStringLiteral("a %1 %2 of %3 failed: %4")
                              .arg(row.domain, row.verb, row.publicId.value_or(QString()), row.lastError.value_or(QString())));
            if (run.blockedUntil < 0) run.blockedUntil = server.requests().size();
            runTask(OpLogSync::retryFailed(row.opId), 60s);
        }
        idle(10ms);
    }
    if (run.blockedUntil < 0) run.blockedUntil = server.requests().size();
    for (const OpLogEntry &row : ops())
        run.fault(QStringLiteral("left in the log: %1 %2 of %3 (%4)")
                      .arg(row.domain, row.verb, row.publicId.value_or(QString()), row.state));
    // Read back from the database by a new start.
    quitDevice();
    restartDevice();
    runTask(OpLogSync::drainAll(), 60s);
}

} // namespace corvela::test
