// What a drain costs as the shop and the queue grow: for each count of orders already
// on this computer, each count of queued operations and each kind of operation, the sync
// engine drains the queue to the fake shop server, and a bare loop sends the same
// requests (same bodies, same network manager) to a fresh shop of the same server. Also
// the local writes, alone, with the queue full: a status move, and a new order with a new
// customer (each queued, stored and flushed).
//
//   bench_sync_scale [--orders=0,10000,100000] [--queued=200,2000,10000]
//                    [--kinds=create,rekey,status,payment] [--rounds=1] [--profile=20,120]
//
// Under `valgrind --tool=callgrind --instr-atstart=no`, --profile
// counts instructions for the drain's and the bare loop's operations from the first number
// up to the second only (a dump each, "engine" and "bare"), and for the timed writes
// ("writes"): a count repeats under any load, where wall time does not.
//
// A "create" names a customer the server already holds; a "rekey" names one it does not,
// so each answer gives the customer the server's own identifier and the client re-keys it.
//
// Status moves and payments act on orders already on this computer, so they run only
// where there are at least as many orders as queued operations.

#include "core/data/app_data.h"
#include "core/data/local_store.h"
#include "core/db/app_database.h"
#include "core/db/db_connection.h"
#include "core/network/auth_token_store.h"
#include "core/sync/op_log_sync.h"
#include "core/sync/op_log_sync_notifier.h"
#include "fake_shop_server.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/orders/data/remote_orders_service.h"
#include "features/orders/models/order_status.h"

#include "bench_support.h"
#include "run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "callgrind_marks.h"

using namespace corvela;

namespace {

QCoro::Task<bool> noImport(AppDatabase &, LocalStore &) { co_return true; }
QCoro::Task<void> noCleanup(AppDatabase &) { co_return; }

enum class Kind { Create, Rekey, Status, Payment };

const char *kindName(Kind kind) {
    switch (kind) {
    case Kind::Create: return "create";
    case Kind::Rekey: return "rekey";
    case Kind::Status: return "status";
    case Kind::Payment: return "payment";
    }
    return "";
}

struct Sizes {
    QList<int> orders{0, 10'000, 100'000};
    QList<int> queued{200, 2'000, 10'000};
    QList<Kind> kinds{Kind::Create, Kind::Rekey, Kind::Status, Kind::Payment};
    int rounds = 1;
    // The operations counted under callgrind, [from, to); none when empty.
    int profileFrom = 0;
    int profileTo = 0;
};

// The counted stretch of a run: instructions from its `from`-th operation to its `to`-th.
class Profile {
public:
    Profile(const Sizes &sizes, const char *name) : from_(sizes.profileFrom), to_(sizes.profileTo), name_(name) {}
    Profile(int from, int to, const char *name) : from_(from), to_(to), name_(name) {}
    ~Profile() { stop(); }
    // `done` operations are over.
    void at(int done) {
        if (from_ >= to_) return;
        if (done == from_ && !on_) {
            on_ = true;
            CALLGRIND_ZERO_STATS;
            CALLGRIND_START_INSTRUMENTATION;
        } else if (done == to_) {
            stop();
        }
    }
    void stop() {
        if (!on_) return;
        on_ = false;
        CALLGRIND_DUMP_STATS_AT(name_);
        CALLGRIND_STOP_INSTRUMENTATION;
    }

private:
    int from_;
    int to_;
    const char *name_;
    bool on_ = false;
};

QList<int> numbers(const QString &list) {
    QList<int> out;
    for (const QString &part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) out << part.trimmed().toInt();
    return out;
}

Sizes parse(int argc, char **argv) {
    Sizes sizes;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const QString value = arg.section(QLatin1Char('='), 1);
        if (arg.startsWith(QLatin1String("--orders="))) sizes.orders = numbers(value);
        else if (arg.startsWith(QLatin1String("--rounds="))) sizes.rounds = std::max(1, value.toInt());
        else if (arg.startsWith(QLatin1String("--queued="))) sizes.queued = numbers(value);
        else if (arg.startsWith(QLatin1String("--profile="))) {
            const QList<int> range = numbers(value);
            sizes.profileFrom = range.value(0);
            sizes.profileTo = range.value(1);
        }
        else if (arg.startsWith(QLatin1String("--kinds="))) {
            sizes.kinds.clear();
            for (const QString &k : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                if (k == QLatin1String("create")) sizes.kinds << Kind::Create;
                else if (k == QLatin1String("rekey")) sizes.kinds << Kind::Rekey;
                else if (k == QLatin1String("status")) sizes.kinds << Kind::Status;
                else if (k == QLatin1String("payment")) sizes.kinds << Kind::Payment;
            }
        }
    }
    return sizes;
}

// As the facade bench fills a shop: `orders` orders of 3 items, a fifth as many customers.
QString fillScript(int orders) {
    const int customers = std::max(orders / 5, 1);
    QString script = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO customers (uuid, public_id, name, phone, tier, address, outstanding_balance, total_orders, "
        "last_order_date, updated_at) SELECT printf('c%06d', i), printf('CUS-%08d', i), printf('Customer %d', i), "
        "printf('0244%06d', i), 'Regular', 'Osu, Accra', 0.0, 5, 'Mar 2025', 1741000000 FROM n;")
                         .arg(customers);
    if (orders > 0) {
        script += QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO orders (uuid, public_id, customer_uuid, date_str, status, amount, amount_paid, created_by, "
            "progress, pickup_date, pickup_time_slot, notes, updated_at) SELECT printf('o%06d', i), "
            "printf('TR-%08d', i), printf('c%06d', i % %2 + 1), 'Mar 2025, 14:05pm', 'Washing', i * 1.5, 10.0, 'Ama', "
            "45.0, '2025-03-20', '10:00 - 12:00', 'no starch', 1741000000 + i FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %3) "
            "INSERT INTO order_items (uuid, order_uuid, name, service, price, quantity_label, icon_code_point, "
            "updated_at) SELECT printf('i%06d', i), printf('o%06d', i / 3 + 1), 'Shirt', 'washAndFold,ironing', 12.5, "
            "'3 kg', 59457, 1741000000 FROM n;")
                      .arg(orders)
                      .arg(customers)
                      .arg(orders * 3 - 1);
    }
    script += QStringLiteral(
        "INSERT INTO sync_state (key, value) VALUES ('prefs_migrated_v1', '1'), ('demo_cleanup_v1', '1');");
    return script;
}

void removeFile(const QString &path) {
    for (const char *suffix : {"", "-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
}

// A filled shop kept aside, copied over the default database before each run.
QString filledTemplate(int orders) {
    const QString name = QStringLiteral("template_%1").arg(orders);
    const QString path = AppDatabase::filePathFor(name);
    removeFile(path);
    AppDatabase db(name);
    const QString script = fillScript(orders);
    auto fill = [script](DbConnection &c) { c.execScript(script); };
    test::runTask(db.transaction(fill), std::chrono::minutes(10));
    auto checkpoint = [](DbConnection &c) { c.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")); };
    test::runTask(db.read(checkpoint));
    test::runTask(db.close());
    return path;
}

Order newOrder(int i, int customers) {
    Order o;
    o.id = QStringLiteral("TR-B%07d").arg(i);
    o.customer.edit().id = QStringLiteral("CUS-%1").arg(i % customers + 1, 8, 10, QLatin1Char('0'));
    o.customer.edit().name = QStringLiteral("Customer %1").arg(i % customers + 1);
    o.customer.edit().phone = QStringLiteral("0244%1").arg(i % customers + 1, 6, 10, QLatin1Char('0'));
    o.date = QStringLiteral("Mar 2025, 14:05pm");
    o.amount = 37.5;
    o.progress = 5;
    for (int k = 0; k < 3; ++k) {
        OrderItem item;
        item.name = QStringLiteral("Shirt");
        item.price = 12.5;
        o.items << item;
    }
    return o;
}

// The shop's server runs on a thread of its own, as a real one runs elsewhere: on the
// client's thread it would queue its work behind the engine's and charge it to the engine.
struct Server {
    QThread thread;
    test::FakeShopServer *server = nullptr;
    HttpOptions options;

    Server() {
        thread.setObjectName(QStringLiteral("shop server"));
        thread.start();
        server = new test::FakeShopServer;
        server->moveToThread(&thread);
        onServer([this] { server->start(); });
        options.baseUrl = server->baseUrl();
        options.extraCaCertPath = test::FakeShopServer::defaultCertificatePath();
    }
    ~Server() {
        onServer([this] {
            server->stop();
            delete server;
        });
        thread.quit();
        thread.wait();
    }
    // Runs on the server's thread, between the runs: no request is out then.
    template <typename F> void onServer(F &&work) {
        QMetaObject::invokeMethod(server, std::forward<F>(work), Qt::BlockingQueuedConnection);
    }
    ApiClient client() const { return ApiClient(options); }
    // A shop of its own, signed in, holding `orders` as the server's copies and the
    // customers of `customersOf` under the shop's identifiers: an answer re-keys only a
    // customer the server does not hold.
    QString newShop(const QList<Order> &orders, const QList<Order> &customersOf) {
        QString tenant;
        QString token;
        onServer([&] {
            tenant = server->addShop(QStringLiteral("0240000001"), QStringLiteral("pass-1234"));
            test::FakeShop *shop = server->shop(tenant);
            token = server->tokenFor(tenant, shop->users.first());
            QSet<QString> known;
            for (const Order &order : customersOf)
                if (!order.customer->id.isEmpty() && !known.contains(order.customer->id)) {
                    known.insert(order.customer->id);
                    shop->customers.push_back(order.customer->toJson());
                }
            for (const Order &order : orders) {
                Json stored = order.toJson();
                stored["amountPaid"] = order.amountPaid;
                stored["createdBy"] = "0240000001";
                shop->orders.push_back(std::move(stored));
            }
        });
        test::runTask(AuthTokenStore().writeTokens(token));
        return tenant;
    }
};

// One request per operation, as the engine would send it.
QCoro::Task<void> bareLoop(ApiClient client, Kind kind, QList<Order> orders, Profile *profile) {
    RemoteOrdersService remote(std::move(client));
    int n = 0;
    for (const Order &order : orders) {
        profile->at(n);
        const QString key = QStringLiteral("KEY-%1").arg(++n);
        if (kind == Kind::Create || kind == Kind::Rekey) {
            auto send = remote.create(order, key);
            co_await send;
        } else if (kind == Kind::Status) {
            auto send = remote.update(order, key);
            co_await send;
        } else {
            auto send = remote.recordPayment(order.id, key, 5.0);
            co_await send;
        }
    }
    profile->at(n);
}

struct Figures {
    double engineMs = 0;    // per operation
    double bareMs = 0;      // per operation
    double statusWriteMs = -1; // one status move queued, stored and flushed (median)
    double statusWriteBestMs = -1; // the quickest of them: a busy machine wakes the worker late
    double newOrderWriteMs = -1; // a new order with a new customer, queued, stored and flushed (median)
    bool drained = true;
};

// A new order for a customer met at the counter, as the order form records it.
Order walkInOrder(int i) {
    Order o = newOrder(i, 1);
    o.id = QStringLiteral("TR-W%1").arg(i, 7, 10, QLatin1Char('0'));
    o.customer = Customer();
    o.customer.edit().id = QStringLiteral("CUS-W%1").arg(i, 7, 10, QLatin1Char('0'));
    o.customer.edit().name = QStringLiteral("Walk-in %1").arg(i);
    o.customer.edit().phone = QStringLiteral("0209%1").arg(i, 6, 10, QLatin1Char('0'));
    return o;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Figures runOne(Server &s, const Sizes &sizes, const QString &templatePath, int orders, int queued, Kind kind) {
    Figures f;
    const QString live = AppDatabase::filePathFor(AppData::kDefaultDatabase);
    removeFile(live);
    QFile::copy(templatePath, live);
    AppData::resetForTesting();
    test::runTask(AppData::init(), std::chrono::minutes(10));
    const int customers = std::max(orders / 5, 1);

    // The orders acted on, and what the bare loop sends for them.
    const bool creates = kind == Kind::Create || kind == Kind::Rekey;
    QList<Order> targets;
    if (creates) {
        // At the counter the customer is taken from the shop's list.
        for (int i = 0; i < queued; ++i) {
            Order order = newOrder(i, customers);
            if (const auto known = AppData::customers().byId(order.customer->id)) order.customer = *known;
            targets << order;
        }
    } else {
        const QList<Order> &listed = AppData::orders().orders();
        for (int i = 0; i < queued && i < listed.size(); ++i) targets << listed[i];
    }
    QList<Order> sent = targets;
    if (kind == Kind::Status)
        for (Order &order : sent) setOrderStatus(order, OrderStatus::Ready);

    // Without the customers on the server, each create's answer re-keys its customer.
    const QList<Order> serverCustomers = kind == Kind::Rekey ? QList<Order>() : targets;
    s.newShop(creates ? QList<Order>() : targets, serverCustomers);

    // Queue the operations; the first status moves are each timed to their flush.
    constexpr int kTimedWrites = 50;
    std::vector<double> writes;
    for (int i = 0; i < sent.size(); ++i) {
        const Order &order = sent[i];
        if (creates) {
            AppData::orders().addFirst(order);
        } else if (kind == Kind::Payment) {
            AppData::orders().recordPayment(order.id, 5.0);
        } else if (i < kTimedWrites) {
            QElapsedTimer timer;
            timer.start();
            AppData::orders().update(order);
            test::runTask(AppData::flush(), std::chrono::minutes(60));
            writes.push_back(double(timer.nsecsElapsed()) / 1e6);
        } else {
            AppData::orders().update(order);
        }
    }
    test::runTask(AppData::flush(), std::chrono::minutes(60));

    // New orders with new customers, each timed to its flush with the queue full; their
    // rows leave the log again, so that the drain sends the queued kind only.
    std::vector<double> newOrders;
    {
        Profile profile(0, sizes.profileTo > sizes.profileFrom ? kTimedWrites : 0, "writes");
        profile.at(0);
        for (int i = 0; i < kTimedWrites; ++i) {
            const Order order = walkInOrder(i);
            QElapsedTimer timer;
            timer.start();
            AppData::recordNewOrder(order);
            test::runTask(AppData::flush(), std::chrono::minutes(60));
            newOrders.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    f.newOrderWriteMs = median(newOrders);
    auto unqueue = [](DbConnection &c) {
        c.exec(QStringLiteral("DELETE FROM op_log WHERE public_id LIKE 'TR-W%' OR public_id LIKE 'CUS-W%'"));
    };
    test::runTask(AppData::db().transaction(unqueue));
    if (!writes.empty()) {
        // The median: the first lookup of an order maps the list once.
        std::sort(writes.begin(), writes.end());
        f.statusWriteMs = writes[writes.size() / 2];
        f.statusWriteBestMs = writes.front();
    }

    QElapsedTimer timer;
    {
        Profile profile(sizes, "engine");
        QObject watch;
        QObject::connect(OpLogSync::notifier(), &OpLogSyncNotifier::completedRevisionChanged, &watch,
                         [&profile, first = OpLogSync::completedRevision()](int revision) {
                             profile.at(revision - first);
                         });
        profile.at(0);
        timer.start();
        test::runTask(OpLogSync::drainAll(), std::chrono::minutes(60));
        f.engineMs = double(timer.nsecsElapsed()) / 1e6 / queued;
    }
    f.drained = test::runTask(AppData::db().opCount()) == 0;

    s.newShop(creates ? QList<Order>() : targets, serverCustomers);
    {
        Profile profile(sizes, "bare");
        timer.restart();
        test::runTask(bareLoop(s.client(), kind, sent, &profile), std::chrono::minutes(60));
    }
    f.bareMs = double(timer.nsecsElapsed()) / 1e6 / queued;

    test::runTask(AppData::db().close());
    AppData::resetForTesting();
    return f;
}

} // namespace

int main(int argc, char **argv) {
    const bench::IsolatedHome home(argc, argv);
    const Sizes sizes = parse(argc, argv);

    Server s;
    AppData::setStartupChores(noImport, noCleanup);
    OpLogSync::setClientFactory([&s] { return s.client(); });

    std::printf("%8s %7s %-8s %12s %12s %8s %13s %22s %15s\n", "orders", "queued", "kind", "engine ms/op", "bare ms/op",
                "ratio", "(min - max)", "status write ms (best)", "new order ms");
    std::fflush(stdout);
    for (int orders : sizes.orders) {
        const QString templatePath = filledTemplate(orders);
        for (Kind kind : sizes.kinds) {
            for (int queued : sizes.queued) {
                if (kind != Kind::Create && kind != Kind::Rekey && queued > orders) continue;
                // Rounds alternate the engine and the bare loop; the medians are shown, as
                // a shared machine slows one run now and then. The ratio is the median of
                // each round's own: a round's two runs meet the machine in the same state.
                std::vector<Figures> runs;
                for (int r = 0; r < sizes.rounds; ++r) runs.push_back(runOne(s, sizes, templatePath, orders, queued, kind));
                auto median = [&runs](double Figures::*field) {
                    std::vector<double> values;
                    for (const Figures &run : runs) values.push_back(run.*field);
                    std::sort(values.begin(), values.end());
                    return values[values.size() / 2];
                };
                std::vector<double> ratios;
                for (const Figures &run : runs) ratios.push_back(run.engineMs / run.bareMs);
                std::sort(ratios.begin(), ratios.end());
                Figures f = runs.front();
                f.engineMs = median(&Figures::engineMs);
                f.bareMs = median(&Figures::bareMs);
                f.statusWriteMs = median(&Figures::statusWriteMs);
                f.statusWriteBestMs = median(&Figures::statusWriteBestMs);
                f.newOrderWriteMs = median(&Figures::newOrderWriteMs);
                for (const Figures &run : runs) f.drained = f.drained && run.drained;
                const QByteArray write = f.statusWriteMs < 0 ? QByteArray("-")
                                                             : QByteArray::number(f.statusWriteMs, 'f', 2) + " (" +
                                                                   QByteArray::number(f.statusWriteBestMs, 'f', 2) + ")";
                const QByteArray spread = "(" + QByteArray::number(ratios.front(), 'f', 2) + " - " +
                                          QByteArray::number(ratios.back(), 'f', 2) + ")";
                std::printf("%8d %7d %-8s %12.2f %12.2f %8.2f %13s %22s %15.2f%s\n", orders, queued, kindName(kind),
                            f.engineMs, f.bareMs, ratios[ratios.size() / 2], spread.constData(), write.constData(),
                            f.newOrderWriteMs,
                            f.drained ? "" : "  (the log did not drain)");
                std::fflush(stdout);
            }
        }
        removeFile(templatePath);
    }
    return 0;
}
