#pragma once

#include "core/db/records.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QObject>
#include <QPointer>

#include <vector>

namespace corvela {

class AppDatabase;

// The queued attendance rows of the open database, read again after each committed
// change of the log; `changed` only when they differ. Empty until the first read has
// answered. Only they are read: a drain of thousands of other rows costs the screen
// one small read per row, and no rebuild.
class LiveOpLog : public QObject {
    Q_OBJECT
public:
    explicit LiveOpLog(QObject *parent = nullptr);
    const std::vector<OpLogEntry> &rows() const { return rows_; }
    bool loaded() const { return loaded_; }

signals:
    void changed();

private:
    static QCoro::Task<void> load(QPointer<LiveOpLog> self);
    QPointer<AppDatabase> db_;
    std::vector<OpLogEntry> rows_;
    quint64 serial_ = 0;
    bool loaded_ = false;
};

} // namespace corvela
