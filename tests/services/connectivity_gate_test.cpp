/*
 * Checks that ConnectivityGate turns each reported list of connection kinds into one online value
 * for its listeners. A scripted monitor takes the place of the process-wide one before a test
 * builds its gate; what the test sends goes through the monitor to the gate and on to the
 * callback, for as long as the callback's context lives.
 */
#include "core/network/connectivity_gate.h"

#include <gtest/gtest.h>

using namespace corvela;

namespace {

class ScriptedMonitor : public ConnectivityMonitor {
public:
    void send(const QList<ConnectionKind> &kinds) { report(kinds); }
};

class ConnectivityGateTest : public ::testing::Test {
protected:
    void SetUp() override { ConnectivityMonitor::setInstanceForTesting(&monitor); }
    // The monitor is a member of the fixture, so the static pointer must be cleared before it is
    // destroyed.
    void TearDown() override { ConnectivityMonitor::setInstanceForTesting(nullptr); }
    ScriptedMonitor monitor;
};

TEST_F(ConnectivityGateTest, OneValuePerReportedChange) {
    monitor.send({ConnectionKind::wifi});
    ConnectivityGate gate;
    QList<bool> values;
    QObject context;
    gate.watchOnline(&context, [&](bool online) { values << online; });
    EXPECT_TRUE(values.isEmpty()) << "no value for the state at the moment of listening";

    monitor.send({ConnectionKind::none});
    monitor.send({ConnectionKind::none}); // unchanged: not reported again
    monitor.send({ConnectionKind::wifi, ConnectionKind::none});
    monitor.send({});
    monitor.send({ConnectionKind::ethernet});
    monitor.send({ConnectionKind::mobile});
    // Six reports give five values, as the repeated one is dropped. Going from ethernet to mobile
    // still gives a second true: a change of kind is passed on even when the online value stays
    // the same.
    EXPECT_EQ(values, (QList<bool>{false, true, false, true, true}));
}

TEST_F(ConnectivityGateTest, ListenersStopWithTheirContext) {
    ConnectivityGate gate;
    QList<bool> values;
    {
        QObject context;
        gate.watchOnline(&context, [&](bool online) { values << online; });
        monitor.send({ConnectionKind::none});
    }
    // The context has been destroyed, so this report must not reach the list.
    monitor.send({ConnectionKind::wifi});
    EXPECT_EQ(values, QList<bool>{false});
}

TEST(ConnectivityGate, OnlineWhenAnyKindIsNotNone) {
    EXPECT_TRUE(ConnectivityGate::isOnline({ConnectionKind::wifi, ConnectionKind::none}));
    EXPECT_FALSE(ConnectivityGate::isOnline({}));
    EXPECT_FALSE(ConnectivityGate::isOnline({ConnectionKind::none, ConnectionKind::none}));
}

TEST(ConnectivityMonitor, ThePlatformMonitorLoadsWithoutFailing) {
    // Without a scripted monitor the platform's own is used. Its state depends on the machine, so
    // only the construction is tested.
    ConnectivityMonitor::setInstanceForTesting(nullptr);
    ConnectivityGate gate;
    SUCCEED();
}

} // namespace
