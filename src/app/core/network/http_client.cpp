#include "core/network/http_client.h"

#include "core/errors.h"
#include "core/logger/app_logger.h"
#include "core/network/tls_trust.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDevice>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace corvela {

HttpFailure::HttpFailure(Kind kind, QString message, std::optional<HttpResponse> response, RequestTags tags)
    : std::runtime_error(message.toStdString()), kind_(kind), message_(std::move(message)),
      response_(std::move(response)), tags_(std::move(tags)) {}

// Tells from the event loop: the network thread fetches a body inside a call of its own.
class BodiesTaken : public QObject {
    Q_OBJECT
public:
    void notifyLater() {
        QMetaObject::invokeMethod(this, [this] { emit allTaken(); }, Qt::QueuedConnection);
    }
signals:
    void allTaken();
};

struct HttpClient::Shared {
    HttpOptions options;
    // The system's trust; loopback addresses also trust the extra certificate.
    QSslConfiguration ssl;
    QSslConfiguration loopbackSsl;
    QList<QPointer<QNetworkReply>> running;
    // Bodies Qt's network thread has yet to fetch, and what tells their waiters that
    // none is left.
    int untakenBodies = 0;
    std::unique_ptr<BodiesTaken> bodiesTaken;

    void bodyTaken() {
        if (--untakenBodies == 0 && bodiesTaken) bodiesTaken->notifyLater();
    }
};

namespace {

// A request's body. Qt's network thread fetches it through this thread, whose other work
// holds it back meanwhile: `taken` tells when the network has all of it, or never will.
class BodyDevice : public QIODevice {
public:
    BodyDevice(QByteArray data, std::function<void()> taken) : data_(std::move(data)), taken_(std::move(taken)) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    ~BodyDevice() override { markTaken(); }
    // The request ended: what the network has not taken of the body it never will.
    void requestEnded() { markTaken(); }
    bool isSequential() const override { return false; }
    qint64 size() const override { return data_.size(); }

protected:
    qint64 readData(char *out, qint64 max) override {
        const qint64 n = std::clamp<qint64>(data_.size() - pos(), 0, max);
        std::memcpy(out, data_.constData() + pos(), size_t(n));
        if (pos() + n >= data_.size()) markTaken();
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    void markTaken() {
        if (auto taken = std::exchange(taken_, nullptr)) taken();
    }

    QByteArray data_;
    std::function<void()> taken_;
};

// Every client's replies still awaited, for the end of the process.
QList<QPointer<QNetworkReply>> &everyRunning() {
    static QList<QPointer<QNetworkReply>> running;
    return running;
}

bool &allEnded() {
    static bool ended = false;
    return ended;
}

// One manager per trust setting (the application has one): a manager reuses its open
// connections whatever TLS configuration a later request asks for, so clients that trust
// different certificates must not share one. Owned by the application object, so it goes
// before the event loop does.
QNetworkAccessManager &sharedManager(const QString &extraCaCertPath) {
    static QHash<QString, QPointer<QNetworkAccessManager>> managers;
    QPointer<QNetworkAccessManager> &manager = managers[extraCaCertPath];
    if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

AppLogger &loggerOf(const HttpOptions &options) {
    return options.logger ? *options.logger : AppLogger::instance();
}

QString tagsText(const RequestTags &tags) {
    return QStringLiteral("{tenant: ") + tags.tenant.value_or(QStringLiteral("null")) +
           QStringLiteral(", user: ") + tags.user.value_or(QStringLiteral("null")) + QLatin1Char('}');
}

QString msText(std::chrono::milliseconds ms) { return QString::number(ms.count()) + QStringLiteral(" ms"); }

// Response headers that hand out credentials stay out of the log.
bool carriesCredentials(const QByteArray &name) {
    const QByteArray lower = name.toLower();
    return lower == "set-cookie" || lower == "set-cookie2" || lower == "cookie" ||
           lower == "authorization" || lower == "proxy-authorization" || lower.contains("token") ||
           lower.contains("api-key") || lower.contains("secret");
}

void logRequest(const HttpOptions &o, const QUrl &url, const HttpRequest &request, bool streamed) {
    // Request headers and bodies (the bearer token among them) are never written.
    const QStringList lines{
        QStringLiteral("*** Request ***"),
        QStringLiteral("uri: ") + url.toString(),
        QStringLiteral("method: ") + request.method,
        streamed ? QStringLiteral("responseType: stream") : QStringLiteral("responseType: json"),
        QStringLiteral("followRedirects: true"),
        QStringLiteral("maxRedirects: ") + QString::number(o.maxRedirects),
        QStringLiteral("persistentConnection: true"),
        QStringLiteral("connectTimeout: ") + msText(o.connectTimeout),
        QStringLiteral("sendTimeout: none"),
        QStringLiteral("receiveTimeout: ") + msText(o.receiveTimeout),
        QStringLiteral("extra: ") + tagsText(request.tags)};
    loggerOf(o).d(lines.join(QLatin1Char('\n')));
}

QStringList responseLines(const HttpResponse &r) {
    QStringList lines{QStringLiteral("uri: ") + r.url.toString(),
                      QStringLiteral("statusCode: ") + QString::number(r.status)};
    if (!r.statusMessage.isEmpty()) lines << QStringLiteral("statusMessage: ") + r.statusMessage;
    for (const QUrl &hop : r.redirects) lines << QStringLiteral("redirect: ") + hop.toString();
    lines << QStringLiteral("headers:");
    for (const auto &[name, value] : r.headers) {
        if (carriesCredentials(name)) continue;
        lines << QStringLiteral(" ") + QString::fromLatin1(name) + QStringLiteral(": ") +
                     QString::fromUtf8(value);
    }
    return lines;
}

void logResponse(const HttpOptions &o, const HttpResponse &r) {
    QStringList lines{QStringLiteral("*** Response ***")};
    lines << responseLines(r);
    loggerOf(o).d(lines.join(QLatin1Char('\n')));
}

void logFailure(const HttpOptions &o, const QUrl &url, const HttpFailure &f, const QString &platformText) {
    QStringList lines{QStringLiteral("*** Request failed ***"), QStringLiteral("uri: ") + url.toString(),
                      f.message()};
    if (!platformText.isEmpty()) lines << platformText;
    if (f.response()) lines << responseLines(*f.response());
    loggerOf(o).d(lines.join(QLatin1Char('\n')));
}

QUrl resolve(const QUrl &base, const HttpRequest &request) {
    QString text = base.toString(QUrl::FullyEncoded);
    while (text.endsWith(QLatin1Char('/'))) text.chop(1);
    QUrl url(text + request.path, QUrl::TolerantMode);
    if (!request.query.isEmpty()) {
        QByteArray query;
        for (const auto &[name, value] : request.query) {
            if (!query.isEmpty()) query += '&';
            query += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
        }
        url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    }
    return url;
}

const QSslConfiguration &sslFor(const HttpClient::Shared &shared, const QUrl &url) {
    return isLoopbackHost(url.host()) ? shared.loopbackSsl : shared.ssl;
}

bool sameOrigin(const QUrl &a, const QUrl &b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(443) == b.port(443);
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Set on a reply once its request has gone out whole.
constexpr char kSentProperty[] = "corvelaRequestSent";

enum class Phase { connecting, receiving, connectTimedOut, receiveTimedOut };

// What ended a request early, noted before the reply is aborted.
struct Watch {
    Phase phase = Phase::connecting;
    bool pastDeadline = false;
    bool tooLarge = false;
    bool sinkFailed = false;
};

constexpr qint64 kStreamBufferBytes = 256 * 1024;

// Where a download's body goes instead of memory.
struct Sink {
    QIODevice *device = nullptr;
    DownloadProgress progress;
    qint64 written = 0;
};

bool succeeded(const QNetworkReply &reply) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() && status.toInt() >= 200 && status.toInt() <= 299;
}

// The length the server declared for the body as it reaches us; a compressed answer
// declares that of the bytes on the wire, which Qt decompresses.
std::optional<qint64> declaredLength(const QNetworkReply &reply) {
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity") return std::nullopt;
    const QVariant declared = reply.header(QNetworkRequest::ContentLengthHeader);
    bool ok = false;
    const qint64 length = declared.toLongLong(&ok);
    if (!declared.isValid() || !ok) return std::nullopt;
    return length;
}

// Moves what has arrived of a 2xx body to the sink; other answers stay with the reply,
// to be read whole as an error or a redirect.
void pump(QNetworkReply &reply, Watch &watch, Sink &sink) {
    if (watch.sinkFailed || !succeeded(reply)) return;
    bool moved = false;
    while (reply.bytesAvailable() > 0) {
        const QByteArray chunk = reply.read(kStreamBufferBytes);
        if (chunk.isEmpty()) break;
        if (sink.device->write(chunk) != chunk.size()) {
            watch.sinkFailed = true;
            reply.abort();
            return;
        }
        sink.written += chunk.size();
        moved = true;
    }
    if (moved && sink.progress) sink.progress(sink.written, declaredLength(reply).value_or(-1));
}

HttpFailure::Kind kindOf(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError: return HttpFailure::Kind::connectionError;
    case QNetworkReply::SslHandshakeFailedError: return HttpFailure::Kind::badCertificate;
    case QNetworkReply::OperationCanceledError: return HttpFailure::Kind::cancelled;
    default: return HttpFailure::Kind::unknown;
    }
}

// Our own texts: Qt's hold the whole address, query and search text included, and these
// may reach the user.
QString failureText(HttpFailure::Kind kind) {
    switch (kind) {
    case HttpFailure::Kind::connectTimeout: return QStringLiteral("The connection timed out.");
    case HttpFailure::Kind::receiveTimeout: return QStringLiteral("The server did not answer in time.");
    case HttpFailure::Kind::connectionError: return QStringLiteral("The connection to the server failed.");
    case HttpFailure::Kind::badCertificate: return QStringLiteral("The server's certificate was not accepted.");
    case HttpFailure::Kind::cancelled: return QStringLiteral("The request was cancelled.");
    case HttpFailure::Kind::badResponse:
    case HttpFailure::Kind::unknown: break;
    }
    return QStringLiteral("The request failed.");
}

// The connection broke while the answer was on its way: the part received is no answer.
bool brokeMidAnswer(QNetworkReply::NetworkError error) {
    const int code = int(error);
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::SslHandshakeFailedError) return false;
    return (code > 0 && code < 100) || (code > 100 && code < 200) || error == QNetworkReply::ProtocolFailure;
}

// A cut in a compressed answer shows as a broken connection instead.
bool shorterThanDeclared(const QNetworkReply &reply, qint64 received) {
    const std::optional<qint64> length = declaredLength(reply);
    return length && received < *length;
}

QString sinkName(const QIODevice *device) {
    const auto *file = qobject_cast<const QFileDevice *>(device);
    return file ? file->fileName() : QString();
}

// `sink` is null for an answer read into memory.
QCoro::Task<HttpResponse> run(std::shared_ptr<HttpClient::Shared> shared, HttpRequest request,
                              std::shared_ptr<Sink> sink) {
    const HttpOptions &o = shared->options;
    QUrl url = resolve(o.baseUrl, request);
    const QUrl firstUrl = url;
    logRequest(o, url, request, sink != nullptr);

    QByteArray method = request.method.toUpper().toLatin1();
    std::optional<QByteArray> body = request.body;
    HeaderList headers = o.defaultHeaders;
    headers << request.headers;
    bool credentialsAllowed = true;
    QList<QUrl> redirects;
    QElapsedTimer elapsed;
    elapsed.start();

    for (;;) {
        if (allEnded()) {
            const HttpFailure cut(HttpFailure::Kind::cancelled, failureText(HttpFailure::Kind::cancelled), std::nullopt,
                                  request.tags);
            logFailure(o, firstUrl, cut, QString());
            throw cut;
        }
        QNetworkRequest nr(url);
        nr.setSslConfiguration(sslFor(*shared, url));
        nr.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        for (const auto &[name, value] : headers) {
            if (!credentialsAllowed && name.compare("Authorization", Qt::CaseInsensitive) == 0) continue;
            nr.setRawHeader(name, value);
        }
        QNetworkAccessManager &manager = sharedManager(o.extraCaCertPath);
        QNetworkReply *reply = nullptr;
        QPointer<BodyDevice> upload;
        if (body && !body->isEmpty()) {
            ++shared->untakenBodies;
            upload = new BodyDevice(*body, [weak = std::weak_ptr<HttpClient::Shared>(shared)] {
                if (const auto alive = weak.lock()) alive->bodyTaken();
            });
            reply = manager.sendCustomRequest(nr, method, upload);
            upload->setParent(reply);
        } else {
            reply = body ? manager.sendCustomRequest(nr, method, *body) : manager.sendCustomRequest(nr, method);
        }
        shared->running.append(reply);
        everyRunning().append(reply);

        auto watch = std::make_shared<Watch>();
        auto *timer = new QTimer(reply);
        timer->setSingleShot(true);
        const auto receiveTimeout = o.receiveTimeout;
        QObject::connect(timer, &QTimer::timeout, reply, [reply, watch] {
            watch->phase = watch->phase == Phase::connecting ? Phase::connectTimedOut : Phase::receiveTimedOut;
            reply->abort();
        });
        const auto receiving = [timer, watch, receiveTimeout] {
            if (watch->phase != Phase::connecting && watch->phase != Phase::receiving) return;
            watch->phase = Phase::receiving;
            timer->start(receiveTimeout);
        };
        QObject::connect(reply, &QNetworkReply::requestSent, timer, receiving);
        QObject::connect(reply, &QNetworkReply::requestSent, reply, [reply] { reply->setProperty(kSentProperty, true); });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, timer, receiving);
        QObject::connect(reply, &QNetworkReply::downloadProgress, timer, receiving);
        timer->start(o.connectTimeout);

        // The receive time-out restarts with every chunk; the deadline does not.
        auto *deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, reply, [reply, watch] {
            watch->pastDeadline = true;
            reply->abort();
        });
        deadline->start(std::max<std::chrono::milliseconds>(
            o.totalTimeout - std::chrono::milliseconds(elapsed.elapsed()), std::chrono::milliseconds(0)));

        const qint64 maxBytes = o.maxAnswerBytes;
        const bool streams = sink != nullptr;
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [reply, watch, maxBytes, streams](qint64 received, qint64 total) {
                             if (watch->tooLarge || (received <= maxBytes && total <= maxBytes)) return;
                             if (streams && succeeded(*reply)) return;
                             watch->tooLarge = true;
                             reply->abort();
                         });
        if (sink) {
            // Without a limit Qt's network thread reads the whole answer ahead of us; with one
            // it waits until we have written what it holds. Only a 2xx body is read as it
            // arrives: an error or a redirect is read whole, so it must not wait on us.
            QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
                if (succeeded(*reply)) reply->setReadBufferSize(kStreamBufferBytes);
            });
            QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, watch, sink] { pump(*reply, *watch, *sink); });
        }

        if (!reply->isFinished()) co_await qCoro(reply).waitForFinished();
        // Not left to the reply's deletion, which a nested event loop may put off.
        if (upload) upload->requestEnded();
        if (sink) pump(*reply, *watch, *sink);
        timer->stop();
        deadline->stop();
        shared->running.removeAll(reply);
        everyRunning().removeAll(reply);
        reply->deleteLater();

        HttpResponse response;
        response.url = url;
        response.tags = request.tags;
        response.redirects = redirects;
        const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const bool answered = statusAttr.isValid() && statusAttr.toInt() > 0;
        if (answered && !watch->tooLarge) {
            response.status = statusAttr.toInt();
            response.statusMessage = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
            response.headers = reply->rawHeaderPairs();
            response.body = reply->readAll();
        }

        const QNetworkReply::NetworkError error = reply->error();
        const auto fail = [&](HttpFailure::Kind kind, QString message, bool withAnswer) -> HttpFailure {
            HttpFailure failure(kind, std::move(message),
                                withAnswer ? std::optional<HttpResponse>(response) : std::nullopt, request.tags);
            logFailure(o, firstUrl, failure, error == QNetworkReply::NoError ? QString() : reply->errorString());
            return failure;
        };
        const auto failWithout = [&](HttpFailure::Kind kind) { return fail(kind, failureText(kind), false); };

        if (watch->phase == Phase::connectTimedOut) throw failWithout(HttpFailure::Kind::connectTimeout);
        if (watch->phase == Phase::receiveTimedOut || watch->pastDeadline)
            throw failWithout(HttpFailure::Kind::receiveTimeout);
        if (watch->tooLarge)
            throw fail(HttpFailure::Kind::connectionError, QStringLiteral("The server's answer was too large."), false);
        if (watch->sinkFailed)
            throw FileSystemError(QStringLiteral("Cannot write file: ") + sink->device->errorString(),
                                  sinkName(sink->device));

        if (!answered || error == QNetworkReply::OperationCanceledError ||
            error == QNetworkReply::SslHandshakeFailedError)
            throw failWithout(kindOf(error));
        // A body cut off by a closed connection would otherwise pass as the whole answer.
        const bool streamed = sink && succeeded(*reply);
        if (brokeMidAnswer(error) || shorterThanDeclared(*reply, streamed ? sink->written : response.body.size()))
            throw failWithout(HttpFailure::Kind::connectionError);

        if (isRedirect(response.status) && redirects.size() < o.maxRedirects) {
            const QUrl target = url.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
            const bool readOnly = method == "GET" || method == "HEAD";
            // Only https targets; other methods follow a 303 as a GET, as browsers do.
            if (target.isValid() && target.scheme() == QLatin1String("https") &&
                (readOnly || response.status == 303)) {
                logResponse(o, response);
                if (!sameOrigin(target, url)) credentialsAllowed = false;
                if (!readOnly) {
                    method = "GET";
                    body.reset();
                }
                redirects << target;
                url = target;
                continue;
            }
        }

        if (response.status >= 200 && response.status <= 299) {
            logResponse(o, response);
            co_return response;
        }
        throw fail(HttpFailure::Kind::badResponse,
                   QStringLiteral("The server answered with status ") + QString::number(response.status) +
                       QLatin1Char('.'),
                   true);
    }
}

} // namespace

HttpClient::HttpClient(HttpOptions options) : shared_(std::make_shared<Shared>()) {
    shared_->options = std::move(options);
    shared_->ssl = trustedTlsConfiguration(shared_->options.extraCaCertPath, QString());
    shared_->loopbackSsl = trustedTlsConfiguration(shared_->options.extraCaCertPath, QStringLiteral("localhost"));
}

const HttpOptions &HttpClient::options() const { return shared_->options; }

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) const { return run(shared_, std::move(request), nullptr); }

QCoro::Task<HttpResponse> HttpClient::download(HttpRequest request, QIODevice *sink, DownloadProgress progress) const {
    auto target = std::make_shared<Sink>();
    target->device = sink;
    target->progress = std::move(progress);
    return run(shared_, std::move(request), std::move(target));
}

void HttpClient::endAll() {
    allEnded() = true;
    // A copy: a task that takes its failure at once also takes its reply out of the list.
    const QList<QPointer<QNetworkReply>> running = everyRunning();
    for (const QPointer<QNetworkReply> &reply : running)
        if (reply) reply->abort();
}

qsizetype HttpClient::answersAwaited() { return everyRunning().size(); }

void HttpClient::reopenForTesting() { allEnded() = false; }

bool HttpClient::sentUnanswered() const {
    for (const QPointer<QNetworkReply> &reply : std::as_const(shared_->running))
        if (reply && reply->property(kSentProperty).toBool()) return true;
    return false;
}

QCoro::Task<void> HttpClient::bodiesTaken() const {
    const std::shared_ptr<Shared> shared = shared_;
    while (shared->untakenBodies > 0) {
        if (!shared->bodiesTaken) shared->bodiesTaken = std::make_unique<BodiesTaken>();
        co_await qCoro(shared->bodiesTaken.get(), &BodiesTaken::allTaken);
    }
}

void HttpClient::cancelAll() {
    const QList<QPointer<QNetworkReply>> running = shared_->running;
    for (const QPointer<QNetworkReply> &reply : running)
        if (reply) reply->abort();
}

} // namespace corvela

#include "http_client.moc"
