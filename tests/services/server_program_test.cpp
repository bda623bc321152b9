// The demo server program, run as a process on a state file: what it is told survives a
// restart, and a file it cannot read is set aside rather than stopping it.

#include "core/logger/app_logger.h"
#include "core/network/http_client.h"
#include "fake_shop_server.h"
#include "features/orders/models/order.h"
#include "features/staff/models/staff_member.h"
#include "run_task.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace corvela;
using namespace corvela::test;

namespace {

// Sent as phoneNumber at sign-up and as username at log-in, so both requests have to use this one
// value.
const QString kPhone = QStringLiteral("0240000077");
// The state file is searched for this text, so it must not occur in any other value the tests
// send.
const QString kPassword = QStringLiteral("kept-secret-42");

// One run of the program.
class ServerProgram {
public:
    // Blocks until the program prints its first line, which is the port it listens on; asking for
    // port 0 lets the system choose a free one. If the program exits or stays silent, the line is
    // empty, converts to 0, and port() returns 0, which the tests check for.
    explicit ServerProgram(const QString &statePath) {
        process_.start(QStringLiteral(CORVELA_FAKE_SERVER_PROGRAM),
                       {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--state"), statePath});
        // Output may arrive in pieces, so a whole line is asked for again after each wait. The
        // wait returns false on a timeout or when the program ends, and that ends the loop.
        while (!process_.canReadLine() && process_.waitForReadyRead(kHangDeadlineMs)) {
        }
        port_ = quint16(process_.readLine().trimmed().toUInt());
    }
    // Leaving a scope therefore ends the program, which the tests rely on before they touch the
    // state file or start a second run on it.
    ~ServerProgram() { stop(); }

    quint16 port() const { return port_; }
    // Asks the program to end and gives it up to 30 seconds, so that it can finish its work. A
    // second call, such as the destructor's after an explicit stop, returns at once.
    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        process_.waitForFinished(30000);
    }
    // Waits at most 5 times 50 ms for a running program and not at all for a stopped one. Reading
    // empties the buffer, so a second call returns only what was written since.
    QString errors() {
        // Reading stays on standard output; waiting still takes in what the other pipe holds.
        for (int i = 0; i < 5 && process_.state() != QProcess::NotRunning; ++i) process_.waitForReadyRead(50);
        return QString::fromUtf8(process_.readAllStandardError());
    }

    // The answer's status and body; a refused request is an answer too.
    QPair<int, Json> call(const QString &method, const QString &path, const Json &body = nullptr,
                          const QString &token = {}, const QString &key = {}) {
        HttpOptions options;
        options.baseUrl = QUrl(QStringLiteral("https://127.0.0.1:") + QString::number(port_));
        options.extraCaCertPath = FakeShopServer::defaultCertificatePath();
        options.logger = &quiet_;
        HttpRequest request;
        request.method = method;
        request.path = QStringLiteral("/api/v1/") + path.section(QLatin1Char('?'), 0, 0);
        // For "shop/analytics?period=allTime" the path becomes /api/v1/shop/analytics and the
        // query gets the pair period and allTime. Values are passed on as written, without any
        // decoding.
        for (const QString &pair : path.section(QLatin1Char('?'), 1).split(QLatin1Char('&'), Qt::SkipEmptyParts))
            request.query.append({pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1)});
        // A null body means that none is sent, as for the GET calls.
        if (!body.is_null()) request.body = QByteArray::fromStdString(body.dump());
        if (!token.isEmpty()) request.headers.append({"Authorization", "Bearer " + token.toUtf8()});
        if (!key.isEmpty()) request.headers.append({"Idempotency-Key", key.toUtf8()});
        HttpResponse response;
        try {
            response = runTask(HttpClient(options).send(request));
        } catch (const HttpFailure &failure) {
            // Without a response there is no status to report, as when the connection fails, so
            // the failure goes on to the test. A 403 or 404 does carry one and is returned like
            // any other answer.
            if (!failure.response()) throw;
            response = *failure.response();
        }
        // Parsing empty text would throw, so an empty body becomes JSON null.
        return {response.status, response.body.isEmpty() ? Json(nullptr) : Json::parse(response.body.toStdString())};
    }

    std::optional<QString> logIn(const QString &password) {
        const auto [status, body] = call(QStringLiteral("POST"), QStringLiteral("auth/log-in"),
                                         {{"username", kPhone.toStdString()}, {"password", password.toStdString()}});
        if (status != 200) return std::nullopt;
        return QString::fromStdString(body["token"].get<std::string>());
    }

private:
    QProcess process_;
    quint16 port_ = 0;
    // The options of each call hold a pointer to this logger, so it lives as long as the program
    // object; its sink drops what it is given.
    AppLogger quiet_{[](const QString &) {}, false};
};

// The same body each time, so sending it twice is a second sign-up with the same phone.
Json signUpBody() {
    return {{"email", "ama@example.com"},      {"password", kPassword.toStdString()},
            {"companyName", "Fresh Folds"},    {"phoneNumber", kPhone.toStdString()},
            {"ownerName", "Ama Owusu"},        {"shopName", "Fresh Folds"},
            {"location", "Osu"},               {"businessType", "Laundry"}};
}

// Delivered, with an amount of 70, because the test later expects exactly that as total revenue.
Json orderBody() {
    Order o;
    o.id = QStringLiteral("TR-KEPT0001");
    Customer c;
    c.id = QStringLiteral("CUS-KEPT0001");
    c.name = QStringLiteral("Yaw Darko");
    c.phone = QStringLiteral("0201112222");
    o.customer = c;
    o.date = QStringLiteral("Mar 2025, 14:05pm");
    o.amount = 70;
    setOrderStatus(o, OrderStatus::Delivered);
    return o.toJson();
}

Json memberBody() {
    StaffMember m;
    m.id = QStringLiteral("ST-KEPT0001");
    m.name = QStringLiteral("Kofi Boateng");
    Json body = m.toJson();
    body["publicId"] = "ST-KEPT0001";
    return body;
}

class ServerProgramTest : public ::testing::Test {
protected:
    // Belongs to the test and not to a program run, so the state file outlives each process and is
    // deleted at the end of the test.
    QTemporaryDir folder;
    QString statePath() const { return folder.filePath(QStringLiteral("server_state.json")); }
};

TEST_F(ServerProgramTest, AShopSignedUpBeforeARestartIsThereAfterIt) {
    // Declared outside the block because it is used again after the first program has gone.
    QString firstToken;
    {
        ServerProgram server(statePath());
        ASSERT_NE(server.port(), 0) << server.errors().toStdString();
        ASSERT_EQ(server.call(QStringLiteral("POST"), QStringLiteral("auth/sign-up"), signUpBody()).first, 201);
        firstToken = server.logIn(kPassword).value_or(QString());
        ASSERT_FALSE(firstToken.isEmpty());
        EXPECT_EQ(server.call(QStringLiteral("POST"), QStringLiteral("shop/orders/mobile"), orderBody(), firstToken,
                              QStringLiteral("op-order-1"))
                      .first,
                  201);
        EXPECT_EQ(server.call(QStringLiteral("POST"), QStringLiteral("shop/staff"), memberBody(), firstToken,
                              QStringLiteral("op-staff-1"))
                      .first,
                  201);
        // Stopping first means that complaints made while shutting down are seen too, and errors()
        // then has no need to wait.
        server.stop();
        EXPECT_EQ(server.errors(), QString());
    }
    QFile saved(statePath());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    EXPECT_FALSE(text.contains(kPassword.toUtf8())) << "only a hash of the password is written down";
    // Masks out the owner's bits: what matters is that neither the group nor others may read the
    // file.
    EXPECT_EQ(saved.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files) == QStringList{QStringLiteral("server_state.json")})
        << "no temporary file is left behind";

    // A new process, so whatever it knows of the shop can only have come from the state file.
    ServerProgram again(statePath());
    ASSERT_NE(again.port(), 0);
    // One digit off the real password, which shows that the restored hash is really compared.
    EXPECT_FALSE(again.logIn(QStringLiteral("kept-secret-43")));
    const std::optional<QString> token = again.logIn(kPassword);
    ASSERT_TRUE(token);
    const auto [orderStatus, order] = again.call(QStringLiteral("GET"), QStringLiteral("shop/orders/TR-KEPT0001"), nullptr, *token);
    EXPECT_EQ(orderStatus, 200);
    EXPECT_EQ(order["data"]["customer"]["name"], "Yaw Darko");
    const auto [memberStatus, member] = again.call(QStringLiteral("GET"), QStringLiteral("shop/staff/ST-KEPT0001"), nullptr, *token);
    EXPECT_EQ(memberStatus, 200);
    EXPECT_EQ(member["data"]["name"], "Kofi Boateng");
    // The figures come from what was kept, and a session from before the restart still holds.
    const auto [figuresStatus, figures] =
        again.call(QStringLiteral("GET"), QStringLiteral("shop/analytics?period=allTime"), nullptr, firstToken);
    EXPECT_EQ(figuresStatus, 200);
    EXPECT_EQ(figures["data"]["totalRevenue"], 70.0);
    EXPECT_EQ(figures["data"]["teamSnapshot"]["total"], 1);
    // A write replayed after the restart is recognised by its key and not done twice.
    Json changed = orderBody();
    // A new id makes a second execution visible. The repeated key still gets the 201 of the first
    // write, and the 404 for TR-KEPT0002 then proves that nothing was stored.
    changed["id"] = "TR-KEPT0002";
    EXPECT_EQ(again.call(QStringLiteral("POST"), QStringLiteral("shop/orders/mobile"), changed, *token,
                         QStringLiteral("op-order-1"))
                  .first,
              201);
    EXPECT_EQ(again.call(QStringLiteral("GET"), QStringLiteral("shop/orders/TR-KEPT0002"), nullptr, *token).first, 404);
    // Signing up again with the same phone is refused, as it was before the restart.
    EXPECT_EQ(again.call(QStringLiteral("POST"), QStringLiteral("auth/sign-up"), signUpBody()).first, 403);
}

TEST_F(ServerProgramTest, ACutOffStateFileIsSetAsideAndTheServerStartsEmpty) {
    {
        ServerProgram server(statePath());
        ASSERT_EQ(server.call(QStringLiteral("POST"), QStringLiteral("auth/sign-up"), signUpBody()).first, 201);
    }
    QFile file(statePath());
    // ReadWrite keeps the contents, which are first read and then cut through the same handle.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray whole = file.readAll();
    const QByteArray cut = whole.left(whole.size() / 2);
    ASSERT_TRUE(file.resize(cut.size()));
    file.close();

    ServerProgram server(statePath());
    ASSERT_NE(server.port(), 0) << "the server starts all the same";
    // The end of the name is not fixed, so it is matched by pattern, and exactly one such file may
    // exist.
    const QStringList aside = QDir(folder.path()).entryList({QStringLiteral("server_state.json.damaged-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(folder.filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), cut) << "the damaged file is kept as it was";
    const QString errors = server.errors();
    // One line in all, which has to name both the state file and the file it was moved to.
    EXPECT_EQ(errors.count(QLatin1Char('\n')), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(statePath()) && errors.contains(aside.first())) << errors.toStdString();

    EXPECT_FALSE(server.logIn(kPassword)) << "no shop was read from the damaged file";
    // The same phone would get 403 if the old shop were still known, so 201 confirms the empty
    // start.
    ASSERT_EQ(server.call(QStringLiteral("POST"), QStringLiteral("auth/sign-up"), signUpBody()).first, 201);
    // The program is still running here, so the file has to be written by the time the sign-up is
    // answered.
    EXPECT_TRUE(QFile::exists(statePath())) << "a new state file replaces the damaged one";
}

} // namespace
