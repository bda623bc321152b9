#pragma once

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;

namespace corvela {

class ConnectivityGate;

// The dashboard's offline note with the number of changes waiting; nothing while online
// (assumed until the first connectivity report). The count is read at each report.
class OfflineBanner : public QWidget {
    Q_OBJECT
public:
    explicit OfflineBanner(QWidget *parent = nullptr);

    // "Offline — showing saved data" or "Offline — 3 changes will sync".
    static QString textFor(std::optional<qint64> queued);
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void report(bool online);
    static QCoro::Task<void> readCount(QPointer<OfflineBanner> self, quint64 ticket);

    ConnectivityGate *gate_;
    QLabel *label_;
    quint64 ticket_ = 0;
};

} // namespace corvela
