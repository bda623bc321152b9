#include "sync_fixture.h"

#include <QProcess>

using namespace corvela;
using namespace corvela::test;

namespace {

const char kPortVar[] = "CORVELA_SYNC_TEST_PORT";
const char kTenantVar[] = "CORVELA_SYNC_TEST_TENANT";
constexpr int kOrders = 12;

QCoro::Task<bool> noImport(AppDatabase &, LocalStore &) { co_return true; }
QCoro::Task<void> noCleanup(AppDatabase &) { co_return; }

// Run only as the child of the test below, which kills it in the middle of a drain.
TEST(SyncCrashChild, DISABLED_DrainUntilKilled) {
    runTask(LocalStore::init());
    AppData::setStartupChores(noImport, noCleanup);
    runTask(AppData::init());
    AppData::setCacheOwner(qEnvironmentVariable(kTenantVar));
    OpLogSync::setClientFactory([] {
        HttpOptions o;
        o.baseUrl = QUrl(QStringLiteral("https://127.0.0.1:") + qEnvironmentVariable(kPortVar));
        o.extraCaCertPath = FakeShopServer::defaultCertificatePath();
        return ApiClient(o);
    });
    runTask(OpLogSync::drainAll(), std::chrono::minutes(5));
}

class SyncCrashTest : public SyncTest {};

TEST_F(SyncCrashTest, KillDuringADrainThenRestartDoublesNothing) {
    for (int i = 0; i < kOrders; ++i) {
        const QString id = QStringLiteral("TR-K%1").arg(i);
        AppData::recordNewOrder(order(id, 50, QStringLiteral("CUS-K%1").arg(i)));
        AppData::orders().recordPayment(id, 20);
    }
    flush();
    const int queued = int(ops().size());
    runTask(AppData::db().close());
    AppData::resetForTesting();

    // The change of the request in the middle reaches the server; its answer never
    // reaches the killed device.
    const int middle = queued / 2;
    server.holdAt(middle);
    qputenv(kPortVar, QByteArray::number(server.port()));
    qputenv(kTenantVar, tenant.toUtf8());
    QProcess *child = startChild(QStringLiteral("SyncCrashChild.DISABLED_DrainUntilKilled"));
    const bool reached = waitUntil([&] { return server.heldCount() == 1; }, std::chrono::seconds(120));
    child->kill(); // SIGKILL: no clean-up of any kind
    child->waitForFinished(10000);
    delete child;
    ASSERT_TRUE(reached);
    server.applyHeldWithoutAnswer();
    EXPECT_EQ(int(server.requests().size()), middle + 1);

    // The restart: the same database, a new engine.
    AppData::setStartupChores(noImport, noCleanup);
    runTask(AppData::init());
    AppData::setCacheOwner(tenant);
    ASSERT_EQ(int(ops().size()), queued - middle) << "the rows sent before the kill are gone";
    for (int round = 0; round < 3 && !ops().empty(); ++round) drain();
    EXPECT_TRUE(ops().empty());
    ASSERT_EQ(shop().orders.size(), size_t(kOrders));
    for (const Json &stored : shop().orders) EXPECT_DOUBLE_EQ(stored["amountPaid"].get<double>(), 20) << stored["id"];
    EXPECT_EQ(shop().customers.size(), size_t(kOrders));
}

} // namespace
