/*
 * Serves the fake shop API over HTTPS on the loopback address and lets a test script its failures.
 * handleRequest() records a request, then a fault, the schedule or process() settles its fate;
 * WebSocket handshakes go to the broker instead. answer() applies a request, replaying the stored
 * result for a repeated idempotency key, and route() authenticates it and asks the route functions
 * in turn. Applying and writing are separate steps, so a change can be made and its answer lost.
 * shops_ holds the state they all work on.
 */
#include "fake_shop_server.h"

#include "fake_broker.h"
#include "fake_routes.h"

#include "core/formatters/phone_number.h"
#include "core/json/json_parse.h"
#include "features/branch/models/branch.h"
#include "features/staff/models/shift_rules.h"
#include "features/staff/models/staff_member.h"

#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStringList>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>

#include <cmath>

namespace corvela::test {

namespace {

// Faults, requestsTo() and the routes compare against these exact upper-case names.
QString methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options: return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    default: return QStringLiteral("OTHER");
    }
}

// Unpadded, as the parts of a JWT are written. authenticate() compares signatures in this encoded
// form, so signing and checking must both use it.
QByteArray base64Url(const QByteArray &bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray jsonBytes(const Json &value) { return QByteArray::fromStdString(value.dump()); }

Json message(const QString &text) {
    Json body = Json::object();
    body["message"] = text.toStdString();
    return body;
}

QString shortId(const QString &prefix) {
    return prefix + QLatin1Char('-') +
           QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();
}

// Trimmed, so a value of blanks counts as empty. Passwords are read without this function, since
// their blanks matter.
QString text(const Json &object, const char *key) {
    if (!object.is_object()) return {};
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return {};
    return QString::fromStdString(it->get<std::string>()).trimmed();
}

} // namespace

std::optional<QByteArray> RecordedRequest::header(const QByteArray &name) const {
    // HTTP header names ignore case; of repeated headers the first one counts.
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return std::nullopt;
}

std::optional<QString> RecordedRequest::queryValue(const QString &name) const {
    for (const auto &[key, value] : query)
        if (key == name) return value;
    return std::nullopt;
}

Json RecordedRequest::json() const {
    // Bounded like the client's own reader, so a hostile body cannot take the server down.
    std::optional<Json> parsed = json::parseBounded(body);
    // A body that does not parse becomes null, which text() reads as having no fields.
    return parsed ? std::move(*parsed) : Json(nullptr);
}

FakeShopServer::FakeShopServer(QObject *parent) : QAbstractHttpServer(parent) {
    // A fresh random secret for each server, so a token signed by one does not pass at another.
    // The fill below writes eight 32-bit numbers, which is these 32 bytes; the two sizes must
    // change together.
    secret_.resize(32);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(secret_.data()), 8);
    broker_ = new FakeBroker(
        [this](const QByteArray &authorization) -> std::optional<QPair<QString, Json>> {
            // The header is wrapped in a request so that the broker accepts exactly the tokens the
            // REST routes accept.
            RecordedRequest request;
            request.headers = {{QByteArrayLiteral("Authorization"), authorization}};
            const auto who = authenticate(request);
            if (!who) return std::nullopt;
            return qMakePair(who->first, who->second.id);
        },
        this);
    // One signal may stand for several waiting connections, hence the loop; each is handed over to
    // the broker, which owns it from then on.
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
        while (hasPendingWebSocketConnections()) broker_->adopt(nextPendingWebSocketConnection());
    });
}

FakeShopServer::~FakeShopServer() {
    // Held answers go unanswered; their connections close with the server.
    held_.clear();
    lost_.clear();
}

QString FakeShopServer::defaultCertificatePath() { return QStringLiteral(CORVELA_FAKE_SERVER_CERT); }
QString FakeShopServer::defaultKeyPath() { return QStringLiteral(CORVELA_FAKE_SERVER_KEY); }

// Returns the port in use, or 0 when the certificate or key does not load or the port cannot be
// taken. Port 0 lets the system pick a free one, and the real number is kept for baseUrl() and
// restart().
quint16 FakeShopServer::start(quint16 port, const QString &certificatePath, const QString &keyPath) {
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(certificatePath, QSsl::Pem);
    QFile keyFile(keyPath);
    if (certificates.isEmpty() || !keyFile.open(QIODevice::ReadOnly)) return 0;
    const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
    if (key.isNull()) return 0;

    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificateChain(certificates);
    ssl.setPrivateKey(key);
    // The server asks its clients for no certificate; how a client checks the server's is its own
    // affair.
    ssl.setPeerVerifyMode(QSslSocket::VerifyNone);

    tcp_ = new QSslServer(this);
    // Configured before listening, so the first connection already finds the certificate.
    tcp_->setSslConfiguration(ssl);
    if (!tcp_->listen(QHostAddress::LocalHost, port)) return 0;
    bind(tcp_);
    port_ = tcp_->serverPort();
    return port_;
}

quint16 FakeShopServer::port() const { return port_; }

// Takes the server off the network but keeps the shops, the port and the listener object, so
// restart() can bring it back with the same data. Requests still held or lost are given up
// unapplied or unanswered.
void FakeShopServer::stop() {
    held_.clear();
    lost_.clear();
    broker_->dropAll();
    if (!tcp_) return;
    // Closing the listener only stops new connections; those already accepted are its children and
    // are cut one by one below.
    tcp_->close();
    for (QTcpSocket *socket : tcp_->findChildren<QTcpSocket *>()) {
        // A connection still in its handshake belongs to the TLS server, whose handshake
        // timer would fire on it after it was gone.
        if (auto *tls = qobject_cast<QSslSocket *>(socket); tls && !tls->isEncrypted()) continue;
        socket->abort();
    }
}

// Listens on the port used before, so a client's base URL stays good. True if the server is
// already listening, false if it was never started.
bool FakeShopServer::restart() { return tcp_ && (tcp_->isListening() || tcp_->listen(QHostAddress::LocalHost, port_)); }

QUrl FakeShopServer::baseUrl() const {
    return QUrl(QStringLiteral("https://127.0.0.1:") + QString::number(port()));
}

// --- state

QString FakeShopServer::addShop(const QString &ownerPhone, const QString &password) {
    FakeShop shop;
    shop.tenant = QStringLiteral("shop-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    FakeUser owner;
    // Owners get numeric ids while staff get text ones, so an id is kept and compared as JSON.
    owner.id = nextId_++;
    owner.phone = ownerPhone;
    owner.password = password;
    // logIn() checks this hash, not the plain password kept beside it.
    owner.passwordHash = passwordHashOf(password);
    owner.role = QStringLiteral("OWNER");
    shop.users << owner;
    // New shops take on the current setting; setKeepOrderCustomerIds() brings existing shops into
    // line as well.
    shop.keepOrderCustomerIds = keepOrderCustomerIds_;
    // Copied out first, since the shop is moved from on the next line.
    const QString tenant = shop.tenant;
    shops_.insert(tenant, std::move(shop));
    return tenant;
}

void FakeShopServer::setKeepOrderCustomerIds(bool keep) {
    keepOrderCustomerIds_ = keep;
    for (FakeShop &shop : shops_) shop.keepOrderCustomerIds = keep;
}

FakeShop *FakeShopServer::shop(const QString &tenant) {
    // The pointer leads into shops_, so fetch it again after adding a shop. Null for an unknown
    // tenant.
    auto it = shops_.find(tenant);
    return it == shops_.end() ? nullptr : &*it;
}

QString FakeShopServer::mintToken(const Json &claims) const {
    Json payload = Json::object();
    // Null claims are left out, so a test can mint a token that lacks one: with "exp" null,
    // authenticate() finds no expiry and refuses it.
    for (const auto &[name, value] : claims.items())
        if (!value.is_null()) payload[name] = value;
    const QByteArray head = base64Url(R"({"alg":"HS256","typ":"JWT"})");
    const QByteArray body = base64Url(jsonBytes(payload));
    // The signature covers the encoded header and payload joined by a dot, the same bytes
    // authenticate() signs again.
    const QByteArray signature =
        QMessageAuthenticationCode::hash(head + '.' + body, secret_, QCryptographicHash::Sha256);
    return QString::fromLatin1(head + '.' + body + '.' + base64Url(signature));
}

QString FakeShopServer::tokenFor(const QString &tenant, const FakeUser &user, std::chrono::seconds ttl) const {
    Json claims = Json::object();
    claims["tenant"] = tenant.toStdString();
    claims["id"] = user.id;
    claims["role"] = user.role.toStdString();
    claims["sub"] = user.phone.toStdString();
    // A ttl of zero or less gives a token that has already expired.
    claims["exp"] = QDateTime::currentSecsSinceEpoch() + ttl.count();
    // Version 0 is left unsaid; authenticate() reads a missing "ver" as 0, so the two must agree
    // on that.
    if (user.credentialsVersion != 0) claims["ver"] = user.credentialsVersion;
    return mintToken(claims);
}

FakeUser FakeShopServer::addStaffUser(const QString &tenant, const QString &phone, const QString &pin,
                                      const QString &staffRole) {
    FakeUser staff;
    staff.id = shortId(QStringLiteral("USR")).toStdString();
    staff.phone = phone;
    staff.password = pin;
    staff.passwordHash = passwordHashOf(pin);
    // The token's role is the same for all staff; what the person does in the shop is in
    // staffRole.
    staff.role = QStringLiteral("ADMIN");
    staff.staffRole = staffRole;
    staff.staffId = shortId(QStringLiteral("ST"));
    // With an unknown tenant the user is still returned but belongs to no shop, so a token for
    // them is refused.
    if (FakeShop *found = shop(tenant)) found->users << staff;
    return staff;
}

std::optional<QPair<QString, FakeUser>> FakeShopServer::authenticate(const RecordedRequest &request) const {
    const std::optional<QByteArray> header = request.header("Authorization");
    // The prefix is seven characters long, which is what mid(7) cuts off.
    if (!header || !header->startsWith("Bearer ")) return std::nullopt;
    const QList<QByteArray> parts = header->mid(7).split('.');
    if (parts.size() != 3) return std::nullopt;
    // Computed over the parts as received, before the payload is decoded, so nothing in a forged
    // token is read.
    const QByteArray expected = base64Url(
        QMessageAuthenticationCode::hash(parts[0] + '.' + parts[1], secret_, QCryptographicHash::Sha256));
    if (expected != parts[2]) return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(parts[1], QByteArray::Base64UrlEncoding);
    if (!decoded) return std::nullopt;
    const QByteArray &payload = *decoded;
    const Json claims = json::parseBounded(payload).value_or(Json(nullptr));
    if (!claims.is_object()) return std::nullopt;
    const auto exp = claims.find("exp");
    // A token expires in the very second it names. One without a numeric expiry is refused as
    // well.
    if (exp == claims.end() || !exp->is_number() ||
        exp->get<double>() <= double(QDateTime::currentSecsSinceEpoch()))
        return std::nullopt;
    const QString tenant = text(claims, "tenant");
    const auto shopIt = shops_.find(tenant);
    if (shopIt == shops_.end()) return std::nullopt;
    // Compared as JSON, so the number 7 and the text "7" are different users.
    const auto id = claims.find("id");
    if (id == claims.end()) return std::nullopt;
    const auto version = claims.find("ver");
    const Json signedVersion = version == claims.end() ? Json(0) : *version;
    // The user is looked up afresh on each request: switching them off, or changing their
    // credentials version, ends tokens issued earlier. With the version raised from 0 to 1, a
    // token without "ver" no longer matches.
    for (const FakeUser &user : shopIt->users)
        if (user.id == *id)
            return user.active && signedVersion == Json(user.credentialsVersion) ? std::optional(qMakePair(tenant, user))
                                                                                 : std::nullopt;
    return std::nullopt;
}

// --- the record and the faults

QList<RecordedRequest> FakeShopServer::requestsTo(const QString &method, const QString &path) const {
    QList<RecordedRequest> found;
    // Paths are recorded percent-encoded and without the query, so that is the form to ask for.
    for (const RecordedRequest &r : requests_)
        if (r.method == method && r.path == path) found << r;
    return found;
}

void FakeShopServer::addFault(Fault fault) { faults_ << std::move(fault); }

// A held request has been recorded but not applied. It waits in held_ until releaseHeld(),
// applyHeldWithoutAnswer(), dropHeld() or failHeld() settles it.
void FakeShopServer::holdNext(const QString &method, const QString &path, int times) {
    addFault({method, path, Action::hold, times});
}

void FakeShopServer::releaseHeld() {
    // Taken out as a whole first, so a request held while these are being settled lands in an
    // emptied queue and waits its turn. A moved-from deque has no promised content, hence the
    // clear().
    std::deque<Pending> held = std::move(held_);
    held_.clear();
    for (Pending &pending : held) process(std::move(pending));
}

void FakeShopServer::applyHeldWithoutAnswer() {
    std::deque<Pending> held = std::move(held_);
    held_.clear();
    for (Pending &pending : held) {
        // The change is made and the connection then cut, so the client cannot tell whether its
        // request counted.
        answer(pending.request);
        pending.responder.reset();
        if (pending.socket) pending.socket->abort();
    }
}

void FakeShopServer::dropHeld() {
    std::deque<Pending> held = std::move(held_);
    held_.clear();
    for (Pending &pending : held) {
        // Nothing is applied, so a client that tries again finds the shop as it was.
        pending.responder.reset();
        if (pending.socket) pending.socket->abort();
    }
}

void FakeShopServer::failHeld(int status, Json body) {
    std::deque<Pending> held = std::move(held_);
    held_.clear();
    // Clients that have already gone are passed over. The requests are refused without being
    // applied.
    for (Pending &pending : held)
        if (pending.socket && pending.socket->state() == QAbstractSocket::ConnectedState)
            write(pending, Answer{status, jsonBytes(body), {}});
}

void FakeShopServer::failNext(const QString &method, const QString &path, int status, Json body, int times) {
    // The routes never see the request; the shop stays unchanged.
    Fault fault{method, path, Action::respond, times, status};
    fault.body = jsonBytes(body);
    fault.headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    addFault(std::move(fault));
}

void FakeShopServer::respondNext(const QString &method, const QString &path, int status, QByteArray body,
                                 RawHeaders headers, int times) {
    // Body and headers go out as given, which allows answers that are not JSON. If no content type
    // is named, write() labels a non-empty body as JSON.
    Fault fault{method, path, Action::respond, times, status};
    fault.body = std::move(body);
    fault.headers = std::move(headers);
    addFault(std::move(fault));
}

void FakeShopServer::closeNext(const QString &method, const QString &path, int times) {
    // Cut before the request is applied; dropAnswerNext() cuts after it.
    addFault({method, path, Action::close, times});
}

void FakeShopServer::dropAnswerNext(const QString &method, const QString &path, int times) {
    addFault({method, path, Action::dropAnswer, times});
}

void FakeShopServer::failAfterApplyingNext(const QString &method, const QString &path, int status, Json body,
                                           int times) {
    // The client sees a failure though the change was made. If it sent an idempotency key, its
    // retry gets the stored first answer: after a forced 500, the retried order comes back as 201
    // and exists once.
    Fault fault{method, path, Action::applyThenRespond, times, status};
    fault.body = jsonBytes(body);
    fault.headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    addFault(std::move(fault));
}

void FakeShopServer::delayNext(const QString &method, const QString &path, std::chrono::milliseconds delay,
                               int times) {
    // The request is applied when the delay is over, not on arrival, so until then the shop does
    // not show it.
    Fault fault{method, path, Action::delay, times};
    fault.delay = delay;
    addFault(std::move(fault));
}

void FakeShopServer::redirectNext(const QString &method, const QString &path, const QUrl &location, int status,
                                  int times) {
    Fault fault{method, path, Action::redirect, times, status};
    fault.location = location;
    addFault(std::move(fault));
}

void FakeShopServer::sendRawNext(const QString &method, const QString &path, QByteArray raw, int times) {
    Fault fault{method, path, Action::raw, times};
    // These bytes replace the whole answer, so a status line and headers have to be part of them
    // if the client is to see any.
    fault.body = std::move(raw);
    addFault(std::move(fault));
}

void FakeShopServer::trickleNext(const QString &method, const QString &path, QByteArray raw,
                                 std::chrono::milliseconds interval, int times) {
    Fault fault{method, path, Action::raw, times};
    fault.body = std::move(raw);
    // The same action as sendRawNext(); a positive interval makes writeRaw() send one byte per
    // tick. 100 bytes at 50 ms take about five seconds.
    fault.delay = interval;
    addFault(std::move(fault));
}

void FakeShopServer::clearFaults() {
    // Requests already held and the schedule are left as they are.
    faults_.clear();
    faultsByOrdinal_.clear();
}

void FakeShopServer::failAt(qsizetype ordinal, int status, Json body) {
    // Ordinals count recorded requests from 0, WebSocket handshakes not included. Method and path
    // stay empty because takeFault() does not compare them here.
    Fault fault{QString(), QString(), Action::respond, 1, status};
    fault.body = jsonBytes(body);
    fault.headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    faultsByOrdinal_.insert(ordinal, std::move(fault));
}

void FakeShopServer::closeAt(qsizetype ordinal) { faultsByOrdinal_.insert(ordinal, {QString(), QString(), Action::close}); }

void FakeShopServer::dropAnswerAt(qsizetype ordinal) {
    faultsByOrdinal_.insert(ordinal, {QString(), QString(), Action::dropAnswer});
}

void FakeShopServer::holdAt(qsizetype ordinal) { faultsByOrdinal_.insert(ordinal, {QString(), QString(), Action::hold}); }

void FakeShopServer::delayConnections(std::chrono::milliseconds delay) {
    if (!tcp_) return;
    // Meanwhile clients wait in the listener's queue and are not turned away.
    tcp_->pauseAccepting();
    // The listener is the timer's context, so the call is dropped if it is destroyed first.
    QTimer::singleShot(delay, tcp_, [server = tcp_] {
        if (server) server->resumeAccepting();
    });
}

std::optional<FakeShopServer::Fault> FakeShopServer::takeFault(const RecordedRequest &request) {
    // The request has already been appended, so its ordinal is the size less one. An ordinal fault
    // goes before those set by path, which are then not used up.
    if (const auto byOrdinal = faultsByOrdinal_.constFind(requests_.size() - 1); byOrdinal != faultsByOrdinal_.cend()) {
        Fault taken = *byOrdinal;
        faultsByOrdinal_.erase(byOrdinal);
        return taken;
    }
    for (qsizetype i = 0; i < faults_.size(); ++i) {
        Fault &fault = faults_[i];
        // An empty method stands for any method, while the path must match exactly. Of several
        // matching faults the one added first is taken.
        if ((!fault.method.isEmpty() && fault.method != request.method) || fault.path != request.path) continue;
        Fault taken = fault;
        // The copy was made above because removeAt() ends the reference. With times 2 the first
        // match leaves 1 and the second removes the fault; kAlways is not counted down.
        if (fault.times != kAlways && --fault.times <= 0) faults_.removeAt(i);
        return taken;
    }
    return std::nullopt;
}

// --- serving

bool FakeShopServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    if (request.url().path() == FakeBroker::kPath &&
        request.value("Upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
        // Answering nothing lets Qt hand the socket to the WebSocket server.
        refusal_ = broker_->handshake(request.value("Authorization"));
        // False sends a refused handshake on to missingHandler(), which reads the status from
        // refusal_.
        return !refusal_;
    }
    RecordedRequest recorded;
    recorded.method = methodName(request.method());
    // Kept encoded so that decodedSegments() can tell a slash within an identifier from one
    // between segments.
    recorded.path = request.url().path(QUrl::FullyEncoded);
    recorded.query = request.query().queryItems(QUrl::FullyDecoded);
    recorded.headers = request.headers();
    recorded.body = request.body();
    // A missing header becomes an empty key, which answer() takes as no key.
    recorded.idempotencyKey = QString::fromUtf8(recorded.header("Idempotency-Key").value_or(QByteArray()));
    // Has to come before takeFault(), which works out the ordinal from the size of this list.
    requests_ << recorded;

    // Holds its own copy of the request and a responder, so it can be answered long after this
    // call has returned.
    Pending pending{recorded, std::make_unique<QHttpServerResponder>(makeResponder(request, socket)), socket};
    // Checked ahead of the faults, so an oversized body does not use one up.
    if (recorded.body.size() > qsizetype(json::kMaxTextBytes)) {
        write(pending, Answer{413, jsonBytes(message(QStringLiteral("Request body too large"))), {}});
        return true;
    }
    const std::optional<Fault> fault = takeFault(recorded);
    // A fault takes precedence, and the schedule is not consulted for a request that has one.
    if (!fault && schedule_) {
        const Fate fate = schedule_(recorded);
        scheduled(std::move(pending), fate);
        return true;
    }
    if (!fault) {
        process(std::move(pending));
        return true;
    }
    switch (fault->action) {
    case Action::hold: held_.push_back(std::move(pending)); break;
    case Action::respond: write(pending, Answer{fault->status, fault->body, fault->headers}); break;
    case Action::applyThenRespond:
        // Applied for its effect on the shop; the result is dropped in favour of the fault's
        // answer.
        answer(recorded);
        write(pending, Answer{fault->status, fault->body, fault->headers});
        break;
    case Action::redirect:
        write(pending, Answer{fault->status, {}, {{QByteArrayLiteral("Location"), fault->location.toEncoded()}}});
        break;
    case Action::close:
        pending.responder.reset();
        socket->abort();
        break;
    case Action::dropAnswer:
        answer(recorded);
        pending.responder.reset();
        socket->abort();
        break;
    case Action::raw: writeRaw(pending, fault->body, fault->delay); break;
    case Action::delay: {
        // A Pending owns its responder and cannot be copied, so the timer's function holds it
        // through a shared pointer.
        auto shared = std::make_shared<Pending>(std::move(pending));
        QTimer::singleShot(fault->delay, this, [this, shared] { process(std::move(*shared)); });
        break;
    }
    }
    return true;
}

void FakeShopServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) {
    QHttpServerResponder responder = makeResponder(request, socket);
    // The exchange empties refusal_, so one refusal answers one handshake and a later unhandled
    // request gets the 404 below.
    if (const std::optional<int> refused = std::exchange(refusal_, std::nullopt)) {
        responder.write(jsonBytes(message(QStringLiteral("Refused"))), "application/json",
                        QHttpServerResponder::StatusCode(*refused));
        return;
    }
    responder.write(jsonBytes(message(QStringLiteral("Not found"))), "application/json",
                    QHttpServerResponder::StatusCode::NotFound);
}

void FakeShopServer::process(Pending pending) {
    // The client may have gone while the answer was held.
    if (!pending.socket || pending.socket->state() != QAbstractSocket::ConnectedState) return;
    // Applied at this moment, so a request held for a while sees the shop as it is now, not as it
    // was on arrival.
    write(pending, answer(pending.request));
}

void FakeShopServer::scheduled(Pending pending, const Fate &fate) {
    // A refusal comes first and leaves the shop unchanged; its delay holds back just the answer.
    if (fate.refuse) {
        const Answer refusal{*fate.refuse, jsonBytes(fate.refusalBody), {}};
        auto shared = std::make_shared<Pending>(std::move(pending));
        QTimer::singleShot(fate.delay, this, [this, shared, refusal] { write(*shared, refusal); });
        return;
    }
    if (!pending.socket || pending.socket->state() != QAbstractSocket::ConnectedState) return;
    if (fate.dropUnapplied) {
        // Left open until the client gives up, as an answer that never comes.
        lost_.push_back(std::move(pending));
        return;
    }
    // Applied at once, with the delay put on the answer alone, so requests arriving in between
    // already see the change. A delay set through delayNext() holds back both.
    const Answer applied = answer(pending.request);
    auto shared = std::make_shared<Pending>(std::move(pending));
    auto deliver = [this, shared, applied, drop = fate.dropAfterApplying] {
        if (!drop) {
            write(*shared, applied);
            return;
        }
        // Never answered, so the client's time-out ends the request: a closed connection
        // is one the client's network stack sends the request again on by itself.
        lost_.push_back(std::move(*shared));
    };
    // Without a delay the answer is written within this call, not on a later turn of the event
    // loop.
    if (fate.delay.count() <= 0) deliver();
    else QTimer::singleShot(fate.delay, this, deliver);
}

void FakeShopServer::write(Pending &pending, const Answer &answer) {
    // The socket may have gone during a delay, and a responder already given up cannot write.
    if (!pending.socket || !pending.responder) return;
    QHttpServerResponder &r = *pending.responder;
    r.writeStatusLine(QHttpServerResponder::StatusCode(answer.status));
    bool typed = false;
    for (const auto &[name, value] : answer.headers) {
        typed = typed || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
        r.writeHeader(name, value);
    }
    if (!typed && !answer.body.isEmpty()) r.writeHeader("Content-Type", "application/json");
    // Sent for an empty body too, as 0, so the client knows where the answer ends on a connection
    // that stays open.
    r.writeHeader("Content-Length", QByteArray::number(answer.body.size()));
    r.writeBody(answer.body);
}

void FakeShopServer::writeRaw(Pending &pending, const QByteArray &raw, std::chrono::milliseconds interval) {
    // The HTTP layer lets go of the request, and the bytes then go straight to the socket with
    // nothing added.
    pending.responder.reset();
    const QPointer<QTcpSocket> socket = pending.socket;
    if (!socket) return;
    if (interval.count() <= 0) {
        socket->write(raw);
        // Unlike abort(), this sends what is still buffered before closing.
        socket->disconnectFromHost();
        return;
    }
    // A child of the socket, so it ends with the connection if the client leaves early.
    auto *timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent, raw] {
        // Tested before sending, so the close comes one tick after the last byte: three bytes go
        // out on ticks 1 to 3 and tick 4 disconnects.
        if (*sent >= raw.size()) {
            timer->stop();
            socket->disconnectFromHost();
            return;
        }
        socket->write(raw.mid((*sent)++, 1));
    });
    timer->start(interval);
}

FakeShopServer::Answer FakeShopServer::answer(const RecordedRequest &request) {
    if (request.idempotencyKey.isEmpty()) {
        Answer answer = route(request);
        // A GET is taken to change nothing, so it is not followed by a save.
        if (request.method != QLatin1String("GET")) saveState();
        return answer;
    }
    // Keys are per shop; a repeat gets the first answer and changes nothing.
    const auto who = authenticate(request);
    // A request without a valid token, such as a sign-up, is filed under an empty shop: "|key".
    const QString key = (who ? who->first : QString()) + QLatin1Char('|') + request.idempotencyKey;
    const auto stored = idempotent_.constFind(key);
    if (stored != idempotent_.constEnd()) return *stored;
    Answer first = route(request);
    // Failures are stored as well, so a repeat of a request refused with 422 gets the same 422
    // even if the shop has changed since.
    idempotent_.insert(key, first);
    // Replays return above, so a key is listed when its request first succeeds and not again.
    if (first.status >= 200 && first.status < 300) appliedKeys_ << request.idempotencyKey;
    saveState();
    return first;
}

FakeShopServer::Answer FakeShopServer::route(const RecordedRequest &request) {
    const auto json = [](int status, const Json &body) { return Answer{status, jsonBytes(body), {}}; };
    // Signing up and logging in come before the token check, since they are how a client gets an
    // account and a token.
    if (request.method == QLatin1String("POST") && request.path == QLatin1String("/api/v1/auth/sign-up"))
        return signUp(request);
    if (request.method == QLatin1String("POST") && request.path == QLatin1String("/api/v1/auth/log-in"))
        return logIn(request);
    if (!request.path.startsWith(QLatin1String("/api/v1/")) || request.path.startsWith(QLatin1String("/api/v1/auth/")))
        return json(404, message(QStringLiteral("Not found")));
    const auto who = authenticate(request);
    if (!who) return json(401, message(QStringLiteral("Full authentication is required to access this resource")));
    // authenticate() has found this shop, so the lookup adds no empty one. The call refers to the
    // shop itself, and what a route changes stays changed.
    const routes::Call call{request, routes::decodedSegments(request.path), shops_[who->first], who->second};
    // Asked first because its answers carry their own content type and do not fit the JSON reply
    // of the other routes.
    if (const std::optional<routes::RawReply> raw = routes::exports(call))
        return Answer{raw->status, raw->body, {{QByteArrayLiteral("Content-Type"), raw->contentType}}};
    using Route = std::optional<routes::Reply> (*)(const routes::Call &);
    // The order matters: ownerOnly() has to refuse a staff member's write before the route that
    // would carry it out. The first route that replies ends the search.
    for (Route resource : {routes::ownerOnly, routes::session, routes::orders, routes::customers, routes::staff,
                           routes::attendance, routes::branches, routes::shopProfile, routes::notifications, routes::analytics}) {
        const std::optional<routes::Reply> reply = resource(call);
        if (!reply) continue;
        // Tied to a created order. A replayed request does not get this far, so a retry brings no
        // second notice.
        if (noticeOnNewOrder_ && reply->status == 201 && call.is("POST", {"shop", "orders", "mobile"}))
            announceNewOrder(call.shop, reply->body);
        return json(reply->status, reply->body);
    }
    return json(404, message(QStringLiteral("Not found")));
}

void FakeShopServer::announceNewOrder(FakeShop &shop, const Json &answer) {
    // Takes the order from under "data", or the whole answer when it has no such wrapper.
    const Json &order = answer.contains("data") ? answer["data"] : answer;
    const QString orderId = text(order, "id");
    Json notice = Json::object();
    notice["id"] = shortId(QStringLiteral("NTF")).toStdString();
    notice["category"] = "order";
    notice["type"] = "order.created";
    notice["title"] = "New order";
    notice["message"] = (QStringLiteral("Order ") + orderId + QStringLiteral(" was created.")).toStdString();
    notice["entityId"] = orderId.toStdString();
    notice["createdAt"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
    notice["readAt"] = nullptr;
    notice["revision"] = 1;
    // Stored at the front before it is pushed, so a client that reloads its list on the push finds
    // the notice there.
    shop.notifications.insert(shop.notifications.begin(), notice);
    broker_->pushNotice(shop.tenant, notice);
}

FakeShopServer::Answer FakeShopServer::signUp(const RecordedRequest &request) {
    const auto json = [](int status, const Json &body) { return Answer{status, jsonBytes(body), {}}; };
    const Json body = request.json();
    // Collects all missing fields, so one 422 names them together. Blanks count as missing.
    Json fields = Json::object();
    for (const char *required : {"phoneNumber", "password", "ownerName", "companyName"})
        if (text(body, required).isEmpty()) fields[required] = "This field is required";
    if (!fields.empty()) {
        Json error = message(QStringLiteral("Validation failed"));
        error["data"] = fields;
        return json(422, error);
    }
    const QString phone = text(body, "phoneNumber");
    // Searches the owners and staff of all shops, since logIn() finds an account by phone number
    // without being told the shop.
    for (const FakeShop &existing : std::as_const(shops_))
        for (const FakeUser &user : existing.users)
            if (samePhone(user.phone, phone))
                return json(403, message(QStringLiteral("An account with this phone number already exists.")));

    // The password as sent: blanks around it are part of it, as at sign-in.
    const QString tenant = addShop(phone, QString::fromStdString(body["password"].get<std::string>()));
    // Stays valid through the team loop below: addStaffUser() adds users to this shop but no new
    // shop.
    FakeShop &created = shops_[tenant];
    Json profile = Json::object();
    // Fields the client left out are stored as empty text.
    for (const char *key : {"ownerName", "email", "phoneNumber", "shopName", "location", "businessType"})
        profile[key] = text(body, key).toStdString();
    created.profile = profile;
    // As the real server does, a new shop starts with its main branch.
    ShopProfile owner;
    owner.ownerName = text(body, "ownerName");
    owner.phone = phone;
    owner.shopName = text(body, "shopName");
    owner.location = text(body, "location");
    created.branches.push_back(Branch::main(owner).toJson());
    if (body.is_object() && body.contains("team") && body["team"].is_array()) {
        for (const Json &member : body["team"]) {
            const QString pin = text(member, "tempPin");
            const QString memberPhone = text(member, "phone");
            // Used as it is for a member without a PIN or phone, who gets a staff record but no
            // login. Otherwise the login's own staffId replaces it, so that login and record name
            // the same person.
            QString staffId = shortId(QStringLiteral("ST"));
            if (!pin.isEmpty() && !memberPhone.isEmpty())
                staffId = addStaffUser(tenant, memberPhone, pin, text(member, "role")).staffId;
            // As the real server does, every member of the team becomes a staff record: a
            // new hire like one added from the Staff page.
            StaffMember record = newStaffMember(QDateTime::currentDateTime());
            record.id = staffId;
            record.name = text(member, "name");
            record.role = staffRoleFromName(text(member, "role"));
            record.phone = memberPhone;
            record.email = text(member, "email");
            record.workLocation = text(body, "location");
            created.staff.push_back(record.toJson());
        }
    }
    Json answer = message(QStringLiteral("Shop registered."));
    // Carries the tenant but no token; the client obtains one by logging in.
    answer["data"] = {{"tenant", tenant.toStdString()}};
    return json(201, answer);
}

FakeShopServer::Answer FakeShopServer::logIn(const RecordedRequest &request) {
    const Json body = request.json();
    const QString phone = text(body, "username");
    // Read as sent, blanks included, to match what signUp() stored. A password that is missing or
    // not text becomes empty, and the loop below lets no empty password in.
    const QString password = body.is_object() && body.contains("password") && body["password"].is_string()
                                 ? QString::fromStdString(body["password"].get<std::string>())
                                 : QString();
    for (const FakeShop &candidate : std::as_const(shops_)) {
        for (const FakeUser &user : candidate.users) {
            // A mismatch moves on to the next user, so the search covers every shop before it
            // gives up.
            if (!user.active || !samePhone(user.phone, phone) || password.isEmpty() ||
                !passwordMatches(user.passwordHash, password))
                continue;
            Json answer = message(QStringLiteral("Login successful"));
            answer["token"] = tokenFor(candidate.tenant, user).toStdString();
            return Answer{200, jsonBytes(answer), {}};
        }
    }
    // The same answer for an unknown number, a wrong password and a user who has been switched
    // off.
    return Answer{401, jsonBytes(message(QStringLiteral("Invalid phone number or password."))), {}};
}

} // namespace corvela::test
