#include "schedule_shop.h"

#include "core/db/state_keys.h"
#include "core/db/worker_delay.h"
#include "core/errors.h"
#include "core/formatters/formatters.h"
#include "features/auth/data/auth_repository.h"
#include "features/orders/data/remote_orders_service.h"
#include "features/staff/data/attendance_settings_repository.h"
#include "features/staff/data/drift_staff_repository.h"

#include <QEventLoop>
#include <QSet>
#include <QTimer>

#include <cmath>

namespace corvela::test {

namespace {

using namespace std::chrono_literals;

const QString kPassword = QStringLiteral("pass-1234");
constexpr int kSteps = 36;

int below(std::mt19937_64 &g, int n) { return std::uniform_int_distribution<int>(0, n - 1)(g); }
bool chance(std::mt19937_64 &g, double p) { return std::uniform_real_distribution<double>(0, 1)(g) < p; }
int between(std::mt19937_64 &g, int low, int high) { return std::uniform_int_distribution<int>(low, high)(g); }

// The event loop runs meanwhile: drains, answers and the worker's results go on.
void idle(std::chrono::milliseconds wait) {
    QEventLoop loop;
    QTimer::singleShot(wait, &loop, &QEventLoop::quit);
    loop.exec();
}

bool same(double a, double b) { return std::abs(a - b) < 1e-6; }

QString text(const std::optional<QString> &value) { return value ? QStringLiteral("\"%1\"").arg(*value) : QStringLiteral("none"); }

QString jsonText(const Json &record, const char *key) {
    if (!record.is_object()) return {};
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

std::optional<QString> optionalJsonText(const Json &record, const char *key) {
    if (!record.is_object()) return std::nullopt;
    const auto it = record.find(key);
    if (it == record.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

struct SeenOp {
    QString domain;
    QString publicId;
    QString verb;
};

} // namespace

QString SeedReport::text() const {
    QString out = faults.join(QLatin1Char('\n'));
    if (!steps.isEmpty()) out += QStringLiteral("\nsteps: ") + steps.join(QStringLiteral(", "));
    return out;
}

struct ScheduleShop::Run {
    quint64 seed = 0;
    std::mt19937_64 script;
    ShopModel model;
    SeedReport report;
    int counter = 0;
    QStringList created;
    QString ownerPhone;
    AttendanceSettings settings;
    int signOutAt = -1;
    int signInAt = -1;
    int restartAt = -1;
    int secondRestartAt = -1;
    bool signedOut = false;
    // An order whose first update the server refuses; its later rows wait behind it.
    std::optional<QString> refusedOrder;
    QString refusedKey;
    qsizetype refusedAt = -1;
    qsizetype blockedUntil = -1;

    void fault(const QString &what) { report.faults << what; }
    QString nextPhone() { return QStringLiteral("0244%1").arg(++counter, 6, 10, QLatin1Char('0')); }
};

void ScheduleShop::TearDown() {
    setWorkerJobDelayForTesting(nullptr);
    server.setSchedule(nullptr);
    SyncTest::TearDown();
}

// Every operation the device queued, and every attempt count it stored, kept beside the
// log by triggers: the log itself forgets a row once it is done.
void ScheduleShop::installRecorders() {
    auto install = [](DbConnection &c) {
        c.execScript(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS test_op_seen (op_id TEXT PRIMARY KEY, domain TEXT, public_id TEXT, verb TEXT);"
            "CREATE TABLE IF NOT EXISTS test_op_attempts (op_id TEXT, attempts INTEGER);"
            "CREATE TRIGGER IF NOT EXISTS test_op_seen_insert AFTER INSERT ON op_log BEGIN"
            " INSERT OR IGNORE INTO test_op_seen VALUES (NEW.op_id, NEW.domain, NEW.public_id, NEW.verb); END;"
            "CREATE TRIGGER IF NOT EXISTS test_op_attempts_update AFTER UPDATE OF attempts ON op_log BEGIN"
            " INSERT INTO test_op_attempts VALUES (NEW.op_id, NEW.attempts); END;"));
    };
    runTask(AppData::db().read(std::move(install)));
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
    startDevice();
}

SeedReport ScheduleShop::runSeed(quint64 seed) {
    closeClient();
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
    if (chance(run.script, 0.5)) run.refusedOrder = QString(); // the first order updated is refused

    // Each side's holdups come from a stream of its own, drawn as the work comes.
    auto workerDraws = std::make_shared<std::mt19937_64>(seed * 7919 + 1);
    setWorkerJobDelayForTesting([workerDraws] {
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
            request.path.startsWith(updatePath) &&
            (run.refusedOrder->isEmpty() || request.path.mid(updatePath.size()) == *run.refusedOrder)) {
            run.refusedOrder = request.path.mid(updatePath.size());
            run.refusedKey = request.idempotencyKey;
            run.refusedAt = server.requests().size() - 1;
            fate.refuse = 422;
            fate.refusalBody["message"] = "Refused on purpose";
            return fate;
        }
        fate.dropAfterApplying = write && chance(g, 0.05);
        return fate;
    });
    startDevice();

    try {
        AttendanceSettings settings;
        settings.shiftStart = QStringLiteral("00:00");
        settings.shiftEnd = QStringLiteral("23:59");
        run.settings = settings;
        runTask(AppData::attendanceSettings().save(settings));
        for (int i = 0; i < kSteps; ++i) {
            if (i == run.signOutAt) {
                run.report.steps << QStringLiteral("sign out");
                runTask(AuthRepository(client(), AuthTokenStore()).logout(), 60s);
                run.signedOut = true;
            }
            if (i == run.signInAt) {
                run.report.steps << QStringLiteral("sign in");
                const LoginResult result = runTask(AuthRepository(client(), AuthTokenStore()).login(run.ownerPhone, kPassword), 60s);
                if (result.message || result.offline) run.fault(QStringLiteral("sign-in refused: ") + result.message.value_or(QStringLiteral("offline")));
                run.signedOut = false;
            }
            if (i == run.restartAt || i == run.secondRestartAt) {
                run.report.steps << QStringLiteral("quit and restart");
                quitDevice();
                restartDevice();
                // What was stored before the quit, whatever the drain had still to do.
                checkLocal(run);
            }
            step(run);
            const int pause = chance(run.script, 0.1) ? between(run.script, 30, 90) : between(run.script, 0, 20);
            idle(std::chrono::milliseconds(pause));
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

void ScheduleShop::step(Run &run) {
    ShopModel &m = run.model;
    std::mt19937_64 &g = run.script;
    QStringList live;
    for (const QString &id : std::as_const(run.created))
        if (!m.orders[id].deleted) live << id;
    // Mostly the orders made last, whose rows are the ones on their way.
    const auto pick = [&g](const QStringList &ids) {
        return chance(g, 0.6) ? ids[ids.size() - 1 - below(g, int(std::min<qsizetype>(3, ids.size())))]
                              : ids[below(g, int(ids.size()))];
    };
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

    const int roll = below(g, 100);
    if (roll < 14) {
        run.report.steps << QStringLiteral("new order, new customer");
        newOrder(newCustomer());
    } else if (roll < 22) {
        run.report.steps << QStringLiteral("walk-in order");
        m.walkIns = true;
        newOrder(Customer::guest());
    } else if (roll < 28 && !phones.isEmpty()) {
        run.report.steps << QStringLiteral("order of a known customer");
        const std::optional<Customer> known = AppData::customers().byPhone(phones[below(g, int(phones.size()))]);
        if (known) newOrder(*known);
        else run.fault(QStringLiteral("a customer is missing from the list"));
    } else if (roll < 36) {
        run.report.steps << QStringLiteral("new order moved at once");
        const std::optional<Customer> known =
            chance(g, 0.5) || phones.isEmpty() ? std::optional<Customer>() : AppData::customers().byPhone(phones[0]);
        move(newOrder(known ? *known : newCustomer()));
    } else if (roll < 48 && !live.isEmpty()) {
        run.report.steps << QStringLiteral("status move");
        move(pick(live));
    } else if (roll < 60 && !live.isEmpty()) {
        run.report.steps << QStringLiteral("payment");
        const QString id = pick(live);
        const double amount = between(g, 1, 15);
        AppData::orders().recordPayment(id, amount);
        m.orders[id].paid += amount;
    } else if (roll < 70 && !live.isEmpty()) {
        run.report.steps << QStringLiteral("note edit");
        const QString id = pick(live);
        std::optional<Order> current = AppData::orders().byId(id);
        if (!current) return run.fault(QStringLiteral("order %1 is missing from the list").arg(id));
        current->notes = QStringLiteral("Note %1").arg(++run.counter);
        AppData::orders().update(*current);
        m.orders[id].notes = current->notes;
    } else if (roll < 74 && !live.isEmpty()) {
        run.report.steps << QStringLiteral("delete");
        const QString id = pick(live);
        AppData::orders().deleteOrder(id);
        m.orders[id].deleted = true;
    } else if (roll < 82 && !phones.isEmpty()) {
        run.report.steps << QStringLiteral("customer edit");
        const QString phone = phones[below(g, int(phones.size()))];
        std::optional<Customer> c = AppData::customers().byPhone(phone);
        if (!c) return run.fault(QStringLiteral("customer %1 is missing from the list").arg(phone));
        c->address = QStringLiteral("Street %1").arg(++run.counter);
        c->name = QStringLiteral("Customer %1 v%2").arg(phone.right(3)).arg(run.counter);
        AppData::customers().update(*c);
        m.customers[phone] = {c->name, c->address};
    } else if (roll < 85) {
        run.report.steps << QStringLiteral("new customer");
        AppData::customers().add(newCustomer());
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

// The faults stop, the refused row is sent again, and the log drains to the end.
void ScheduleShop::settle(Run &run) {
    server.setSchedule(nullptr);
    setWorkerJobDelayForTesting(nullptr);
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

void ScheduleShop::check(Run &run) {
    checkLocal(run);
    checkServer(run);
    checkOperations(run);
}

// Every edit the user made is in the database.
void ScheduleShop::checkLocal(Run &run) {
    const ShopModel &m = run.model;
    int live = 0;
    for (auto it = m.orders.cbegin(); it != m.orders.cend(); ++it) {
        const QString &id = it.key();
        const ShopModel::OrderFacts &want = *it;
        const std::optional<Order> got = AppData::orders().byId(id);
        if (want.deleted) {
            if (got) run.fault(QStringLiteral("deleted order %1 came back").arg(id));
            continue;
        }
        ++live;
        if (!got) {
            run.fault(QStringLiteral("order %1 is lost").arg(id));
            continue;
        }
        if (got->status != want.status)
            run.fault(QStringLiteral("order %1: status %2 stored, %3 made")
                          .arg(id, orderStatusName(got->status), orderStatusName(want.status)));
        if (got->notes != want.notes)
            run.fault(QStringLiteral("order %1: notes %2 stored, %3 made").arg(id, text(got->notes), text(want.notes)));
        if (!same(got->amount, want.amount) || got->items.size() != want.items)
            run.fault(QStringLiteral("order %1: amount or items changed").arg(id));
        if (!same(got->amountPaid, want.paid))
            run.fault(QStringLiteral("order %1: paid %2 stored, %3 made").arg(id).arg(got->amountPaid).arg(want.paid));
        if (want.customerPhone.isEmpty() ? !got->customer->isGuest() : got->customer->phone != want.customerPhone)
            run.fault(QStringLiteral("order %1: customer %2 stored").arg(id, got->customer->name));
    }
    if (AppData::orders().orders().size() != qsizetype(live))
        run.fault(QStringLiteral("%1 orders listed, %2 made").arg(AppData::orders().orders().size()).arg(live));

    for (auto it = m.customers.cbegin(); it != m.customers.cend(); ++it) {
        int listed = 0;
        for (const Customer &c : AppData::customers().customers()) listed += c.phone == it.key();
        const std::optional<Customer> got = AppData::customers().byPhone(it.key());
        if (listed != 1 || !got) {
            run.fault(QStringLiteral("customer %1 listed %2 times").arg(it.key()).arg(listed));
            continue;
        }
        if (got->name != it->name || got->address != it->address)
            run.fault(QStringLiteral("customer %1: %2 at %3 stored, %4 at %5 made")
                          .arg(it.key(), got->name, text(got->address), it->name, text(it->address)));
    }
    for (const QString &id : m.staff)
        if (!AppData::staff().byId(id)) run.fault(QStringLiteral("staff member %1 is lost").arg(id));
    for (auto it = m.shifts.cbegin(); it != m.shifts.cend(); ++it) {
        bool found = false;
        for (const AttendanceLog &log : AppData::staff().attendance()) {
            if (log.id != it.key()) continue;
            found = true;
            if (log.checkOut.has_value() != it.value())
                run.fault(QStringLiteral("shift %1: %2 stored").arg(it.key(), log.checkOut ? QStringLiteral("closed") : QStringLiteral("open")));
        }
        if (!found) run.fault(QStringLiteral("shift %1 is lost").arg(it.key()));
    }
}

// The server holds what this computer holds.
void ScheduleShop::checkServer(Run &run) {
    FakeShop &s = shop();
    QSet<QString> serverOrders;
    for (const Json &record : s.orders) serverOrders.insert(jsonText(record, "id"));
    QSet<QString> localOrders;
    for (const Order &local : AppData::orders().orders()) {
        localOrders.insert(local.id);
        const Json stored = serverRecord(s.orders, local.id);
        if (!stored.is_object()) continue;
        const Order server = RemoteOrdersService::orderFromBackend(stored);
        if (server.status != local.status || server.notes != local.notes || !same(server.amount, local.amount) ||
            server.items.size() != local.items.size())
            run.fault(QStringLiteral("order %1 differs: %2 %3 here, %4 %5 on the server")
                          .arg(local.id, orderStatusName(local.status), text(local.notes), orderStatusName(server.status),
                               text(server.notes)));
        if (!same(server.amountPaid, local.amountPaid))
            run.fault(QStringLiteral("order %1: paid %2 here, %3 on the server").arg(local.id).arg(local.amountPaid).arg(server.amountPaid));
        if (server.customer->id != local.customer->id)
            run.fault(QStringLiteral("order %1: customer \"%2\" here, \"%3\" on the server")
                          .arg(local.id, local.customer->id, server.customer->id));
    }
    for (const QString &id : localOrders - serverOrders) run.fault(QStringLiteral("order %1 never reached the server").arg(id));
    for (const QString &id : serverOrders - localOrders) run.fault(QStringLiteral("order %1 is only on the server").arg(id));

    QSet<QString> serverCustomers;
    for (const Json &record : s.customers) serverCustomers.insert(jsonText(record, "id"));
    QSet<QString> localCustomers;
    for (const Customer &local : AppData::customers().customers()) {
        localCustomers.insert(local.id);
        const Json stored = serverRecord(s.customers, local.id);
        if (!stored.is_object()) continue;
        if (jsonText(stored, "name") != local.name || jsonText(stored, "phone") != local.phone ||
            optionalJsonText(stored, "address") != local.address)
            run.fault(QStringLiteral("customer %1 differs: %2 at %3 here, %4 at %5 on the server")
                          .arg(local.id, local.name, text(local.address), jsonText(stored, "name"),
                               text(optionalJsonText(stored, "address"))));
    }
    if (s.customers.size() != size_t(AppData::customers().customers().size()))
        run.fault(QStringLiteral("%1 customers here, %2 on the server")
                      .arg(AppData::customers().customers().size())
                      .arg(s.customers.size()));
    for (const QString &id : localCustomers - serverCustomers)
        run.fault(QStringLiteral("customer \"%1\" never reached the server").arg(id));
    for (const QString &id : serverCustomers - localCustomers)
        run.fault(QStringLiteral("customer \"%1\" is only on the server").arg(id));

    QSet<QString> serverStaff;
    for (const Json &record : s.staff) serverStaff.insert(jsonText(record, "id"));
    QSet<QString> localStaff;
    for (const StaffMember &member : AppData::staff().members()) localStaff.insert(member.id);
    if (serverStaff != localStaff) run.fault(QStringLiteral("the staff differ"));

    QHash<QString, bool> serverShifts;
    for (const Json &record : s.attendance)
        serverShifts.insert(jsonText(record, "id"), optionalJsonText(record, "checkOut").has_value());
    QHash<QString, bool> localShifts;
    for (const AttendanceLog &log : AppData::staff().attendance()) localShifts.insert(log.id, log.checkOut.has_value());
    if (serverShifts != localShifts) run.fault(QStringLiteral("the shifts differ"));
}

// Each operation applied once, sent as often as its attempts say, and none of a
// blocked record sent.
void ScheduleShop::checkOperations(Run &run) {
    QHash<QString, SeenOp> seen;
    QHash<QString, int> attempts;
    auto read = [&seen, &attempts](DbConnection &c) {
        c.query(QStringLiteral("SELECT op_id, domain, IFNULL(public_id, ''), verb FROM test_op_seen"), {},
                [&](PreparedStatement &row) {
                    const auto textAt = [&row](int column) { return std::get<QString>(row.value(column)); };
                    seen.insert(textAt(0), {textAt(1), textAt(2), textAt(3)});
                });
        c.query(QStringLiteral("SELECT op_id, MAX(attempts) FROM test_op_attempts GROUP BY op_id"), {},
                [&](PreparedStatement &row) {
                    attempts.insert(std::get<QString>(row.value(0)), int(std::get<qint64>(row.value(1))));
                });
    };
    runTask(AppData::db().read(read));

    QHash<QString, int> sent;
    const QList<RecordedRequest> requests = server.requests();
    for (const RecordedRequest &r : requests)
        if (!r.idempotencyKey.isEmpty()) ++sent[r.idempotencyKey];

    QSet<QString> applied;
    for (const QString &key : server.appliedKeys()) {
        if (applied.contains(key)) run.fault(QStringLiteral("operation %1 applied twice").arg(key));
        applied.insert(key);
        if (!seen.contains(key)) run.fault(QStringLiteral("the server applied %1, which was never queued").arg(key));
    }
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        const QString what = QStringLiteral("%1 %2 of %3 (%4)").arg(it->domain, it->verb, it->publicId, it.key());
        if (!applied.contains(it.key())) run.fault(QStringLiteral("never applied: ") + what);
        if (attempts.value(it.key()) != sent.value(it.key()))
            run.fault(QStringLiteral("%1 attempts counted, %2 sent: %3")
                          .arg(attempts.value(it.key()))
                          .arg(sent.value(it.key()))
                          .arg(what));
    }
    if (run.refusedAt >= 0) {
        for (qsizetype i = run.refusedAt + 1; i < run.blockedUntil && i < requests.size(); ++i) {
            const SeenOp op = seen.value(requests[i].idempotencyKey);
            if (op.domain == QLatin1String("orders") && op.publicId == *run.refusedOrder)
                run.fault(QStringLiteral("a %1 of the blocked order %2 was sent").arg(op.verb, op.publicId));
        }
    }
}

} // namespace corvela::test
