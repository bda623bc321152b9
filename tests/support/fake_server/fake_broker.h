#pragma once

// The fake server's STOMP broker on the WebSocket path of its HTTPS port: it checks the
// bearer token on the handshake and on CONNECT, answers CONNECTED with a heart-beat a
// test chooses, records every frame and heart-beat, pushes MESSAGE frames to the
// subscribers of a shop, answers DISCONNECT with its RECEIPT, and can refuse handshakes
// or drop the open connections, or leave a CONNECT unanswered.

#include "core/json/json_read.h"
#include "core/stomp/stomp_decoder.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWebSocket;

namespace corvela::test {

struct FakeUser;

class FakeBroker : public QObject {
    Q_OBJECT
public:
    static const QString kPath;           // "/ws/notifications"
    static const QByteArray kDestination; // "/user/queue/notifications"

    // The shop and user of a bearer header's token, or nothing.
    using Authenticate = std::function<std::optional<QPair<QString, Json>>(const QByteArray &authorization)>;

    explicit FakeBroker(Authenticate authenticate, QObject *parent = nullptr);
    ~FakeBroker() override;

    struct Session {
        QString tenant;
        Json user;
        QList<StompFrame> frames;       // every frame the client sent, in order
        QList<qint64> heartbeats;       // when each heart-beat arrived (ms on the broker's clock)
        QHash<QByteArray, QByteArray> subscriptions; // id -> destination
        bool connected = false;         // CONNECTED was sent
        qint64 connectedAt = -1;        // when, on the broker's clock
        bool open = true;
    };

    // --- what happened
    int handshakes() const { return handshakes_; }
    const QList<QByteArray> &handshakeAuthorizations() const { return handshakeAuthorizations_; }
    const QList<std::shared_ptr<Session>> &sessions() const { return sessions_; }
    int openSessions() const;
    // Sessions subscribed to the notification queue, open ones only.
    int subscribers(const QString &tenant) const;
    // Every frame of every session, in the order they arrived.
    QList<StompFrame> frames() const { return frames_; }
    void clear();

    // --- behaviour
    // The "heart-beat" header of CONNECTED; "0,0" at first.
    void setHeartbeat(const QByteArray &value) { heartbeat_ = value; }
    // The next `times` handshakes are answered with this status instead of the upgrade.
    void refuseNext(int status, int times = 1);
    // Aborts every open connection, as a network failure would.
    void dropAll();
    // Leaves DISCONNECT without its RECEIPT.
    void setAnswerDisconnect(bool answer) { answerDisconnect_ = answer; }
    // The next `times` CONNECT frames get no answer; the socket stays open.
    void ignoreConnect(int times) { ignoreConnects_ = times; }

    // Pushes a MESSAGE with this body to every subscriber of the shop; returns how many.
    // Without a body the frame carries none.
    int push(const QString &tenant, const QByteArray &body);
    int pushNotice(const QString &tenant, const Json &notice);

    // --- called by the server
    // The status to refuse the handshake with, or nothing to upgrade it.
    std::optional<int> handshake(const QByteArray &authorization);
    void adopt(std::unique_ptr<QWebSocket> socket);

private:
    void received(QWebSocket *socket, const std::shared_ptr<Session> &session, const QByteArray &bytes);
    void handle(QWebSocket *socket, Session &session, const StompFrame &frame);
    void send(QWebSocket *socket, const StompFrame &frame);
    void error(QWebSocket *socket, const QByteArray &message);

    struct Connection {
        QWebSocket *socket;
        std::shared_ptr<Session> session;
        std::shared_ptr<StompDecoder> decoder;
    };

    Authenticate authenticate_;
    QElapsedTimer clock_;
    QList<Connection> connections_;
    QList<std::shared_ptr<Session>> sessions_;
    QList<StompFrame> frames_;
    QList<QByteArray> handshakeAuthorizations_;
    int handshakes_ = 0;
    QByteArray heartbeat_ = QByteArrayLiteral("0,0");
    int refuseStatus_ = 0;
    int refuseTimes_ = 0;
    bool answerDisconnect_ = true;
    int ignoreConnects_ = 0;
    qint64 nextMessage_ = 1;
};

} // namespace corvela::test
