/*
 * Plays the server end of a STOMP conversation over WebSocket for tests. handshake() decides
 * whether an upgrade goes ahead, adopt() ties the upgraded socket to a session record and a
 * decoder, and from then on received() turns bytes into frames and handle() reacts to them. Live
 * sockets sit in connections_, while sessions_ keeps the records; both share each Session, so a
 * record outlives its socket and a test can still read it. push() walks the live connections and
 * writes to those subscribed to the notification queue.
 */
#include "fake_broker.h"

#include <QWebSocket>

namespace corvela::test {

const QString FakeBroker::kPath = QStringLiteral("/ws/notifications");
const QByteArray FakeBroker::kDestination = QByteArrayLiteral("/user/queue/notifications");

FakeBroker::FakeBroker(Authenticate authenticate, QObject *parent)
    : QObject(parent), authenticate_(std::move(authenticate)) {
    // Started once, so heart-beat and CONNECTED times share one origin and can be compared.
    clock_.start();
}

FakeBroker::~FakeBroker() {
    for (const Connection &c : std::as_const(connections_)) {
        // The signals are cut before the abort: the disconnected handler would otherwise remove
        // entries from connections_ while this loop walks it.
        disconnect(c.socket, nullptr, this, nullptr);
        c.socket->abort();
    }
}

int FakeBroker::openSessions() const {
    int n = 0;
    for (const auto &s : sessions_) n += s->open ? 1 : 0;
    return n;
}

int FakeBroker::subscribers(const QString &tenant) const {
    int n = 0;
    // key() looks a subscription up by its destination and gives an empty id when there is none,
    // so a session counts once at most.
    for (const Connection &c : connections_)
        if (c.session->open && c.session->tenant == tenant && c.session->subscriptions.key(kDestination, {}).size())
            ++n;
    return n;
}

void FakeBroker::clear() {
    frames_.clear();
    handshakeAuthorizations_.clear();
    handshakes_ = 0;
    sessions_.clear();
    // Sessions with a live connection are put back, with the frames and heart-beats they already
    // hold.
    for (const Connection &c : std::as_const(connections_)) sessions_ << c.session;
}

void FakeBroker::refuseNext(int status, int times) {
    refuseStatus_ = status;
    refuseTimes_ = times;
}

void FakeBroker::dropAll() {
    // Walks a copy, since an aborted socket's disconnected handler removes its entry from
    // connections_.
    const QList<Connection> open = connections_;
    for (const Connection &c : open) c.socket->abort();
}

std::optional<int> FakeBroker::handshake(const QByteArray &authorization) {
    ++handshakes_;
    handshakeAuthorizations_ << authorization;
    // Forced refusals come before the token check: after refuseNext(503, 2) two handshakes get 503
    // whatever their token, and the third is judged by it.
    if (refuseTimes_ > 0) {
        --refuseTimes_;
        return refuseStatus_;
    }
    if (!authenticate_(authorization)) return 401;
    return std::nullopt;
}

void FakeBroker::adopt(std::unique_ptr<QWebSocket> owned) {
    QWebSocket *socket = owned.release();
    // Ownership passes from the unique_ptr to the broker as QObject parent; the disconnected
    // handler below deletes the socket earlier.
    socket->setParent(this);
    auto session = std::make_shared<Session>();
    if (const auto who = authenticate_(socket->request().rawHeader("Authorization"))) {
        session->tenant = who->first;
        session->user = who->second;
    }
    sessions_ << session;
    connections_ << Connection{socket, session, std::make_shared<StompDecoder>()};
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket, session](const QString &text) { received(socket, session, text.toUtf8()); });
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, socket, session](const QByteArray &bytes) { received(socket, session, bytes); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket, session] {
        // The record stays in sessions_, marked closed, while the connection goes. deleteLater()
        // is needed because the socket is still emitting this signal.
        session->open = false;
        connections_.removeIf([socket](const Connection &c) { return c.socket == socket; });
        socket->deleteLater();
    });
}

void FakeBroker::received(QWebSocket *socket, const std::shared_ptr<Session> &session, const QByteArray &bytes) {
    StompDecoder *decoder = nullptr;
    for (Connection &c : connections_)
        if (c.socket == socket) decoder = c.decoder.get();
    // No decoder means the connection has already been removed; its late bytes are dropped.
    if (!decoder) return;
    // heartbeats() is a running total, so the growth over this feed is what arrived now: from 3 to
    // 5 records two times.
    const qint64 before = decoder->heartbeats();
    QList<StompFrame> frames;
    const bool ok = decoder->feed(bytes, frames);
    for (qint64 i = before; i < decoder->heartbeats(); ++i) session->heartbeats << clock_.elapsed();
    // Frames decoded from this input are handled before malformed input closes the connection.
    for (const StompFrame &frame : std::as_const(frames)) handle(socket, *session, frame);
    if (!ok) error(socket, QByteArrayLiteral("Malformed frame"));
}

void FakeBroker::handle(QWebSocket *socket, Session &session, const StompFrame &frame) {
    // Recorded before anything is decided, so an ignored or refused CONNECT shows up too.
    session.frames << frame;
    frames_ << frame;
    if (frame.command == "CONNECT" || frame.command == "STOMP") {
        if (ignoreConnects_ > 0) {
            --ignoreConnects_;
            return;
        }
        // CONNECT has to carry its own token; the one from the handshake does not stand in for it.
        const auto who = authenticate_(frame.valueOr("Authorization"));
        if (!who) {
            error(socket, QByteArrayLiteral("Unauthorized"));
            return;
        }
        session.tenant = who->first;
        session.user = who->second;
        session.connected = true;
        session.connectedAt = clock_.elapsed();
        send(socket, {"CONNECTED", {{"version", "1.2"}, {"heart-beat", heartbeat_}}, {}});
    } else if (frame.command == "SUBSCRIBE") {
        session.subscriptions.insert(frame.valueOr("id"), frame.valueOr("destination"));
    } else if (frame.command == "UNSUBSCRIBE") {
        session.subscriptions.remove(frame.valueOr("id"));
    } else if (frame.command == "DISCONNECT") {
        // The RECEIPT goes out when the client asked for one; closing the socket is left to the
        // client.
        const std::optional<QByteArray> receipt = frame.value("receipt");
        if (receipt && answerDisconnect_) send(socket, {"RECEIPT", {{"receipt-id", *receipt}}, {}});
    }
}

void FakeBroker::send(QWebSocket *socket, const StompFrame &frame) {
    socket->sendTextMessage(QString::fromUtf8(frame.encode()));
}

void FakeBroker::error(QWebSocket *socket, const QByteArray &message) {
    // Sent ahead of the close, so the client learns the reason.
    send(socket, {"ERROR", {{"message", message}}, {}});
    socket->close();
}

int FakeBroker::push(const QString &tenant, const QByteArray &body) {
    int sent = 0;
    for (const Connection &c : std::as_const(connections_)) {
        if (!c.session->open || c.session->tenant != tenant) continue;
        const QByteArray id = c.session->subscriptions.key(kDestination, {});
        if (id.isEmpty()) continue;
        StompFrame frame{"MESSAGE",
                         {{"destination", kDestination},
                          {"subscription", id},
                          {"message-id", QByteArray::number(nextMessage_++)},
                          {"content-type", "application/json"}},
                         body};
        // An empty body goes out without a content-length header.
        if (!body.isEmpty()) frame.headers.append({"content-length", QByteArray::number(body.size())});
        send(c.socket, frame);
        ++sent;
    }
    return sent;
}

int FakeBroker::pushNotice(const QString &tenant, const Json &notice) {
    return push(tenant, QByteArray::fromStdString(notice.dump()));
}

} // namespace corvela::test
