#pragma once

// moc can't parse the coroutine headers; it needs none of them.
#ifndef Q_MOC_RUN
#include "core/network/api_client.h"
#include "features/analytics/data/remote_analytics_service.h"
#include "features/analytics/models/dashboard_snapshot.h"

#include <QCoro/QCoroTask>
#endif
#include "features/analytics/models/analytics_period.h"
#include "features/orders/models/order.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvela {

class ConnectivityGate;
struct DataChange;
struct OpLogEntry;

struct AnalyticsControllerOptions {
    ApiClient client;
    // Sends the operation log before the server is asked; the sync engine's drain.
    std::function<QCoro::Task<void>()> drain;
    std::chrono::milliseconds debounce{800};
};

// A dashboard screen's figures: the server's analytics for a period, cached per shop
// and period in the state table, with the orders changed on this computer since laid
// over them. A server answer is taken only when nothing was queued before and after the
// request and no local order changed meanwhile. One controller per screen.
class AnalyticsController : public QObject {
    Q_OBJECT
public:
    using Options = AnalyticsControllerOptions;

    static const QString kOfflineMessage; // "Offline — showing saved data"
    static const QString kFailedMessage;  // "Could not update dashboard. Tap retry."

    explicit AnalyticsController(AnalyticsPeriod period = AnalyticsPeriod::allTime, Options options = {},
                                 QObject *parent = nullptr);
    ~AnalyticsController() override;

    // "analytics_v1_allTime", "analytics_v1_thisMonth_2025_3"
    static QString cacheKey(AnalyticsPeriod period, const QDate &today);

    // Listens to data changes, connectivity and the application state, and refreshes.
    void start();
    // Completes when the refresh it started or joined has finished.
    QCoro::Task<void> refresh();
    QCoro::Task<void> selectPeriod(AnalyticsPeriod period);
    void dispose();
    void didChangeAppLifecycleState(Qt::ApplicationState state);

    // The figures to show: the base figures with the changed orders laid over, kept up
    // to date from each change of one of them.
    std::optional<DashboardSnapshot> snapshot() const;
    QList<Order> recentOrders() const;
    bool hasLocalChanges() const { return !changed_.isEmpty(); }
    bool loading() const { return loading_; }
    const std::optional<QString> &error() const { return error_; }
    int pendingCount() const { return pendingCount_; }
    AnalyticsPeriod period() const { return period_; }

signals:
    void changed();

private:
    struct Scope {
        quint64 databaseSerial = 0;
        std::optional<QString> shop;
        QString key;
        bool operator==(const Scope &) const = default;
    };
    class Run;

    bool scopeIsCurrent() const;
    void dataChanged();
    void ordersChanged(const DataChange &change);
    // The changed orders and those of queued operations.
    QSet<QString> overlayIds() const;
    // The overlay is laid again from the base figures on the next read.
    void relay() { relayed_ = false; }
    // The laid figures move each changed order from what they hold of it to `now`.
    void layOver(const QList<std::pair<QString, std::optional<Order>>> &now);
    void layAll() const;
    void orderChanged();
    QCoro::Task<void> refreshProper(quint64 generation);
    // `refused`: orders with a change the server refused, kept here as they are.
    void accept(const Json &answer, QHash<QString, Order> candidate, const QSet<QString> &refused);
    void readCache(const std::optional<QString> &entry);
    void takePending(const std::vector<OpLogEntry> &ops);

    AnalyticsPeriod period_;
    Options options_;
    RemoteAnalyticsService remote_;
    std::optional<DashboardSnapshot> base_;
    std::optional<Scope> scope_;
    QHash<QString, Order> baseline_;
    QSet<QString> changed_;
    QSet<QString> pending_; // public ids of queued order operations
    // The base figures with the overlay laid over, and each laid order as laid
    // (nothing: laid as absent); valid while relayed_.
    mutable std::optional<DashboardSnapshot> laid_;
    mutable QHash<QString, std::optional<Order>> laidOrders_;
    mutable bool relayed_ = false;
    bool loading_ = false;
    std::optional<QString> error_;
    int pendingCount_ = 0;
    bool disposed_ = false;
    bool started_ = false;
    quint64 generation_ = 0;
    std::shared_ptr<Run> running_;
    bool repeatRequested_ = false;
    QTimer debounce_;
    ConnectivityGate *gate_ = nullptr;
    QList<QMetaObject::Connection> connections_;
};

} // namespace corvela
