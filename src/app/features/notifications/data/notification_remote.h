#pragma once

#include "core/network/api_client.h"
#include "features/notifications/models/shop_notice.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>

namespace corvela {

// The signed-in user's notification inbox on the shop's server.
class NotificationRemote {
public:
    static constexpr int kPageSize = 100;

    explicit NotificationRemote(ApiClient client = ApiClient()) : client_(std::move(client)) {}

    // Every notice of every page, in page order. A page that is not the last must say how
    // many pages there are; otherwise the fetch fails with a FormatError.
    QCoro::Task<QList<ShopNotice>> fetch();
    // Sent without an idempotency key: marking read twice is harmless. The answer is ignored.
    QCoro::Task<void> markRead(QStringList ids);

private:
    ApiClient client_;
};

} // namespace corvela
