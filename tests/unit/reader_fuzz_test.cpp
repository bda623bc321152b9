// Seeded fuzzing of everything that reads what the server sends: the bounded JSON
// parser, the model readers, the envelope readers, the error-body mapping and the token
// claims. Inputs are mutations of real answers plus the hostile shapes (deep nesting,
// very many keys). The outcome of each input does not matter; the process must neither
// crash, hang nor grow without bound (ASan and UBSan watch). CORVELA_FUZZ_RUNS sets the
// number of inputs for a longer local run, CORVELA_FUZZ_SEED the seed.

#include "core/json/json_parse.h"
#include "core/json/json_read.h"
#include "core/network/api_client.h"
#include "core/network/api_payload.h"
#include "core/network/auth_token_store.h"
#include "features/analytics/models/dashboard_snapshot.h"
#include "features/branch/data/remote_branches_service.h"
#include "features/branch/data/remote_shop_service.h"
#include "features/notifications/models/shop_notice.h"
#include "features/orders/data/remote_customers_service.h"
#include "features/orders/data/remote_orders_service.h"
#include "features/settings/models/shop_appearance.h"
#include "features/staff/data/remote_staff_service.h"
#include "features/staff/models/attendance_log.h"
#include "features/staff/models/attendance_settings.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>

#include <exception>
#include <functional>
#include <random>

using namespace corvela;

namespace {

// Cap on a mutated input, applied after each mutation step. The seeds and the hostile shapes go to
// fuzzOne() without passing through mutate(), so it does not limit them.
constexpr qsizetype kMaxInput = 16 * 1024;

// Built on the first call and then shared by reference. Entries are picked by index modulo the
// size, so adding, removing or moving one changes the inputs that a given fuzz seed yields.
const QList<QByteArray> &seeds() {
    static const QList<QByteArray> corpus = [] {
        QList<QByteArray> c{
            R"({"data": {"content": [{"id": "TR-1", "customer": {"id": 5, "name": "Ama", "phone": "024", "tier": "Gold",
                "outstandingBalance": 12.5, "totalOrders": 3.9}, "date": "Mar 2025", "status": "Washing", "amount": 40,
                "amountPaid": 10, "progress": 45, "items": [{"name": "Shirt", "service": "Wash,Iron", "price": 20,
                "quantityLabel": "2 pcs", "iconCodePoint": 57344}], "pickupDate": "2025-03-04", "branchId": "BR-1"}],
                "last": false, "totalPages": 3}})",
            R"({"data": {"id": 17, "publicId": "TR-2", "client": {"clientId": "C-1", "phoneNumber": 244000111},
                "status": "Ready", "amount": 1e3}})",
            R"({"data": {"content": [{"publicId": "ST-1", "id": 17, "name": "Kofi", "role": "manager", "status": "active",
                "pinHash": "x", "attendance": [{"id": "AT-1", "status": "late"}], "performanceRating": 4.5,
                "shiftReliability": 90}], "last": true}})",
            R"({"data": {"publicId": "BR-1", "name": "Osu", "status": "active", "capacity": 12, "utilization": 0.5,
                "revenueToday": 100.25, "operatingHours": "8-6"}})",
            R"({"data": {"name": "Kofi Wash", "shopName": "KW", "phone": "024", "taxRate": 0.15, "ownerName": "Kofi"}})",
            R"({"data": {"id": "AT-2", "staffId": "ST-1", "staffName": "Kofi", "clockInAt": "2025-03-03T08:00:00.123456Z",
                "clockOutAt": null, "checkIn": "8:00 AM", "status": "late", "note": {"free": ["form", 1, {"x": null}]}}})",
            R"({"data": {"shiftStart": "08:00", "shiftEnd": "17:00", "timeZone": "Africa/Accra",
                "requireEarlyReason": true, "revision": 4}})",
            R"({"data": {"content": [{"id": "N-1", "title": "Ready", "message": "TR-1", "category": "order",
                "createdAt": "2025-03-03T08:00:00Z", "read": false}], "totalPages": 1}})",
            R"({"data": {"revenue": 1200.5, "orders": 14, "recentOrders": [{"id": "TR-3", "customer": {"name": null}}],
                "revenueTrend": [{"label": "Mon", "value": 3}], "topServices": []}})",
            R"({"data": {"presetId": "custom", "primaryColor": "#b84e2f", "revision": 7}})",
            R"({"message": "Bad", "data": {"phone": "Taken", "name": 3, "deep": {"x": [1]}}})",
            R"({"message": null, "data": [1, 2]})",
            R"({"tenant": "shop-1", "id": 42, "role": "ADMIN", "sub": "0240000001", "exp": 1741000000.5})",
            "[1, 2]",
            "plain text",
            "",
        };
        return c;
    }();
    return corpus;
}

// The hostile shapes, fed whole once per run (too big to be worth mutating).
QList<QByteArray> hostileShapes() {
    // Openers and closers balance, 60000 of each, so depth is the only thing the parser can object
    // to.
    QList<QByteArray> shapes{QByteArray(60000, '[') + QByteArray(60000, ']')};
    QByteArray objects;
    // Each round opens one more object under "data"; the 20000 braces appended afterwards close
    // them around a single 1.
    for (int i = 0; i < 20000; ++i) objects += "{\"data\":";
    shapes << objects + "1" + QByteArray(20000, '}');
    QByteArray wide = "{\"data\": {";
    // Only the first key goes without a leading comma, giving {"data": {"k0":0,"k1":1 and so on up
    // to k49999: shallow, but very wide.
    for (int i = 0; i < 50000; ++i) wide += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":" + QByteArray::number(i);
    shapes << wide + "}}";
    return shapes;
}

const char *const kTokens[] = {"{", "}", "[", "]", "\"", ":", ",", "null", "true", "false", "0", "-0", "1e308",
                               "-1e309", "18446744073709551616", "-9223372036854775809", "0.5", "\"\\u0000\"",
                               "\"\\ud800\"", "\"id\"", "\"data\"", "\"content\"", "\"customer\"", "\"client\"",
                               "\"amount\"", "\"exp\"", "\"totalPages\"", "\"last\"", "\xff", "\xc3\xa9", " "};

// Applies one to four random edits to its own copy, so the corpus entry stays as it was.
QByteArray mutate(std::mt19937 &rng, QByteArray input) {
    // Gives 0 to n - 1, and 0 for an empty range, which keeps the modulo from dividing by zero
    // once the input has shrunk to nothing.
    const auto pick = [&](qsizetype n) { return n <= 0 ? qsizetype(0) : qsizetype(rng() % quint32(n)); };
    const int steps = 1 + int(rng() % 4);
    for (int s = 0; s < steps; ++s) {
        // The + 1 lets an edit land behind the last byte: with 5 bytes, at is 0 to 5. Inserting
        // there appends, and removing there does nothing.
        const qsizetype at = pick(input.size() + 1);
        switch (rng() % 6) {
        case 0:
            // pick() answers 0 for an empty input, which has no byte 0 to overwrite, hence the
            // check.
            if (!input.isEmpty()) input[pick(input.size())] = char(rng());
            break;
        case 1: input.insert(at, kTokens[rng() % std::size(kTokens)]); break;
        case 2: input.remove(at, pick(16) + 1); break;
        // Repeats 1 to 64 bytes of the input elsewhere in it, which can double keys, commas or
        // brackets.
        case 3: input.insert(at, input.mid(pick(input.size()), pick(64) + 1)); break;
        case 4: {
            // Joins the head of this input to the tail of another seed. If the empty seed is
            // drawn, the tail is empty and the input is just cut at that position.
            const QByteArray &other = seeds()[pick(seeds().size())];
            input = input.left(at) + other.mid(pick(other.size()));
            break;
        }
        default: {
            // A run of openers, so nesting grows past the limit now and then.
            const qsizetype depth = pick(400);
            input.insert(at, QByteArray(depth, rng() % 2 ? '[' : '{'));
            break;
        }
        }
        // Done inside the loop so that the next step starts from a bounded input. The cut may fall
        // inside a string or number, which is one more malformed shape to read.
        if (input.size() > kMaxInput) input.truncate(kMaxInput);
    }
    return input;
}

// Runs a reader; an exception is an accepted outcome, anything worse is not.
void survive(const std::function<void()> &read) {
    // Only std::exception is swallowed; something else thrown leaves the test body and fails the
    // test.
    try {
        read();
    } catch (const std::exception &) {
    }
}

// Feeds one value to the readers in turn, whatever kind of object it was meant to be. Each call
// has its own survive(), so a reader that throws does not keep the next from running.
void readAll(const Json &value) {
    survive([&] { (void)json::anyToText(value); });
    survive([&] { (void)value.dump(); });
    // Scalars and arrays stop here; the model readers below are given objects only.
    if (!value.is_object()) return;
    survive([&] { (void)RemoteOrdersService::orderFromBackend(value); });
    survive([&] { (void)RemoteStaffService::fromBackend(value); });
    survive([&] { (void)RemoteBranchesService::fromBackend(value); });
    survive([&] { (void)RemoteCustomersService::fromBackend(value); });
    survive([&] { (void)RemoteShopService::fromBackend(value); });
    survive([&] { (void)AttendanceLog::fromJson(value); });
    survive([&] { (void)AttendanceSettings::fromJson(value); });
    survive([&] { (void)ShopNotice::fromJson(value); });
    survive([&] { (void)DashboardSnapshot::fromJson(value); });
    survive([&] { (void)ShopAppearance::fromJson(value); });
}

// Sends the same bytes down three paths: as an answer body, as an error body and as the claims of
// a token. The last two run even if the parse gives nothing. parseBounded() is called outside
// survive(), so it has to refuse input by an empty result; an exception from it fails the test.
void fuzzOne(const QByteArray &input) {
    if (const std::optional<Json> value = json::parseBounded(input)) {
        readAll(*value);
        if (value->is_object()) {
            survive([&] {
                // One survive() covers the whole envelope: if dataObject() or endOfPages() throws,
                // the entries of the page are skipped for this input.
                const Json &data = api::dataObject(*value);
                readAll(data);
                (void)api::endOfPages(data, 1);
                for (const Json &entry : api::pageContent(data)) readAll(entry);
            });
        }
    }

    HttpResponse answer;
    // The body is the raw input, so mapError() also meets bodies that are not JSON.
    answer.status = 422;
    answer.body = input;
    survive([&] {
        const ApiError error = ApiClient::mapError(HttpFailure(HttpFailure::Kind::badResponse, {}, answer, {}));
        (void)apiErrorMessage(error);
    });

    // Shapes the input as a three-part token with itself in the middle, in the unpadded base64url
    // that such tokens use: [1, 2] gives e30.WzEsIDJd.c2ln. Encoding lets arbitrary bytes through
    // to the claim readers, which run outside survive() and so must not throw.
    const std::optional<QString> token = QStringLiteral("e30.") +
        QString::fromLatin1(input.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
        QStringLiteral(".c2ln");
    (void)AuthTokenStore::tokenTenant(token);
    (void)AuthTokenStore::tokenUser(token);
    (void)AuthTokenStore::tokenRole(token);
    (void)AuthTokenStore::tokenSubject(token);
    (void)AuthTokenStore::tokenExpiry(token);
}

// An unset variable or one that is not an integer gives the fallback; an explicit 0 is kept.
int envInt(const char *name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

TEST(ReaderFuzz, SeededInputsNeitherCrashNorHang) {
    // With 0 or less, only the unchanged seeds and the hostile shapes are run.
    const int runs = envInt("CORVELA_FUZZ_RUNS", 2000);
    std::mt19937 rng(quint32(envInt("CORVELA_FUZZ_SEED", 20261214)));
    for (const QByteArray &seed : seeds()) fuzzOne(seed);
    for (const QByteArray &shape : hostileShapes()) fuzzOne(shape);
    for (int i = 0; i < runs; ++i) {
        // Each round starts from an unchanged seed, not from the last mutant. The choice and the
        // edits draw on one generator, so repeating input number i means replaying the rounds
        // before it.
        const QByteArray &seed = seeds()[qsizetype(rng() % quint32(seeds().size()))];
        fuzzOne(mutate(rng, seed));
    }
}

} // namespace
