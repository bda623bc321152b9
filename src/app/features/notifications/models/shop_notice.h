#pragma once

#include "core/json/json_fwd.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace corvela {

// The server names the kind in a notice's "category"; unknown categories are system notices.
enum class ShopNoticeKind { order, payment, branch, sync, system };

QString shopNoticeKindName(ShopNoticeKind kind); // "payment"
// The kind with this exact name, else system.
ShopNoticeKind shopNoticeKindFromName(const std::optional<QString> &name);

// One entry of the in-app inbox; notices are identified by id.
struct ShopNotice {
    QString id;
    ShopNoticeKind kind = ShopNoticeKind::system;
    QString title;
    QString message;
    std::optional<QString> entityId;
    QString type; // the server's finer event type, such as "staff.access"
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> readAt; // none while unread
    std::int64_t revision = 1;
    // Microseconds past the millisecond of createdAt and readAt, kept for toJson.
    int createdAtMicros = 0;
    int readAtMicros = 0;

    // TypeError when id, title or message is missing or not text.
    static ShopNotice fromJson(const Json &map);
    Json toJson() const;

    // Marked read at `at`, unless it was read before: the first read time stays.
    ShopNotice read(const QDateTime &at) const;

    bool operator==(const ShopNotice &) const = default;
};

} // namespace corvela
