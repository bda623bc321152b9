/*
 * Converts between ISO-8601 text and QDateTime. Both readers use one pattern: parseIsoDateTime
 * takes the instant, parseIsoMicros the digits a QDateTime cannot hold. A caller that needs full
 * precision runs both on the same text and later hands the two results to formatIsoUtc.
 */
#include "core/json/iso_date_time.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace corvela {

namespace {

// Without hyphens the greedy year gives digits back to the month and day, so "20250304" still
// reads as 2025, 03, 04.
const QRegularExpression &isoPattern() {
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral(
        "([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"                          // date
        "(?:[ T](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?" // time
        "( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?")));            // zone
    return re;
}

int capInt(const QRegularExpressionMatch &m, int group) {
    return m.hasCaptured(group) ? m.captured(group).toInt() : 0;
}

} // namespace

std::optional<QDateTime> parseIsoDateTime(const QString &text) {
    const QRegularExpressionMatch m = isoPattern().match(text);
    if (!m.hasMatch()) return std::nullopt;

    // ISO years count a year 0; QDate has none, so 0 is 1 BC.
    const int isoYear = m.captured(1).toInt();
    // Year "0000" becomes -1 and "-0001" becomes -2.
    const int year = isoYear <= 0 ? isoYear - 1 : isoYear;
    const QDate date(year, m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid()) return std::nullopt;

    const int hour = capInt(m, 4);
    const int minute = capInt(m, 5);
    const int second = capInt(m, 6);
    // Only the first three fraction digits fit a QDateTime; the rest are dropped.
    const int millis = m.hasCaptured(7) ? m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt() : 0;
    const bool endOfDay = hour == 24 && minute == 0 && second == 0 && millis == 0;
    if ((hour > 23 && !endOfDay) || minute > 59 || second > 59) return std::nullopt;

    const QTime time(endOfDay ? 0 : hour, minute, second, millis);
    // Hour 24 passes only as the end of a day: 2025-03-04T24:00 is midnight on 5 March.
    const QDate day = endOfDay ? date.addDays(1) : date;

    if (!m.hasCaptured(8)) {
        QDateTime local(day, time, Qt::LocalTime);
        if (!local.isValid()) return std::nullopt;
        return local;
    }
    QDateTime utc(day, time, Qt::UTC);
    if (m.hasCaptured(9)) {
        const int sign = m.captured(9) == QLatin1String("-") ? -1 : 1;
        const int offsetMinutes = capInt(m, 10) * 60 + capInt(m, 11);
        // The offset is taken away to reach UTC: 10:00+02:00 becomes 08:00Z.
        utc = utc.addSecs(-qint64(sign) * offsetMinutes * 60);
    }
    if (!utc.isValid()) return std::nullopt;
    return utc;
}

int parseIsoMicros(const QString &text) {
    const QRegularExpressionMatch m = isoPattern().match(text);
    if (!m.hasMatch() || !m.hasCaptured(7)) return 0;
    // Padding goes on the right: ".12345" leaves "45", which is 450 microseconds. A fraction of
    // three digits or fewer gives 0.
    return m.captured(7).mid(3, 3).leftJustified(3, QLatin1Char('0')).toInt();
}

QString formatIsoUtc(const QDateTime &instant, int micros) {
    QString text = instant.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Padded on the left to follow the milliseconds directly, so 7 is written "007". Values
    // outside 1 to 999 add nothing.
    if (micros > 0 && micros < 1000) text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return text + QLatin1Char('Z');
}

} // namespace corvela
