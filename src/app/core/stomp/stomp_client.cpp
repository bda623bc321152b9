/*
 * Keeps one STOMP session going over a WebSocket, driven by socket signals, timers and a state.
 * startAttempt awaits the optional beforeConnect, opens a socket and sends CONNECT; received bytes
 * pass through the decoder to handle, where CONNECTED starts the heart-beats and calls onConnect.
 * A lost socket ends in socketGone, which clears what belonged to the connection and then
 * reconnects or finishes, depending on the state. socket_ and attempt_ mark the current socket and
 * attempt, so that late signals and resumed coroutines can tell they are out of date.
 */
#include "core/stomp/stomp_client.h"

#include "core/async/fire_and_forget.h"

#include <QNetworkRequest>
#include <QWebSocket>

#include <exception>

namespace corvela {

const QByteArray StompClient::kAcceptVersion = QByteArrayLiteral("1.0,1.1,1.2");
const std::chrono::milliseconds StompClient::kMaxHeartbeat = std::chrono::hours(1);

StompClient::StompClient(StompClientConfig config, QObject *parent)
    : QObject(parent), config_(std::move(config)), decoder_(config_.maxFrameSize) {
    // heartbeatTimer_ is not in this list because it has to repeat.
    for (QTimer *timer : {&reconnectTimer_, &openTimer_, &receiptTimer_}) timer->setSingleShot(true);
    connect(&reconnectTimer_, &QTimer::timeout, this, &StompClient::startAttempt);
    // In the connecting state this leads through socketGone to scheduleReconnect, so a silent
    // server costs one attempt, not the client.
    connect(&openTimer_, &QTimer::timeout, this, [this] { dropSocket(false); });
    connect(&heartbeatTimer_, &QTimer::timeout, this, &StompClient::sendHeartbeat);
    connect(&receiptTimer_, &QTimer::timeout, this, [this] {
        // No RECEIPT (or no close) in time: let the socket go anyway.
        if (socket_) dropSocket(false);
        else finish();
    });
}

StompClient::~StompClient() {
    // Disconnected first, so that nothing abort() emits can call into a client that is being
    // destroyed.
    if (socket_) {
        disconnect(socket_, nullptr, this, nullptr);
        socket_->abort();
    }
}

std::chrono::milliseconds StompClient::agreedHeartbeat(std::chrono::milliseconds offer, const StompFrame &connected) {
    // STOMP 1.0 has no heart-beats.
    if (connected.value("version") == QByteArray("1.0")) return std::chrono::milliseconds(0);
    const std::optional<QByteArray> header = connected.value("heart-beat");
    const auto server = header ? stomp::parseHeartbeat(*header) : std::nullopt;
    if (!server || server->second <= 0 || offer.count() <= 0) return std::chrono::milliseconds(0);
    // The server's number is not to be trusted with a timer: too large a value would wrap
    // into a flood of beats or none at all. Beating more often than asked does no harm.
    return std::min(std::max(offer, std::chrono::milliseconds(server->second)), kMaxHeartbeat);
}

void StompClient::activate() {
    if (state_ != State::inactive) return;
    startAttempt();
}

void StompClient::deactivate() {
    if (state_ == State::disconnecting || state_ == State::deactivated) return;
    reconnectTimer_.stop();
    openTimer_.stop();
    ++attempt_; // a token check still running finds its attempt gone
    // Three ways lead from here to finish(): the RECEIPT closes the socket, the socket is lost, or
    // receiptTimer_ runs out.
    if (state_ == State::connected && socket_) {
        heartbeatTimer_.stop();
        state_ = State::disconnecting;
        awaitedReceipt_ = QByteArrayLiteral("disconnect-") + QByteArray::number(receiptCounter_++);
        receiptTimer_.start(config_.connectionTimeout);
        sendFrame({"DISCONNECT", {{"receipt", awaitedReceipt_}}, {}});
        return;
    }
    // Set before the socket is dropped: socketGone would otherwise still see connecting and
    // schedule another attempt.
    state_ = State::deactivated;
    dropSocket(false);
    finish();
}

QByteArray StompClient::subscribe(const QByteArray &destination, Handler handler) {
    // An empty id means nothing was subscribed. socketGone clears the table, so subscriptions must
    // be made again after each CONNECTED, for which onConnect is the place.
    if (state_ != State::connected) return {};
    const QByteArray id = QByteArrayLiteral("sub-") + QByteArray::number(subscriptionCounter_++);
    subscriptions_.insert(id, std::move(handler));
    sendFrame({"SUBSCRIBE", {{"destination", destination}, {"id", id}}, {}});
    return id;
}

void StompClient::startAttempt() {
    state_ = State::connecting;
    ++attempts_;
    // attempts_ only counts, while attempt_ identifies: deactivate() moves it too, which makes the
    // number passed here stale.
    fireAndForget(runAttempt(QPointer<StompClient>(this), ++attempt_), QStringLiteral("A STOMP connection attempt"));
}

// Static and given a QPointer because the client may be destroyed while the check is awaited; self
// must be tested after the await before it is used.
QCoro::Task<void> StompClient::runAttempt(QPointer<StompClient> self, quint64 attempt) {
    if (self && self->config_.beforeConnect) {
        // A copy, so that the function and what it captured outlive the client if that goes away
        // during the check.
        const auto check = self->config_.beforeConnect;
        bool failed = false;
        try {
            auto running = check(self);
            co_await running;
        } catch (...) {
            // Only noted here, since self has to be tested before a reconnect can be scheduled.
            failed = true;
        }
        if (!self || self->attempt_ != attempt || self->state_ != State::connecting) co_return;
        if (failed) {
            self->scheduleReconnect();
            co_return;
        }
    }
    if (!self || self->attempt_ != attempt || self->state_ != State::connecting) co_return;
    self->openSocket();
}

void StompClient::openSocket() {
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket_ = socket;
    socket->setSslConfiguration(config_.tls);
    // One slice above the frame bound, so a frame of full size with heart-beats around it can
    // still reach the decoder. With the defaults this is 1048576 + 65536 = 1114112 bytes.
    socket->setMaxAllowedIncomingMessageSize(quint64(config_.maxFrameSize) + StompDecoder::kSlice);
    connect(socket, &QWebSocket::connected, this, &StompClient::socketOpened);
    // One failure can raise both this signal and the error below; socketGone ignores the second,
    // as socket_ no longer matches.
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { socketGone(socket); });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this, socket](QAbstractSocket::SocketError) { socketGone(socket); });
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &message) {
        // Back to UTF-8, because the decoder and content-length count bytes, not characters.
        if (socket == socket_) received(message.toUtf8());
    });
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket](const QByteArray &message) {
        if (socket == socket_) received(message);
    });
    QNetworkRequest request(config_.url);
    for (const auto &[name, value] : config_.handshakeHeaders) request.setRawHeader(name, value);
    openTimer_.start(config_.connectionTimeout);
    socket->open(request);
}

void StompClient::socketOpened() {
    // The open time-out keeps running until CONNECTED: a server that takes the socket and
    // never answers CONNECT would otherwise hold the channel for good.
    decoder_.reset();
    subscriptionCounter_ = 0;
    receiptCounter_ = 0;
    StompFrame connectFrame{"CONNECT", config_.connectHeaders, {}};
    connectFrame.headers.append({"accept-version", kAcceptVersion});
    // The default configuration sends "10000,0".
    connectFrame.headers.append({"heart-beat", QByteArray::number(qint64(config_.heartbeatOutgoing.count())) + ',' +
                                                   QByteArray::number(qint64(config_.heartbeatIncoming.count()))});
    sendFrame(connectFrame);
}

void StompClient::received(const QByteArray &bytes) {
    QList<StompFrame> frames;
    if (!decoder_.feed(bytes, frames)) {
        // After a broken frame nothing on this stream can be trusted.
        dropSocket(false);
        return;
    }
    const QPointer<StompClient> self(this);
    // A callback may delete the client or drop the connection. The frames left in the list then
    // belong to a dead stream and must not be handled.
    QWebSocket *const socket = socket_;
    for (const StompFrame &frame : std::as_const(frames)) {
        ++framesReceived_;
        handle(frame);
        if (!self || socket_ != socket) return;
    }
}

void StompClient::handle(const StompFrame &frame) {
    if (frame.command == "CONNECTED") {
        // A second CONNECTED on the same connection is ignored, so onConnect does not run twice
        // for it.
        if (state_ != State::connecting) return;
        openTimer_.stop();
        state_ = State::connected;
        heartbeatInterval_ = agreedHeartbeat(config_.heartbeatOutgoing, frame);
        if (heartbeatInterval_.count() > 0) heartbeatTimer_.start(heartbeatInterval_);
        if (config_.onConnect) {
            // Copied because the callback may destroy the client, and config_ with it; nothing of
            // the client is touched after the call.
            const auto onConnect = config_.onConnect;
            onConnect(*this, frame);
        }
    } else if (frame.command == "MESSAGE") {
        const auto handler = subscriptions_.constFind(frame.valueOr("subscription"));
        if (state_ == State::connected && handler != subscriptions_.constEnd()) {
            // Copied because the handler may subscribe or drop the connection, either of which
            // changes the table and invalidates the iterator.
            const Handler copy = *handler;
            copy(frame);
        }
    } else if (frame.command == "RECEIPT") {
        // receiptTimer_ keeps running, so a close that never completes still ends.
        if (state_ == State::disconnecting && frame.value("receipt-id") == awaitedReceipt_ && socket_) socket_->close();
    }
    // ERROR and anything else: the server closes the socket if it means to.
}

void StompClient::socketGone(QWebSocket *socket) {
    if (socket != socket_ || !socket) return;
    // Cleared before anything else, so a repeated call for this socket returns at the check above.
    socket_ = nullptr;
    disconnect(socket, nullptr, this, nullptr);
    // Not a plain delete: this may run inside one of the socket's own signals.
    socket->deleteLater();
    openTimer_.stop();
    heartbeatTimer_.stop();
    heartbeatInterval_ = std::chrono::milliseconds(0);
    subscriptions_.clear();
    if (state_ == State::disconnecting) {
        finish();
    } else if (state_ == State::connecting || state_ == State::connected) {
        scheduleReconnect();
    }
}

void StompClient::dropSocket(bool graceful) {
    QWebSocket *socket = socket_;
    if (!socket) return;
    if (graceful) socket->close();
    else socket->abort();
    // abort() may already have come here through the disconnected signal. The pointer is still
    // valid then, as deletion is deferred, and the call does nothing.
    socketGone(socket);
}

void StompClient::scheduleReconnect() {
    state_ = State::waiting;
    reconnectTimer_.start(config_.reconnectDelay); // replaces a pending attempt
}

void StompClient::sendFrame(const StompFrame &frame) {
    if (socket_) socket_->sendTextMessage(QString::fromUtf8(frame.encode()));
}

void StompClient::sendHeartbeat() {
    if (socket_ && state_ == State::connected) socket_->sendTextMessage(QString(QChar::fromLatin1(stomp::kHeartbeat)));
}

void StompClient::finish() {
    receiptTimer_.stop();
    // Set before dropSocket, so that socketGone neither reconnects nor calls finish() again.
    state_ = State::deactivated;
    if (socket_) dropSocket(false);
    if (finished_) return;
    finished_ = true;
    emit finished();
}

} // namespace corvela
