#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace corvela {

// Reads an ISO-8601 date or date-time: a year of 4 to 6 digits (optionally signed), month
// and day with optional hyphens; optionally "T" or a blank and a time (hour, then optional
// minutes and seconds, each optionally after a colon, and a fraction after "." or ",");
// optionally a blank and a zone ("Z"/"z" or a signed hour offset with optional minutes).
// With a zone the result is that instant in UTC; without one it is local time.
// Text that does not follow this grammar, or names a day or time that does not exist,
// gives std::nullopt.
std::optional<QDateTime> parseIsoDateTime(const QString &text);

// The instant in UTC as "2025-03-04T09:05:00.000Z".
QString formatIsoUtc(const QDateTime &instant);

} // namespace corvela
