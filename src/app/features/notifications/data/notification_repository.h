#pragma once

#include "core/db/db_repository.h"
#include "features/notifications/models/shop_notice.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include <vector>

namespace corvela {

class AppDatabase;
class DbWriteQueue;

// Each user's inbox, newest first, as one JSON list in the state table; read marks
// become queued operations for the server. Holds no list in memory.
class NotificationRepository {
public:
    // At most this many notice ids go into one queued read operation.
    static constexpr int kReadBatchSize = 200;

    NotificationRepository(AppDatabase &database, DbWriteQueue &queue);

    static QString key(const QString &userId);

    // The stored inbox in its order; empty when nothing is stored. Reads outside the
    // write queue.
    QCoro::Task<std::vector<ShopNotice>> load(QString userId);
    // Merges the server's notices into the stored inbox (replace: the inbox becomes the
    // server's list) without losing higher stored revisions or queued read marks, and
    // returns the inbox as stored.
    QCoro::Task<std::vector<ShopNotice>> saveRemote(QString userId, std::vector<ShopNotice> notices,
                                                    bool replace = false);
    // Marks the notices read and queues their ids for the server; returns the inbox as stored.
    QCoro::Task<std::vector<ShopNotice>> markRead(QString userId, QSet<QString> ids);

private:
    AppDatabase &database_;
    DbWriteQueue &queue_;
};

} // namespace corvela
