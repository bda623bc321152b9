#pragma once

#include "core/network/api_client.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace corvela {

// The observable front of the shop colour refresh for the signed-in session: whether it
// runs, when it last applied the server's colours, and the message to show. State
// belongs to one database and session ("shop:user"); another session reads as never
// synced.
class AppearanceSync : public QObject {
    Q_OBJECT
public:
    static AppearanceSync &instance();

    static const QString kQueuedMessage;
    static const QString kOfflineMessage;
    static const QString kNeedsUpdateMessage;
    static const QString kSessionMessage;
    static const QString kLoadMessage;

    // Never throws; one refresh per session at a time.
    QCoro::Task<void> refresh();

    bool busy() const;
    std::optional<QDateTime> lastSynced() const;
    std::optional<QString> error() const;

    // Test seams: the client each refresh uses, and a state as at start-up.
    void setClientFactory(std::function<ApiClient()> factory);
    void resetForTesting();

signals:
    void changed();

private:
    AppearanceSync() = default;
    static QString sessionKey();
    bool current() const;
    bool owns(quint64 serial, const QString &key) const;

    quint64 databaseSerial_ = 0;
    std::optional<QString> session_;
    bool busy_ = false;
    std::optional<QDateTime> lastSynced_;
    std::optional<QString> error_;
    std::function<ApiClient()> clientFactory_;
};

} // namespace corvela
