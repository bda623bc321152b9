#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>

#include <functional>

namespace corvela {

enum class ConnectionKind { none, wifi, ethernet, mobile, bluetooth, other };

// The platform's connectivity reports: a list of connection kinds, sent only when it
// differs from the list reported before. Tests install a monitor of their own.
class ConnectivityMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The process-wide monitor: the test one when installed, else the platform's.
    static ConnectivityMonitor &instance();
    // Installs a monitor for the gates created afterwards; nullptr restores the platform's.
    static void setInstanceForTesting(ConnectivityMonitor *monitor);

    const QList<ConnectionKind> &current() const { return current_; }

signals:
    void connectivityChanged(const QList<ConnectionKind> &kinds);

protected:
    // Emits the report unless it equals the previous one.
    void report(const QList<ConnectionKind> &kinds);

private:
    QList<ConnectionKind> current_;
};

// Turns connectivity reports into online (true) and offline (false) values.
class ConnectivityGate : public QObject {
    Q_OBJECT
public:
    explicit ConnectivityGate(QObject *parent = nullptr);

    // One value for every later change of the platform's report, none for the state at
    // the moment of listening. The listener stops with `context`.
    QMetaObject::Connection watchOnline(const QObject *context, std::function<void(bool)> listener);

    // True when at least one kind is not none.
    static bool isOnline(const QList<ConnectionKind> &kinds);

signals:
    void onlineChanged(bool online);
};

} // namespace corvela
