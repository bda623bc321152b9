#pragma once

#include "core/network/api_client.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>

#include <functional>
#include <optional>

namespace corvela {

// One pass that pulls what the desktop shows from the server (recent orders, the shop
// profile, branches, staff with attendance, the shop colours) and then asks for a
// drain. One process-wide observable instance; a pass never runs twice at once.
class DesktopRefresh : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxOrderPages = 10;

    static DesktopRefresh &instance();

    bool busy() const { return busy_; }
    // No pass has finished since start-up or the last reset.
    bool stale() const { return stale_; }
    const std::optional<QDateTime> &lastRefreshedAt() const { return lastRefreshedAt_; }

    // Returns at once when a pass is running. A step's error is dropped and the next
    // step runs.
    QCoro::Task<void> refreshAll();
    // Used on sign-out. A running pass stops at its next step and leaves the state as
    // reset; a refreshAll() asked for meanwhile runs once it has stopped.
    void reset();

    // The recent orders alone: at most ten pages of twenty, written only while the
    // account stays the same and no operation of the order is queued.
    QCoro::Task<void> refreshOrders();

    // Test seams: the client each step uses, and a state as at start-up.
    void setClientFactory(std::function<ApiClient()> factory);
    void resetForTesting();

signals:
    void changed();

private:
    DesktopRefresh() = default;
    ApiClient newClient() const;
    QCoro::Task<void> runSteps();

    bool busy_ = false;
    bool stale_ = true;
    std::optional<QDateTime> lastRefreshedAt_;
    // Raised by each reset; a pass belongs to the session it started in.
    int session_ = 0;
    int passSession_ = 0;
    bool passAgain_ = false;
    std::function<ApiClient()> clientFactory_;
};

} // namespace corvela
