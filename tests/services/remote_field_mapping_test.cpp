/*
 * Checks how the services turn the server's JSON into models: which key wins, what is converted,
 * what defaults apply and what is refused. readThroughServer queues a record as the answer, reads
 * it through the real service and gives the model back as JSON, so that a case can be written as
 * two JSON texts. The last test instead writes records through the services and reads them again
 * under two answer shapes.
 */
#include "remote_fixture.h"

#include "features/branch/data/remote_branches_service.h"
#include "features/branch/data/remote_shop_service.h"
#include "features/orders/data/remote_customers_service.h"
#include "features/staff/data/remote_staff_service.h"

using namespace corvela;
using namespace corvela::test;

namespace {

// Selects the path and service a record is read through. The rules differ by kind: with both keys
// present, a customer takes phone over phoneNumber, while a shop takes phoneNumber over phone.
enum class Kind { customer, staff, shop };

using RemoteFieldMappingTest = RemoteTest;

// Serves `data` as the record and reads it back through the service, as the model's JSON.
Json readThroughServer(FakeShopServer &server, ApiClient client, Kind kind, const Json &data) {
    Json body = Json::object();
    // The services look for the record under data, so the case's JSON is wrapped before it is
    // served.
    body["data"] = data;
    const QByteArray bytes = QByteArray::fromStdString(body.dump());
    // The queued path must be the very one the service asks for, or the prepared answer is not
    // used. X only fills the path: the identifier in the result comes from the served record, so a
    // request for X may well return CUS-1.
    switch (kind) {
    case Kind::customer:
        server.respondNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/customers/X"), 200, bytes);
        return runTask(RemoteCustomersService(client).get(QStringLiteral("X"))).toJson();
    case Kind::staff:
        server.respondNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop/staff/X"), 200, bytes);
        return runTask(RemoteStaffService(client).get(QStringLiteral("X"))).toJson();
    case Kind::shop:
        server.respondNext(QStringLiteral("GET"), QStringLiteral("/api/v1/shop"), 200, bytes);
        return runTask(RemoteShopService(client).fetch()).toJson();
    }
    // Every Kind returns above; this covers a value outside the enum and gives the function a
    // result on all paths.
    return {};
}

TEST_F(RemoteFieldMappingTest, ServerKeysMapOntoTheModels) {
    struct Case {
        Kind kind;
        const char *what;
        const char *server;
        const char *expected; // the keys of the model's JSON that the case pins down
    };
    // Most cases leave out the fields they don't test, which then take defaults such as an empty
    // text or a tax rate of 0.0. A null identifier counts as absent, so the next key is tried.
    // Counts are cut and not rounded: 3.9 orders become 3.
    const Case cases[] = {
        {Kind::customer, "publicId wins over id", R"({"publicId": "CUS-1", "id": 7, "name": "Ama"})",
         R"({"id": "CUS-1", "name": "Ama"})"},
        {Kind::customer, "numeric id becomes text", R"({"id": 7})", R"({"id": "7", "name": "", "phone": ""})"},
        {Kind::customer, "null publicId falls through", R"({"publicId": null, "id": "CUS-2"})", R"({"id": "CUS-2"})"},
        {Kind::customer, "phone wins over phoneNumber", R"({"phone": "1", "phoneNumber": "2"})", R"({"phone": "1"})"},
        {Kind::customer, "phoneNumber alone", R"({"phoneNumber": 233244})", R"({"phone": "233244"})"},
        {Kind::customer, "counts lose their fraction", R"({"totalOrders": 3.9, "outstandingBalance": 12})",
         R"({"totalOrders": 3, "outstandingBalance": 12.0})"},
        {Kind::customer, "optional texts", R"({"tier": "Gold", "address": null, "lastOrderDate": "Mar 2025"})",
         R"({"tier": "Gold", "address": null, "lastOrderDate": "Mar 2025"})"},
        {Kind::staff, "publicId wins over a numeric id", R"({"publicId": "ST-1", "id": 17, "name": "Kofi"})",
         R"({"id": "ST-1", "name": "Kofi"})"},
        {Kind::staff, "numeric id alone", R"({"id": 17})", R"({"id": "17"})"},
        {Kind::staff, "no identifier at all", R"({"name": "Kofi"})", R"({"id": ""})"},
        {Kind::staff, "the PIN's hash is dropped", R"({"id": "ST-1", "pinHash": "abc", "role": "manager"})",
         R"({"id": "ST-1", "role": "manager"})"},
        {Kind::shop, "name wins over shopName", R"({"name": "Fresh", "shopName": "Old"})", R"({"shopName": "Fresh"})"},
        {Kind::shop, "shopName alone", R"({"shopName": "Old"})", R"({"shopName": "Old"})"},
        {Kind::shop, "phoneNumber wins over phone", R"({"phoneNumber": "1", "phone": "2"})", R"({"phone": "1"})"},
        {Kind::shop, "phone alone", R"({"phone": "2"})", R"({"phone": "2"})"},
        {Kind::shop, "numbers become their text", R"({"registrationNumber": 12345, "ownerName": "Esi"})",
         R"({"registrationNumber": "12345", "ownerName": "Esi"})"},
        {Kind::shop, "tax rate", R"({"taxRate": 0.15})", R"({"taxRate": 0.15})"},
        {Kind::shop, "no tax rate is 0", R"({"taxRate": null})", R"({"taxRate": 0.0, "email": ""})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Json read = readThroughServer(server, client(), c.kind, Json::parse(c.server));
        const Json expected = Json::parse(c.expected);
        // Walks the expected keys only, so a case need not spell out the rest of the model.
        for (const auto &[key, value] : expected.items()) EXPECT_EQ(read[key], value) << key;
    }
}

TEST_F(RemoteFieldMappingTest, FieldsOfTheWrongTypeFailTheRead) {
    // Each record holds a single field, and missing fields are allowed, so the failure can only
    // come from that field's type. Conversion is granted field by field: a shop's
    // registrationNumber 12345 becomes text above, but a staff name of 5 is refused, and the text
    // "3" is not taken as a count.
    const std::pair<Kind, const char *> cases[] = {
        {Kind::customer, R"({"tier": 1})"},
        {Kind::customer, R"({"totalOrders": "3"})"},
        {Kind::customer, R"({"outstandingBalance": "12"})"},
        {Kind::staff, R"({"name": 5})"},
        {Kind::shop, R"({"taxRate": "15%"})"},
    };
    for (const auto &[kind, data] : cases) {
        try {
            // The result is dropped because only the throw matters; coming back normally is the
            // failure.
            readThroughServer(server, client(), kind, Json::parse(data));
            ADD_FAILURE() << data;
        } catch (const ApiError &) {
            // The answer had status 200, so an ApiError would blame the request for what is a
            // fault of the data. Handlers are tried in order, and this one has to stand before the
            // AppError handler that accepts the error.
            ADD_FAILURE() << "an ApiError for " << data;
        } catch (const AppError &) {
        }
    }
}

// The fake server's other answer shapes read as the same records.
TEST_F(RemoteFieldMappingTest, TheAlternativeAnswerShapesReadAlike) {
    const Customer ama = customer(QStringLiteral("CUS-1A2B3C4D"));
    const StaffMember kofi = member(QStringLiteral("ST-1A2B3C4D"));
    const Branch osu = branch(QStringLiteral("BR-1A2B3C4D"));
    ShopProfile profile;
    profile.shopName = QStringLiteral("Fresh Fold");
    profile.phone = QStringLiteral("0302000111");
    profile.taxRate = 0.15;
    // Everything is written before the loop, so the two rounds read the same stored records and
    // differ only in the shape of the answers.
    runTask(RemoteCustomersService(client()).create(ama, QStringLiteral("OP-1")));
    runTask(RemoteStaffService(client()).create(kofi, QStringLiteral("OP-2"), QStringLiteral("123456")));
    runTask(RemoteBranchesService(client()).create(osu, QStringLiteral("OP-3")));
    runTask(RemoteShopService(client()).update(profile));

    for (const AnswerShapes shapes : {AnswerShapes{}, AnswerShapes::alternative()}) {
        SCOPED_TRACE(shapes.numericIds ? "alternative" : "default");
        // Must be set before the reads of the round, as it decides how the fake writes them.
        shop().shapes = shapes;
        // The shop has no orders, so Ama is expected with nothing owed and a count of 0, although
        // she was sent with 2. The other models are expected just as they were sent.
        EXPECT_EQ(runTask(RemoteCustomersService(client()).search(QStringLiteral("Ama"))), QList<Customer>{asKept(ama, 0, 0)});
        EXPECT_EQ(runTask(RemoteCustomersService(client()).get(ama.id)), asKept(ama, 0, 0));
        // The alternative shape uses numeric ids, yet Kofi must still come back under his text
        // identifier.
        EXPECT_EQ(runTask(RemoteStaffService(client()).listAll()), QList<StaffMember>{kofi});
        EXPECT_EQ(runTask(RemoteBranchesService(client()).list()), QList<Branch>{osu});
        EXPECT_EQ(runTask(RemoteShopService(client()).fetch()), profile);
    }
}

} // namespace
