#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace corvela::desk {

// A notice's age as the inbox shows it: "Just now" under a minute (and for a time in the
// future), "5 min ago", "2 h ago", then the local date "3/7/2025"; empty without a time.
QString noticeWhen(const std::optional<QDateTime> &createdAt, const QDateTime &now);

} // namespace corvela::desk
