#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <optional>

namespace corvela {

using StompHeaders = QList<QPair<QByteArray, QByteArray>>;

// One STOMP 1.2 frame. Header names and values are kept unescaped, in wire order; a
// repeated header keeps every entry, and value() gives the first as the protocol says.
struct StompFrame {
    QByteArray command;
    StompHeaders headers;
    QByteArray body;

    std::optional<QByteArray> value(const QByteArray &name) const;
    QByteArray valueOr(const QByteArray &name, const QByteArray &fallback = {}) const;

    // The frame on the wire, ending in NUL. CONNECT and CONNECTED headers go unescaped,
    // as the protocol keeps them compatible with 1.0.
    QByteArray encode() const;

    bool operator==(const StompFrame &) const = default;
};

namespace stomp {

// A heart-beat on the wire: one line feed.
inline constexpr char kHeartbeat = '\n';

// Header values of every command but the connect pair are escaped.
bool escapesHeaders(const QByteArray &command);
QByteArray escapeHeader(const QByteArray &raw);
// Nothing when the text holds an escape the protocol does not define.
std::optional<QByteArray> unescapeHeader(const QByteArray &escaped);

// The two numbers of a "heart-beat" header ("cx,cy"); nothing when it does not read.
std::optional<QPair<qint64, qint64>> parseHeartbeat(const QByteArray &value);

} // namespace stomp
} // namespace corvela
