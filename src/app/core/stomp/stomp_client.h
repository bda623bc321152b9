#pragma once

#include "core/stomp/stomp_decoder.h"
#include "core/stomp/stomp_frame.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>

class QWebSocket;

namespace corvela {

class StompClient;

struct StompClientConfig {
    QUrl url;
    // Sent with the WebSocket handshake request.
    StompHeaders handshakeHeaders;
    // Sent first in CONNECT, before "accept-version" and "heart-beat".
    StompHeaders connectHeaders;
    std::chrono::milliseconds reconnectDelay{5000};
    // What the client offers to send and asks to receive; 0 is none.
    std::chrono::milliseconds heartbeatOutgoing{10000};
    std::chrono::milliseconds heartbeatIncoming{0};
    // For the WebSocket to open and the server to answer CONNECT.
    std::chrono::milliseconds connectionTimeout{15000};
    QSslConfiguration tls;
    qsizetype maxFrameSize = StompDecoder::kDefaultMaxFrameSize;
    // Runs before every attempt; it may deactivate the client, which ends the attempts.
    std::function<QCoro::Task<void>(QPointer<StompClient>)> beforeConnect;
    // Runs on every CONNECTED.
    std::function<void(StompClient &, const StompFrame &connected)> onConnect;
};

// A STOMP 1.2 client over a WebSocket that keeps itself connected: it reconnects after
// a failed or closed connection, gives the connection a time to be made, sends heart-beats
// as agreed with the server, and on deactivation sends DISCONNECT and waits for its
// RECEIPT before it lets the socket go. Deactivation is final.
class StompClient : public QObject {
    Q_OBJECT
public:
    enum class State { inactive, connecting, connected, waiting, disconnecting, deactivated };
    using Handler = std::function<void(const StompFrame &)>;

    static const QByteArray kAcceptVersion;
    // The longest heart-beat interval the client agrees to, whatever the server asks.
    static const std::chrono::milliseconds kMaxHeartbeat;

    explicit StompClient(StompClientConfig config, QObject *parent = nullptr);
    ~StompClient() override;

    const StompClientConfig &config() const { return config_; }
    State state() const { return state_; }
    bool isActive() const { return state_ != State::inactive && state_ != State::disconnecting && state_ != State::deactivated; }
    bool isConnected() const { return state_ == State::connected; }

    // Starts the first attempt; does nothing unless inactive.
    void activate();
    // Stops for good: cancels a scheduled attempt, and when connected sends DISCONNECT
    // and releases the socket on its RECEIPT (or after the connection time-out).
    void deactivate();

    // Subscribes on the current connection; the id is "sub-" and a counter that starts
    // at 0 on each connection. Frames reach the handler only from this connection.
    QByteArray subscribe(const QByteArray &destination, Handler handler);

    // Connection attempts started so far (the first one and every reconnection).
    int attempts() const { return attempts_; }

    // Frames read from the server so far, over every connection.
    qint64 framesReceived() const { return framesReceived_; }

    // The agreed heart-beat interval of this connection; 0 when none is sent.
    std::chrono::milliseconds heartbeatInterval() const { return heartbeatInterval_; }

    // The interval the client sends heart-beats at, given its offer and the server's
    // CONNECTED: max(offer, what the server wants) when both are above 0, at most
    // kMaxHeartbeat.
    static std::chrono::milliseconds agreedHeartbeat(std::chrono::milliseconds offer, const StompFrame &connected);

signals:
    // Deactivated and the socket is released.
    void finished();

private:
    static QCoro::Task<void> runAttempt(QPointer<StompClient> self, quint64 attempt);
    void startAttempt();
    void openSocket();
    void socketOpened();
    void received(const QByteArray &bytes);
    void handle(const StompFrame &frame);
    void socketGone(QWebSocket *socket);
    void dropSocket(bool graceful);
    void scheduleReconnect();
    void sendFrame(const StompFrame &frame);
    void sendHeartbeat();
    void finish();

    StompClientConfig config_;
    State state_ = State::inactive;
    QWebSocket *socket_ = nullptr;
    StompDecoder decoder_;
    quint64 attempt_ = 0;
    int subscriptionCounter_ = 0;
    int receiptCounter_ = 0;
    QHash<QByteArray, Handler> subscriptions_;
    QByteArray awaitedReceipt_;
    std::chrono::milliseconds heartbeatInterval_{0};
    bool finished_ = false;
    int attempts_ = 0;
    qint64 framesReceived_ = 0;
    QTimer reconnectTimer_;
    QTimer openTimer_;
    QTimer heartbeatTimer_;
    QTimer receiptTimer_;
};

} // namespace corvela
