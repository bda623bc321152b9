// Downloads that stream their body to a device: whole and byte-identical past the memory
// limit, with the token and the log rules of every request, and the same failures.

#include "api_paths.h"
#include "server_fixture.h"

#include "core/errors.h"

#include <QBuffer>
#include <QRandomGenerator>

using namespace corvela;
using namespace corvela::test;

namespace {

const QString kPath = QStringLiteral("/api/v1/shop/export/orders.csv");

// The fixed seed gives the same bytes on each call, so a test can compare against them. The
// generator fills whole 32-bit words, so the size must be a multiple of four: 3 MiB is 786432
// words.
QByteArray noise(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(42);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// A device with room for so many bytes, as a full disk.
class FullDisk : public QBuffer {
public:
    explicit FullDisk(qint64 room) : room_(room) {}

protected:
    qint64 writeData(const char *data, qint64 size) override {
        // A write that would pass the limit is refused whole, so the buffer never holds part of
        // it. With room for 102400 bytes and 98304 already held, a block of 16384 would make
        // 114688 and gets -1.
        if (QBuffer::size() + size > room_) return -1;
        return QBuffer::writeData(data, size);
    }

private:
    qint64 room_;
};

class ApiClientDownloadTest : public ServerTest {
protected:
    HttpRequest request() const {
        HttpRequest r;
        r.path = kPath;
        r.query = {{QStringLiteral("from"), QStringLiteral("2026-03-01")}};
        return r;
    }
};

TEST_F(ApiClientDownloadTest, ABodyPastTheMemoryLimitArrivesWholeWithMonotonicProgress) {
    const QString token = signInOwner();
    const QByteArray body = noise(3 * 1024 * 1024);
    server.respondNext(kGet, kPath, 200, body, {{"Content-Type", "text/csv"}});
    HttpOptions o = options();
    // The body is 48 times this limit (3145728 against 65536 bytes), so it can only arrive whole
    // if the limit does not apply to a streamed body.
    o.maxAnswerBytes = 64 * 1024;

    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QList<QPair<qint64, qint64>> steps;
    // The temporary client lives until the end of this full expression, so the download has to be
    // run to its end inside it.
    const HttpResponse answer = runTask(ApiClient(o).download(request(), &sink, [&](qint64 received, qint64 total) {
        steps.append({received, total});
    }));

    EXPECT_EQ(answer.status, 200);
    EXPECT_TRUE(answer.body.isEmpty());
    EXPECT_TRUE(sink.data() == body);
    ASSERT_GE(steps.size(), 2) << "progress comes as the body arrives, not once at the end";
    // Strictly greater: a step that repeats the previous count fails as well.
    for (qsizetype i = 1; i < steps.size(); ++i) EXPECT_GT(steps[i].first, steps[i - 1].first);
    for (const auto &[received, total] : steps) EXPECT_EQ(total, body.size());
    EXPECT_EQ(steps.last().first, body.size());

    ASSERT_EQ(server.requestsTo(kGet, kPath).size(), 1);
    EXPECT_EQ(server.requestsTo(kGet, kPath).first().header("Authorization"), "Bearer " + token.toUtf8());
    EXPECT_FALSE(log().contains(token));
    EXPECT_TRUE(log().contains(QStringLiteral("responseType: stream")));
    EXPECT_TRUE(log().contains(QStringLiteral("statusCode: 200")));
}

TEST_F(ApiClientDownloadTest, FailuresAreTheHttpClientsOwnAndWriteNothing) {
    signInOwner();
    struct Case {
        const char *name;
        std::function<void(FakeShopServer &)> arrange;
        HttpFailure::Kind kind;
        int status; // 0: no answer
    };
    // The header promises 4000000 bytes but only 1048576 follow, so the connection closes 2951424
    // bytes short of a complete answer.
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/csv\r\nContent-Length: 4000000\r\n"
                            "Connection: close\r\n\r\n";
    const QList<Case> cases{
        {"a refusal", [](FakeShopServer &s) { s.failNext(kGet, kPath, 403, Json{{"message", "Access denied"}}); },
         HttpFailure::Kind::badResponse, 403},
        {"a server error", [](FakeShopServer &s) { s.failNext(kGet, kPath, 500); }, HttpFailure::Kind::badResponse,
         500},
        {"a connection closed half-way",
         [&head](FakeShopServer &s) { s.sendRawNext(kGet, kPath, head + noise(1024 * 1024)); },
         HttpFailure::Kind::connectionError, 0},
        // Qt sends a GET again when a connection closes without an answer.
        {"no answer at all", [](FakeShopServer &s) { s.closeNext(kGet, kPath, FakeShopServer::kAlways); },
         HttpFailure::Kind::connectionError, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(server);
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        try {
            runTask(client().download(request(), &sink));
            ADD_FAILURE() << "the download succeeded";
        } catch (const HttpFailure &f) {
            EXPECT_EQ(f.kind(), c.kind);
            EXPECT_EQ(f.response() ? f.response()->status : 0, c.status);
            // Only answers with an error status must leave the device empty. In the half-way case
            // bytes of a 200 answer may already have been written before the connection closed.
            if (c.status) {
                EXPECT_EQ(ApiClient::mapError(f).code(), c.status);
                EXPECT_TRUE(sink.data().isEmpty()) << "an error's body is no file";
            }
        }
        // A fault armed with kAlways does not wear off after one request, so faults are removed
        // before the next round.
        server.clearFaults();
    }
}

TEST_F(ApiClientDownloadTest, ADeviceThatRefusesBytesEndsTheDownload) {
    signInOwner();
    server.respondNext(kGet, kPath, 200, noise(2 * 1024 * 1024));
    FullDisk sink(100 * 1024);
    sink.open(QIODevice::WriteOnly);
    // The refusal comes from the device, so it must surface as a file error and not as an
    // HttpFailure, although the server answered 200.
    EXPECT_THROW(runTask(client().download(request(), &sink)), FileSystemError);
    EXPECT_LE(sink.data().size(), 100 * 1024);
}

} // namespace
