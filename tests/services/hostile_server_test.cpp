// What a broken or hostile server sends, one row per fault, against the fake server:
// every row ends in an ordinary outcome (an ApiError or a format error), never a crash,
// a hang or an answer taken for whole when it was not.

#include "api_paths.h"
#include "remote_fixture.h"

#include "core/network/api_payload.h"
#include "features/branch/data/remote_branches_service.h"
#include "features/branch/data/remote_shop_service.h"
#include "features/notifications/data/notification_remote.h"
#include "features/orders/data/remote_orders_service.h"
#include "features/staff/data/remote_attendance_service.h"
#include "features/staff/data/remote_staff_service.h"

#include <QDeadlineTimer>

#include <functional>
#include <string>

using namespace corvela;
using namespace corvela::test;

namespace {

const QString kStaff = QStringLiteral("/api/v1/shop/staff");
const QString kBranches = QStringLiteral("/api/v1/shop/branches");
const QString kShop = QStringLiteral("/api/v1/shop");

// A depth of 2 gives "[[]]". The text is well formed, so the nesting alone is what a reader may
// refuse.
QByteArray deep(int depth) {
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

QByteArray manyKeys(int count) {
    // Opens two objects, which the last line closes. The two ordinary fields come first and the
    // numbered keys crowd in beside them.
    QByteArray text = R"({"data": {"shopName": "Wide", "taxRate": 0.15)";
    for (int i = 0; i < count; ++i) text += ",\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i);
    return text + "}}";
}

// A whole answer as it goes on the wire, with the length it claims.
QByteArray raw(const QByteArray &body, qsizetype claimedLength) {
    // The length is given apart from the body, so a claim above the real size makes an answer that
    // ends too soon when the connection closes.
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(claimedLength) + "\r\nConnection: close\r\n\r\n" + body;
}

class HostileServerTest : public RemoteTest {
public:
    // Runs the task while the server keeps hearing from it: hundreds of pages take their
    // time on a loaded machine, so only a minute without a request counts as a hang.
    template <typename T>
    void runWhileAsking(QCoro::Task<T> task) {
        constexpr std::chrono::seconds kQuiet{60};
        // Held by a shared pointer, so the wrapper can keep the outcome too if this function
        // leaves early with a timeout.
        auto out = std::make_shared<detail::Outcome<T>>();
        auto wrapper = detail::capture<T>(std::move(task), out);
        qsizetype heard = server.requests().size();
        QDeadlineTimer quiet(kQuiet);
        while (!out->done) {
            // Wakes when the task is done or another request has come in, and otherwise after 500
            // ms, so the quiet time is looked at regularly even when nothing happens.
            waitUntil([&] { return out->done || server.requests().size() != heard; }, std::chrono::milliseconds(500));
            if (const qsizetype now = server.requests().size(); now != heard) {
                heard = now;
                // Every new request starts the minute afresh, so the total run time has no limit
                // as long as requests keep coming.
                quiet.setRemainingTime(kQuiet);
            } else if (!out->done && quiet.hasExpired()) {
                throw TaskTimeout();
            }
        }
        // Thrown again here so that the caller can tell the error types apart. A result is
        // dropped, as only the outcome counts.
        if (out->error) std::rethrow_exception(out->error);
    }

    // The outcome of a call: "ok", "ApiError(<code>)" or "FormatError". An ApiError's
    // message must never carry the request's address or query.
    template <typename T>
    QString outcomeOf(QCoro::Task<T> task) {
        // Turns the three expected error types into text that a row can name. Anything else, such
        // as a timeout, leaves this function and fails the test.
        try {
            runWhileAsking(std::move(task));
            return QStringLiteral("ok");
        } catch (const ApiError &e) {
            EXPECT_FALSE(e.message().contains(QStringLiteral("127.0.0.1"))) << e.message().toStdString();
            // The search text that listOrders puts into the query; finding it in a message would
            // mean the request address got in.
            EXPECT_FALSE(e.message().contains(QStringLiteral("needle"))) << e.message().toStdString();
            return QStringLiteral("ApiError(%1)").arg(e.code());
        } catch (const FormatError &) {
            return QStringLiteral("FormatError");
        } catch (const TypeError &) {
            // No row expects this one, so a type error shows up as a mismatch that names it.
            return QStringLiteral("TypeError");
        }
    }
};

TEST_F(HostileServerTest, EveryFaultEndsInAnOrdinaryOutcome) {
    // One row of the table: the fault prepares the server, the shop's answers or the client's
    // limits, then the call runs against them and returns its outcome as text.
    struct Case {
        const char *name;
        std::function<void(FakeShopServer &, FakeShop &, HttpOptions &)> fault;
        std::function<QString(HostileServerTest &, ApiClient)> call;
        QString outcome;
        QString path;     // where the requests go; empty: not counted
        int requests = 0; // how many reach it
    };
    // Goes through the service, which also reads the orders out of the answer, so a malformed one
    // can end in a format error.
    const auto listOrders = [](HostileServerTest &t, ApiClient api) {
        RemoteOrdersService::ListOptions options;
        options.search = QStringLiteral("needle");
        return t.outcomeOf(RemoteOrdersService(std::move(api)).list(options));
    };
    // Stops at the JSON, for rows where only the status or the transport matters.
    const auto getOrders = [](HostileServerTest &t, ApiClient api) {
        return t.outcomeOf(api.requestJson(kGet, kOrders));
    };
    // The code -1 stands in these rows for an answer that did not arrive whole or in time. When an
    // error answer did arrive, its own status is kept, even if its body cannot be read.
    const Case cases[] = {
        {"an answer nested 60,000 deep is unreadable",
         [](FakeShopServer &s, FakeShop &, HttpOptions &) { s.respondNext(kGet, kOrders, 200, deep(60000)); },
         listOrders, "FormatError"},
        {"an error body nested 60,000 deep keeps its status",
         [](FakeShopServer &s, FakeShop &, HttpOptions &) { s.respondNext(kGet, kOrders, 500, deep(60000)); },
         getOrders, "ApiError(500)"},
        {"100,000 keys in one object are read",
         [](FakeShopServer &s, FakeShop &, HttpOptions &) { s.respondNext(kGet, kShop, 200, manyKeys(100000)); },
         [](HostileServerTest &t, ApiClient api) { return t.outcomeOf(RemoteShopService(std::move(api)).fetch()); },
         "ok"},
        {"an answer above the size limit is a transport failure",
         [](FakeShopServer &s, FakeShop &, HttpOptions &o) {
             // The limit is 65,536 bytes and the text alone has 102,400. The JSON is valid, so
             // nothing but the size can be the reason for the failure.
             o.maxAnswerBytes = 64 * 1024;
             s.respondNext(kGet, kOrders, 200, R"({"data": ")" + QByteArray(100 * 1024, 'x') + R"("})");
         },
         getOrders, "ApiError(-1)"},
        {"a declared length above the size limit is refused at once",
         [](FakeShopServer &s, FakeShop &, HttpOptions &o) {
             o.maxAnswerBytes = 64 * 1024;
             // One byte of body follows a claim of 104,857,600, so it is the header and not the
             // data received that exceeds the limit.
             s.sendRawNext(kGet, kOrders, raw("{", 100 * 1024 * 1024));
         },
         getOrders, "ApiError(-1)"},
        {"a body cut off where the part received parses",
         [](FakeShopServer &s, FakeShop &, HttpOptions &) {
             // The 25 bytes sent are complete JSON, but 60 were promised. Taking them for whole
             // would show an empty order list where the real one was lost.
             s.sendRawNext(kGet, kOrders, raw(R"({"data": {"content": []}})", 60));
         },
         listOrders, "ApiError(-1)"},
        {"a compressed answer is read whole, though it is longer than what it holds",
         [](FakeShopServer &s, FakeShop &, HttpOptions &) {
             // {"data": {"content": []}} in gzip: 43 bytes on the wire for 25 of JSON.
             const QByteArray gzip(
                 "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xab\x56\x4a\x49\x2c\x49\x54\xb2\x52\xa8\x56\x4a"
                 "\xce\xcf\x2b\x49\xcd\x2b\x01\xb2\xa3\x63\x6b\x6b\x01\x0a\x66\x9d\x33\x19\x00\x00\x00",
                 43);
             // The declared 43 bytes are the compressed size. A check that held the 25 unpacked
             // bytes against that number would wrongly call the answer cut off. The array above is
             // given its length because it contains zero bytes, at which a plain C string would
             // end.
             s.sendRawNext(kGet, kOrders,
                           "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: gzip\r\n"
                           "Content-Length: 43\r\nConnection: close\r\n\r\n" + gzip);
         },
         listOrders, "ok"},
        {"a body cut off in the middle of a value",
         [](FakeShopServer &s, FakeShop &, HttpOptions &) {
             // Only 15 of 60 bytes come, and they do not parse either. The outcome must still be
             // the transport failure and not a format error, so the missing bytes have to be
             // noticed before the text is read.
             s.sendRawNext(kGet, kOrders, raw(R"({"data": {"cont)", 60));
         },
         listOrders, "ApiError(-1)"},
        {"a chunked body cut off",
         [](FakeShopServer &s, FakeShop &, HttpOptions &) {
             // The chunk size "b" is hexadecimal for the 11 bytes that follow. The closing chunk
             // of size 0 never comes, which is how a chunked body shows that it is incomplete.
             s.sendRawNext(kGet, kOrders,
                           "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
                           "b\r\n{\"data\": {}\r\n");
         },
         getOrders, "ApiError(-1)"},
        {"an answer that trickles in past the overall deadline",
         [](FakeShopServer &s, FakeShop &, HttpOptions &o) {
             // The length is right and data keeps arriving in small steps, so a limit on silence
             // would not be reached; the limit on the whole exchange has to end it.
             o.totalTimeout = std::chrono::milliseconds(400);
             s.trickleNext(kGet, kOrders, raw(R"({"data": {"content": []}})", 25), std::chrono::milliseconds(20));
         },
         getOrders, "ApiError(-1)"},
        {"staff pages that never end stop at the page cap",
         [](FakeShopServer &, FakeShop &shop, HttpOptions &) { shop.shapes.endlessPages = true; },
         [](HostileServerTest &t, ApiClient api) { return t.outcomeOf(RemoteStaffService(std::move(api)).listAll()); },
         "FormatError", kStaff, int(api::PageGuard::kMaxPages)},
        {"branch pages that never end stop at the page cap",
         [](FakeShopServer &, FakeShop &shop, HttpOptions &) { shop.shapes.endlessPages = true; },
         [](HostileServerTest &t, ApiClient api) { return t.outcomeOf(RemoteBranchesService(std::move(api)).list()); },
         "FormatError", kBranches, int(api::PageGuard::kMaxPages)},
        {"a page that repeats the one before ends the loop",
         [](FakeShopServer &s, FakeShop &, HttpOptions &) {
             // The same page answers every request and claims that 999 more follow. The second
             // request shows the repetition, so the loop ends after two, and the member is listed
             // once and not twice.
             s.respondNext(kGet, kStaff, 200,
                           R"({"data": {"content": [{"id": "ST-1"}], "last": false, "totalPages": 1000}})", {},
                           FakeShopServer::kAlways);
         },
         [](HostileServerTest &, ApiClient api) {
             // Run directly and not through outcomeOf, because this row needs the list itself.
             const QList<StaffMember> read = runTask(RemoteStaffService(std::move(api)).listAll());
             EXPECT_EQ(read.size(), 1);
             return QStringLiteral("ok");
         },
         "ok", kStaff, 2},
        {"a plain-text error answer keeps the address out of its message",
         [](FakeShopServer &s, FakeShop &, HttpOptions &) { s.respondNext(kGet, kOrders, 502, "Bad gateway"); },
         listOrders, "ApiError(502)"},
        {"the fake server answers a request nested 60,000 deep",
         [](FakeShopServer &, FakeShop &, HttpOptions &) {},
         [](HostileServerTest &, ApiClient api) {
             // Sent as raw text: the client itself never builds such a value.
             HttpRequest request;
             request.method = QStringLiteral("POST");
             request.path = kCustomers;
             request.body = deep(60000);
             try {
                 // A request sent this way fails with the lower-level HttpFailure, so it is mapped
                 // by hand to the error the other rows see.
                 runTask(api.send(request));
                 return QStringLiteral("ok");
             } catch (const HttpFailure &f) {
                 // "ApiError(422)" is 13 characters long; the cut drops whatever follows the code.
                 return ApiClient::mapError(f).toString().left(13);
             }
         },
         "ApiError(422)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeShop &s = shop();
        // Faults such as endless pages or an answer that always repeats would otherwise last into
        // the next row, and the request count would include earlier rows.
        s.shapes = AnswerShapes{};
        server.clearFaults();
        server.clearRequests();
        HttpOptions o = options();
        // Must come before the client is made, since the fault may lower the limits in the options
        // that the client is built from.
        c.fault(server, s, o);
        EXPECT_EQ(c.call(*this, ApiClient(o)), c.outcome);
        if (!c.path.isEmpty()) {
            // For the endless lists the number must be exactly the page cap: fewer would mean real
            // pages are lost, more that the cap does not hold.
            EXPECT_EQ(server.requestsTo(kGet, c.path).size(), c.requests);
        }
    }
    // The server is still there for the next request.
    server.clearFaults();
    shop().shapes = AnswerShapes{};
    // An ordinary request with the fixture's own client, whose options were not touched by the
    // limits set in the rows.
    EXPECT_NO_THROW(runTask(client().requestJson(kGet, kOrders)));
}

} // namespace
