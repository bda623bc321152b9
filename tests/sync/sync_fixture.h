#pragma once

// The application's data on a real database, an owner signed in against the fake shop
// server, and the sync engine pointed at that server with small timings.

#include "core/data/app_data.h"
#include "core/data/local_store.h"
#include "core/db/app_database.h"
#include "core/db/worker_delay.h"
#include "core/network/connectivity_gate.h"
#include "core/sync/op_log_sync.h"
#include "core/sync/op_log_sync_notifier.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/drift_orders_repository.h"
#include "fake_shop_server.h"
#include "plain_startup.h"
#include "run_task.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>
#include <random>

namespace corvela::test {

class ScriptedMonitor : public ConnectivityMonitor {
public:
    void send(const QList<ConnectionKind> &kinds) { report(kinds); }
};

class SyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        ConnectivityMonitor::setInstanceForTesting(&monitor);
        ASSERT_NE(server.start(), 0);
        openClient();
    }

    // A new shop on the server and a fresh device signed in to it.
    void openClient() {
        resetFolders();
        OpLogSync::resetForTesting();
        LocalStore::resetForTesting();
        AppData::resetForTesting();
        skipStartupChores();
        server.clearFaults();
        server.clearRequests();
        tenant = server.addShop(QStringLiteral("0240000001"), QStringLiteral("pass-1234"));
        owner = server.shop(tenant)->users.first();
        runTask(LocalStore::init());
        runTask(AppData::init());
        runTask(AuthTokenStore().writeTokens(server.tokenFor(tenant, owner)));
        AppData::setCacheOwner(tenant);
        OpLogSync::setClientFactory([this] { return client(); });
        // Long waits unless a test scales them: only explicit drains run.
        OpLogSync::setTimings({std::chrono::milliseconds(5), std::chrono::minutes(10), std::chrono::minutes(300)});
    }

    void TearDown() override {
        closeClient();
        ConnectivityMonitor::setInstanceForTesting(nullptr);
    }

    void closeClient() {
        setWorkerJobDelayForTesting({});
        OpLogSync::stop();
        waitUntil([] { return !OpLogSync::isSyncing(); });
        if (AppData::hasDatabase() && !AppData::db().isClosed()) {
            try {
                runTask(AppData::flush());
            } catch (...) {
            }
            runTask(AppData::db().close());
        }
        OpLogSync::resetForTesting();
        AppData::resetForTesting();
        LocalStore::resetForTesting();
    }

    HttpOptions options() {
        HttpOptions o;
        o.receiveTimeout = receiveTimeout;
        o.baseUrl = server.baseUrl();
        o.extraCaCertPath = FakeShopServer::defaultCertificatePath();
        return o;
    }
    ApiClient client() { return ApiClient(options()); }
    FakeShop &shop() { return *server.shop(tenant); }
    // The shop-profile requests the server has had.
    int shopPuts() const { return int(server.requestsTo(QStringLiteral("PUT"), QStringLiteral("/api/v1/shop")).size()); }

    // Every database worker job waits a seeded random time up to `most` first.
    static void delayWorker(unsigned seed, std::chrono::milliseconds most) {
        auto rng = std::make_shared<std::mt19937>(seed);
        setWorkerJobDelayForTesting([rng, most]() -> std::chrono::microseconds {
            return std::chrono::microseconds(std::uniform_int_distribution<qint64>(0, most.count() * 1000)(*rng));
        });
    }
    // Lets the event loop run for that long.
    static void pause(std::chrono::milliseconds time) {
        waitUntil([] { return false; }, time);
    }

    // Sends everything stored before the call, also when a drain was already under way.
    static void drain() { runTask(OpLogSync::drainAll()); }
    static void flush() { runTask(AppData::flush()); }
    static std::vector<OpLogEntry> ops() { return runTask(AppData::db().pendingOps()); }
    static std::optional<OpLogEntry> op(const QString &opId) { return runTask(AppData::db().opById(opId)); }
    static OpLogEntry lastOp() {
        const auto rows = ops();
        if (rows.empty()) throw std::runtime_error("no operation queued");
        return rows.back();
    }

    // A row written straight into the log, as another writer or an older version would.
    static void queueRaw(const QString &opId, const QString &domain, const std::optional<QString> &publicId,
                         const QString &verb, const Json &payload) {
        queueRawText(opId, domain, publicId, verb, QString::fromStdString(payload.dump()));
    }
    static void queueRawText(const QString &opId, const QString &domain, const std::optional<QString> &publicId,
                             const QString &verb, const QString &payloadText) {
        auto insert = [=](DbConnection &c) {
            OpLogCompanion row;
            row.opId = opId;
            row.domain = domain;
            row.publicId = publicId;
            row.verb = verb;
            row.payloadJson = payloadText;
            static const OpLogTable table;
            c.insert(table, row);
        };
        runTask(AppData::db().read(std::move(insert)));
    }

    static Customer customer(const QString &id, const QString &name = QStringLiteral("Ama Mensah")) {
        Customer c;
        c.id = id;
        c.name = name;
        c.phone = QStringLiteral("0244000111");
        return c;
    }
    static Order order(const QString &id, double amount = 40, const QString &customerId = QStringLiteral("CUS-0001")) {
        Order o;
        o.id = id;
        o.customer = customer(customerId);
        o.date = QStringLiteral("Mar 2025, 14:05pm");
        o.status = OrderStatus::Pending;
        o.amount = amount;
        o.progress = 5;
        OrderItem item;
        item.name = QStringLiteral("Shirt");
        item.price = amount;
        o.items << item;
        return o;
    }
    // The server's copy of a record by identifier, or null.
    static Json serverRecord(const Json &list, const QString &id) {
        for (const Json &record : list)
            if (record.value("id", std::string()) == id.toStdString()) return record;
        return nullptr;
    }
    int requestsWithKey(const QString &key) const {
        int n = 0;
        for (const RecordedRequest &r : server.requests())
            if (r.idempotencyKey == key) ++n;
        return n;
    }

public:
    std::chrono::milliseconds receiveTimeout{30000};
    ScriptedMonitor monitor;
    FakeShopServer server;
    QString tenant;
    FakeUser owner;
};

} // namespace corvela::test
