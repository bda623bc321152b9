/*
 * Carries network changes from Qt to listeners as online or offline values. The platform monitor
 * turns reachability and transport into a list of kinds, report() drops repeats, and each gate
 * reduces the rest to a bool. A gate binds to the monitor current at its construction, so a test
 * monitor has to be installed first.
 */
#include "core/network/connectivity_gate.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QNetworkInformation>
#include <QPointer>

namespace corvela {

Q_LOGGING_CATEGORY(lcConnectivity, "corvela.connectivity")

namespace {

ConnectionKind kindOf(QNetworkInformation::TransportMedium medium) {
    switch (medium) {
    case QNetworkInformation::TransportMedium::Ethernet: return ConnectionKind::ethernet;
    case QNetworkInformation::TransportMedium::Cellular: return ConnectionKind::mobile;
    case QNetworkInformation::TransportMedium::WiFi: return ConnectionKind::wifi;
    case QNetworkInformation::TransportMedium::Bluetooth: return ConnectionKind::bluetooth;
    // An unknown medium still counts as a connection, so a reachable network is not taken for
    // offline.
    default: return ConnectionKind::other;
    }
}

// QNetworkInformation, loaded by the feature we need: the default backend is missing on
// machines without NetworkManager.
class PlatformMonitor : public ConnectivityMonitor {
public:
    // The application object owns the monitor and deletes it on its own destruction.
    PlatformMonitor() : ConnectivityMonitor(QCoreApplication::instance()) {
        if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
            // Without a backend info_ stays null and current() stays empty.
            qCWarning(lcConnectivity) << "no connectivity backend; changes will not be reported";
            return;
        }
        info_ = QNetworkInformation::instance();
        connect(info_, &QNetworkInformation::reachabilityChanged, this, [this] { update(); });
        connect(info_, &QNetworkInformation::transportMediumChanged, this, [this] { update(); });
        // Fills current() at once; nobody can be connected yet, so this first signal goes unheard.
        update();
    }

private:
    void update() {
        if (!info_) return;
        const auto reachability = info_->reachability();
        // Only Disconnected means offline. Local and Site reachability fall to the last branch and
        // count as online.
        if (reachability == QNetworkInformation::Reachability::Disconnected) {
            report({ConnectionKind::none});
        } else if (reachability == QNetworkInformation::Reachability::Unknown) {
            // Nothing known yet; keep the last report.
        } else {
            report({kindOf(info_->transportMedium())});
        }
    }

    QPointer<QNetworkInformation> info_;
};

QPointer<ConnectivityMonitor> &testMonitor() {
    // Clears itself when the test monitor is deleted, and instance() then falls back to the
    // platform's.
    static QPointer<ConnectivityMonitor> monitor;
    return monitor;
}

} // namespace

ConnectivityMonitor &ConnectivityMonitor::instance() {
    if (testMonitor()) return *testMonitor();
    static QPointer<ConnectivityMonitor> platform;
    if (!platform) platform = new PlatformMonitor();
    return *platform;
}

void ConnectivityMonitor::setInstanceForTesting(ConnectivityMonitor *monitor) { testMonitor() = monitor; }

void ConnectivityMonitor::report(const QList<ConnectionKind> &kinds) {
    // Order matters in this comparison: the same kinds in another order are a new report.
    if (kinds == current_) return;
    // Stored before the signal, so listeners that read current() see the new list.
    current_ = kinds;
    emit connectivityChanged(kinds);
}

ConnectivityGate::ConnectivityGate(QObject *parent) : QObject(parent) {
    // Repeats are dropped by kinds, not by outcome: a move from wifi to ethernet sends true a
    // second time.
    connect(&ConnectivityMonitor::instance(), &ConnectivityMonitor::connectivityChanged, this,
            [this](const QList<ConnectionKind> &kinds) { emit onlineChanged(isOnline(kinds)); });
}

QMetaObject::Connection ConnectivityGate::watchOnline(const QObject *context, std::function<void(bool)> listener) {
    return connect(this, &ConnectivityGate::onlineChanged, context, std::move(listener));
}

bool ConnectivityGate::isOnline(const QList<ConnectionKind> &kinds) {
    // An empty list is offline; {none, wifi} is online.
    for (ConnectionKind kind : kinds)
        if (kind != ConnectionKind::none) return true;
    return false;
}

} // namespace corvela
