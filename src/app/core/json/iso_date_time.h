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

// The microseconds past the millisecond that the text's fraction holds (its 4th to 6th
// digits, 0 to 999): a QDateTime keeps milliseconds only, so these travel beside it.
int parseIsoMicros(const QString &text);

// The instant in UTC as "2025-03-04T09:05:00.000Z"; with sub-millisecond microseconds
// that are not zero, six fraction digits ("2025-03-04T09:05:00.000250Z").
QString formatIsoUtc(const QDateTime &instant, int micros = 0);

} // namespace corvela
