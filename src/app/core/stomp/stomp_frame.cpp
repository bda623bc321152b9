/*
 * Holds the wire form of a frame and the header rules shared with the decoder. encode() asks
 * escapesHeaders whether to escape header text or to strip what would break the line, and the
 * decoder asks the same question before it unescapes, so both sides must keep to one answer.
 * parseHeartbeat reads the header from which the client works out its interval.
 */
#include "core/stomp/stomp_frame.h"

namespace corvela {

namespace {

// A value that cannot be escaped must still not end its line early.
QByteArray withoutLineBreaks(const QByteArray &raw) {
    // "a\r\nb" becomes "ab".
    QByteArray out = raw;
    out.removeIf([](char c) { return c == '\r' || c == '\n'; });
    return out;
}

} // namespace

std::optional<QByteArray> StompFrame::value(const QByteArray &name) const {
    for (const auto &[key, val] : headers)
        if (key == name) return val;
    return std::nullopt;
}

QByteArray StompFrame::valueOr(const QByteArray &name, const QByteArray &fallback) const {
    return value(name).value_or(fallback);
}

QByteArray StompFrame::encode() const {
    const bool escape = stomp::escapesHeaders(command);
    QByteArray out;
    // 64 bytes a header is only an estimate; longer headers make the array grow.
    out.reserve(command.size() + body.size() + 64 * (headers.size() + 1));
    out += withoutLineBreaks(command);
    out += '\n';
    for (const auto &[name, val] : headers) {
        if (escape) {
            out += stomp::escapeHeader(name);
            out += ':';
            out += stomp::escapeHeader(val);
        } else {
            // The name loses its colons as well, because a reader divides the line at the first
            // one. The value may keep them.
            out += withoutLineBreaks(name).replace(':', QByteArray());
            out += ':';
            out += withoutLineBreaks(val);
        }
        out += '\n';
    }
    out += '\n';
    // No content-length is added here, so a body that holds NUL needs that header from the caller.
    out += body;
    out += '\0';
    return out;
}

namespace stomp {

bool escapesHeaders(const QByteArray &command) { return command != "CONNECT" && command != "CONNECTED"; }

QByteArray escapeHeader(const QByteArray &raw) {
    QByteArray out;
    out.reserve(raw.size());
    // One pass over the raw bytes, so the backslashes it adds are not escaped again: "a:b" becomes
    // "a\cb".
    for (char c : raw) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case ':': out += "\\c"; break;
        default: out += c;
        }
    }
    return out;
}

std::optional<QByteArray> unescapeHeader(const QByteArray &escaped) {
    QByteArray out;
    out.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        // Steps on to the letter after the backslash; a backslash at the very end has none and is
        // refused.
        if (++i == escaped.size()) return std::nullopt;
        switch (escaped[i]) {
        case '\\': out += '\\'; break;
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 'c': out += ':'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

std::optional<QPair<qint64, qint64>> parseHeartbeat(const QByteArray &value) {
    const QList<QByteArray> parts = value.split(',');
    if (parts.size() != 2) return std::nullopt;
    bool okX = false;
    bool okY = false;
    // Spaces around a number are accepted: "10000, 0" gives 10000 and 0. A missing part, a third
    // part or a negative number gives nothing.
    const qint64 x = parts[0].trimmed().toLongLong(&okX);
    const qint64 y = parts[1].trimmed().toLongLong(&okY);
    if (!okX || !okY || x < 0 || y < 0) return std::nullopt;
    return qMakePair(x, y);
}

} // namespace stomp
} // namespace corvela
