#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QIODevice;

namespace corvela {

class AppLogger;

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// Travels with a request to its answer or failure; never sent on the wire.
struct RequestTags {
    std::optional<QString> tenant;
    std::optional<QString> user;
};

struct HttpRequest {
    QString method = QStringLiteral("GET");
    // Appended to the base address; may hold percent-encoded identifiers.
    QString path;
    QList<QPair<QString, QString>> query;
    HeaderList headers;
    std::optional<QByteArray> body;
    RequestTags tags;
};

struct HttpResponse {
    QUrl url;
    int status = 0;
    QString statusMessage;
    HeaderList headers;
    QByteArray body;
    QList<QUrl> redirects;
    RequestTags tags;
};

// A request that did not end with a status from 200 to 299.
class HttpFailure : public std::runtime_error {
public:
    enum class Kind { connectTimeout, receiveTimeout, connectionError, badCertificate, cancelled, badResponse, unknown };

    HttpFailure(Kind kind, QString message, std::optional<HttpResponse> response, RequestTags tags);

    Kind kind() const noexcept { return kind_; }
    // The HTTP client's own text; may be empty.
    const QString &message() const noexcept { return message_; }
    // The server's answer, when there was one.
    const std::optional<HttpResponse> &response() const noexcept { return response_; }
    const RequestTags &tags() const noexcept { return tags_; }

private:
    Kind kind_;
    QString message_;
    std::optional<HttpResponse> response_;
    RequestTags tags_;
};

// The bytes of a download written so far, and the length the server declared (-1 when
// it declared none).
using DownloadProgress = std::function<void(qint64 received, qint64 total)>;

struct HttpOptions {
    QUrl baseUrl;
    // One extra CA certificate (PEM) trusted besides the system's; verification stays on.
    QString extraCaCertPath;
    std::chrono::milliseconds connectTimeout{30000};
    // Longest silence while waiting for the answer.
    std::chrono::milliseconds receiveTimeout{30000};
    // Longest time for a whole request, redirects included, however the answer trickles in.
    std::chrono::milliseconds totalTimeout{120000};
    // Longest answer body taken into memory (a download's body goes to its device and
    // has no limit); a longer one is a transport failure.
    qint64 maxAnswerBytes = 32 * 1024 * 1024;
    HeaderList defaultHeaders{{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    int maxRedirects = 5;
    // Where the log hook writes; the application logger when null.
    AppLogger *logger = nullptr;
};

// The platform HTTP client with our base options: one shared network access manager,
// time-outs, redirects that never carry credentials to another origin, typed failures
// and a log hook that never writes request headers or bodies.
class HttpClient {
public:
    explicit HttpClient(HttpOptions options);

    const HttpOptions &options() const;

    // The answer for a status from 200 to 299; otherwise throws HttpFailure.
    QCoro::Task<HttpResponse> send(HttpRequest request) const;

    // As send(), but the body of a 2xx answer is written to `sink` as it arrives and the
    // returned answer's body stays empty; other answers are read and fail as with send().
    // `sink` must outlive the task. A failed write to it aborts with FileSystemError.
    QCoro::Task<HttpResponse> download(HttpRequest request, QIODevice *sink, DownloadProgress progress = {}) const;

    // Cancels every request of this client that is still running.
    void cancelAll();
    // The end of the process: every request still running, of any client, is cancelled,
    // and every one sent later fails at once as cancelled. What awaits them resumes with
    // that failure instead of waiting for an answer that would come after the event loop.
    static void endAll();
    // Requests of any client whose task still awaits the answer; one cancelled counts
    // until its task has taken the failure.
    static qsizetype answersAwaited();
    // Test seam: requests go out again, as in a new process.
    static void reopenForTesting();
    // Whether a request still running has reached the network whole.
    bool sentUnanswered() const;
    // Ends once Qt's network thread holds the body of every request of this client (or
    // its request ended): it fetches each through this thread, so work begun here
    // before then holds the request back.
    QCoro::Task<void> bodiesTaken() const;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

} // namespace corvela
