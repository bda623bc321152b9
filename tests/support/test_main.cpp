// GoogleTest main for every test executable: a private home, a fixed time zone and a
// QApplication on the offscreen platform.

#include "core/data/app_data.h"
#include "core/network/api_client.h"
#include "core/network/server_reach.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QNetworkAccessManager>
#include <QThreadPool>

namespace {

// What one test learned of the server's reach is not the next one's.
class ForgetServerReach : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { corvela::forgetServerReachForTesting(); }
};

} // namespace

int main(int argc, char **argv) {
    corvela::test::prepareProcess();
    QApplication::setApplicationName(QStringLiteral("Corvela"));
    QApplication::setOrganizationName(QStringLiteral("Corvela"));
    QApplication app(argc, argv);
    if (!corvela::test::isChildProcess()) corvela::test::resetFolders();
    // The application binds its HTTP clients to the facade's shop at start-up; so do the tests.
    corvela::ApiClient::setBoundShop([] { return corvela::AppData::cacheOwner(); });
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetServerReach);
    const int result = RUN_ALL_TESTS();
    // Let Qt's network and lookup threads finish their teardown while the application
    // still exists, so the leak check at exit sees only our own leaks.
    qDeleteAll(app.findChildren<QNetworkAccessManager *>(Qt::FindDirectChildrenOnly));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
