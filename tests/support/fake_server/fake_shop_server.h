#pragma once

// The shop's server for tests and demos: the REST API over HTTPS on one loopback port,
// with per-shop state, a record of every request, idempotency keys, and faults that a
// test can script (hold, fail, answer, close, delay, redirect).

#include "core/json/json_read.h"
#include "fake_ledger.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QHttpServerResponder;
class QSslServer;
class QTcpSocket;

namespace corvela::test {

class FakeBroker;

using RawHeaders = QList<QPair<QByteArray, QByteArray>>;

struct RecordedRequest {
    QString method;
    QString path;
    QList<QPair<QString, QString>> query;
    RawHeaders headers;
    QByteArray body;
    QString idempotencyKey;

    // The first header of that name (case-insensitive), or nothing.
    std::optional<QByteArray> header(const QByteArray &name) const;
    std::optional<QString> queryValue(const QString &name) const;
    Json json() const;
};

// An account that can sign in.
struct FakeUser {
    Json id;              // a number for owners, text for staff
    QString phone;
    QString password;     // as the test set it; only the hash below is ever written down
    QString passwordHash; // salted, as passwordHashOf makes it
    QString role;         // "OWNER", or "ADMIN" for a staff user with a database of its own
    QString branchId = QStringLiteral("BR-MAIN");
    QString staffRole;    // manager, sales or auditing for staff users
    QString staffId;
    bool active = true;   // a deactivated staff member neither signs in nor keeps a session
    int credentialsVersion = 0; // raised by a new PIN: tokens of an older one stop working
};

// The other answer forms of the real server, which the client's readers accept.
struct AnswerShapes {
    bool bareLists = false;    // customer search answers "data": [...] without a page object
    bool clientKey = false;    // an order's customer comes as "client" with "clientId" and "phoneNumber"
    bool phoneNumber = false;  // customers carry "phoneNumber"; the shop "phone" and "name"
    bool numericIds = false;   // customers, staff and branches carry a numeric "id" beside "publicId"
    bool noTotalPages = false; // list pages leave out "totalPages"
    bool noLast = false;       // list pages leave out "last"
    // A hostile server: every list page says more follow and holds one record of its own.
    bool endlessPages = false;

    static AnswerShapes alternative() { return {true, true, true, true, true, false}; }
};

// One shop's records, each kept in the client's own JSON form under its identifier
// ("id"), whatever shape the answers take.
struct FakeShop {
    QString tenant;
    Json profile = Json::object();
    QList<FakeUser> users;
    ShopOrders orders;
    Json customers = Json::array();
    Json staff = Json::array();
    Json branches = Json::array();
    Json attendance = Json::array();
    Json attendanceSettings = Json::object();
    Json appearance = Json::object();
    Json notifications = Json::array();
    AnswerShapes shapes;
    // Generated rows appended to the orders export, for a body of realistic size.
    qsizetype exportFillerOrders = 0;
    // The server's own numbers for the numeric-id shape, by identifier.
    QHash<QString, qint64> serials;
    qint64 nextSerial = 1;
    // A customer first named inside an order keeps the identifier the order gave it,
    // instead of taking one of the server's own.
    bool keepOrderCustomerIds = false;
};

// A salted, slow hash of a password or PIN, and its check.
QString passwordHashOf(const QString &password);
bool passwordMatches(const QString &hash, const QString &password);

class FakeShopServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    static constexpr int kAlways = -1;

    explicit FakeShopServer(QObject *parent = nullptr);
    ~FakeShopServer() override;

    // The certificate and key generated at build time.
    static QString defaultCertificatePath();
    static QString defaultKeyPath();

    // Listens on 127.0.0.1; returns the port, 0 when it could not listen.
    quint16 start(quint16 port = 0, const QString &certificatePath = defaultCertificatePath(),
                  const QString &keyPath = defaultKeyPath());
    quint16 port() const;
    // Goes down as a stopped server does: stops listening and cuts every open connection
    // (held requests and the live channel too), keeping its state and port.
    void stop();
    // Listens again on the same port after stop(); false when the port could not be had.
    bool restart();
    // https://127.0.0.1:<port>
    QUrl baseUrl() const;

    // --- state
    // Keeps the shops in this file from now on: loads them from it, and writes the whole
    // state back after every change (to a temporary file that then replaces it). A file that
    // cannot be read is set aside under its own name with a suffix and the server starts
    // empty; the result is then the line to tell the user. Tests leave it unset and keep
    // everything in memory.
    std::optional<QString> keepStateIn(const QString &path);
    // Registers a shop with its owner and returns the tenant.
    QString addShop(const QString &ownerPhone, const QString &password);
    FakeShop *shop(const QString &tenant);
    // Adds a staff user with a database of its own ("ADMIN") who signs in with a PIN.
    FakeUser addStaffUser(const QString &tenant, const QString &phone, const QString &pin,
                          const QString &staffRole = QStringLiteral("manager"));
    // A token signed by this server, with the given claims (null ones left out).
    QString mintToken(const Json &claims) const;
    // A usable token for a user of a shop, valid for `ttl`.
    QString tokenFor(const QString &tenant, const FakeUser &user,
                     std::chrono::seconds ttl = std::chrono::hours(1)) const;

    // --- the record
    QList<RecordedRequest> requests() const { return requests_; }
    QList<RecordedRequest> requestsTo(const QString &method, const QString &path) const;
    void clearRequests() { requests_.clear(); }

    // --- scripted faults, each for the next `times` requests with that method and path
    // (an empty method matches any); kAlways keeps it until clearFaults().
    void holdNext(const QString &method, const QString &path, int times = 1);
    int heldCount() const { return int(held_.size()); }
    // Answers every held request as if it had just arrived.
    void releaseHeld();
    // Applies every held request's change and closes its connection without an answer.
    void applyHeldWithoutAnswer();
    // Closes every held request's connection without applying it: lost on its way in.
    void dropHeld();
    // Answers every held request with that status and body instead.
    void failHeld(int status, Json body = Json::object());
    void failNext(const QString &method, const QString &path, int status, Json body = Json::object(),
                  int times = 1);
    void respondNext(const QString &method, const QString &path, int status, QByteArray body,
                     RawHeaders headers = {}, int times = 1);
    void closeNext(const QString &method, const QString &path, int times = 1);
    // Applies the change, then closes the connection without answering: a lost answer.
    void dropAnswerNext(const QString &method, const QString &path, int times = 1);
    // Applies the change, then answers with that status and body: a proxy in front of the
    // server that gave up waiting (502, 504) or a server that failed after storing (500).
    void failAfterApplyingNext(const QString &method, const QString &path, int status, Json body = Json::object(),
                               int times = 1);
    void delayNext(const QString &method, const QString &path, std::chrono::milliseconds delay, int times = 1);
    void redirectNext(const QString &method, const QString &path, const QUrl &location, int status = 302,
                      int times = 1);
    // Writes these bytes onto the connection in place of an answer (status line, headers and
    // body as given), then closes it: cut-off, oversized or malformed answers.
    void sendRawNext(const QString &method, const QString &path, QByteArray raw, int times = 1);
    // The same bytes one at a time, one every `interval`, then closes: a server that
    // never quite stops answering.
    void trickleNext(const QString &method, const QString &path, QByteArray raw, std::chrono::milliseconds interval,
                     int times = 1);
    void clearFaults();

    // --- the same faults for the request with that ordinal, whatever its method and path
    // (0 is the first request recorded since the last clearRequests(), as requests() lists them)
    void failAt(qsizetype ordinal, int status, Json body = Json::object());
    void closeAt(qsizetype ordinal);
    void dropAnswerAt(qsizetype ordinal);
    void holdAt(qsizetype ordinal);
    // --- seeded schedules: the fate of every request that no scripted fault takes, asked
    // when it arrives. A delayed answer is applied at once and written later.
    struct Fate {
        std::chrono::milliseconds delay{0};
        bool dropAfterApplying = false; // applied, then never answered
        bool dropUnapplied = false;     // lost on its way in: never applied, never answered
        std::optional<int> refuse; // answered with this status, nothing applied
        Json refusalBody = Json::object();
    };
    using Schedule = std::function<Fate(const RecordedRequest &)>;
    void setSchedule(Schedule schedule) { schedule_ = std::move(schedule); }
    // The idempotency keys whose change was applied, in the order they first were.
    const QList<QString> &appliedKeys() const { return appliedKeys_; }
    void clearAppliedKeys() { appliedKeys_.clear(); }

    // --- the live notification channel on the same port
    FakeBroker &broker() { return *broker_; }
    // New connections wait this long before the server takes them (TCP opens, TLS waits).
    void delayConnections(std::chrono::milliseconds delay);
    // Customers first named inside an order keep the order's identifier for them, in every
    // shop now and later, for tests about something else than re-keying. Off by default:
    // the server gives such a customer its own identifier, as a shop's server does.
    void setKeepOrderCustomerIds(bool keep);
    // A new order adds a notice to its shop and pushes it on the channel (demo runs).
    void setNoticeOnNewOrder(bool on) { noticeOnNewOrder_ = on; }

protected:
    // Every request comes here, so a WebSocket path can later be let through for the
    // upgrade (return without answering) beside the REST routes.
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    enum class Action { hold, respond, applyThenRespond, close, dropAnswer, delay, redirect, raw };
    struct Fault {
        QString method;
        QString path;
        Action action;
        int times = 1;
        int status = 0;
        QByteArray body;
        RawHeaders headers;
        std::chrono::milliseconds delay{0};
        QUrl location;
    };
    struct Answer {
        int status = 200;
        QByteArray body;
        RawHeaders headers;
    };
    struct Pending {
        RecordedRequest request;
        std::unique_ptr<QHttpServerResponder> responder;
        QPointer<QTcpSocket> socket;
    };

    std::optional<Fault> takeFault(const RecordedRequest &request);
    void addFault(Fault fault);
    void process(Pending pending);
    void scheduled(Pending pending, const Fate &fate);
    void write(Pending &pending, const Answer &answer);
    void writeRaw(Pending &pending, const QByteArray &raw, std::chrono::milliseconds interval);
    Answer answer(const RecordedRequest &request);
    Answer route(const RecordedRequest &request);
    Answer signUp(const RecordedRequest &request);
    Answer logIn(const RecordedRequest &request);
    // The shop and user of a request's valid, unexpired token.
    std::optional<QPair<QString, FakeUser>> authenticate(const RecordedRequest &request) const;
    void announceNewOrder(FakeShop &shop, const Json &order);
    Json stateJson() const;
    void loadState(const Json &state);
    void saveState();

    QPointer<QSslServer> tcp_;
    quint16 port_ = 0;
    QByteArray secret_;
    QHash<QString, FakeShop> shops_;
    QHash<QString, Answer> idempotent_;
    QList<RecordedRequest> requests_;
    QList<Fault> faults_;
    QHash<qsizetype, Fault> faultsByOrdinal_;
    std::deque<Pending> held_;
    qint64 nextId_ = 1;
    FakeBroker *broker_ = nullptr;
    // The status a WebSocket handshake was refused with, for missingHandler to write.
    std::optional<int> refusal_;
    bool noticeOnNewOrder_ = false;
    bool keepOrderCustomerIds_ = false;
    QString stateFile_;
    Schedule schedule_;
    std::deque<Pending> lost_;
    QList<QString> appliedKeys_;
};

} // namespace corvela::test
