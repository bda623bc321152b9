/*
 * Checks the error side of the network layer with values built by hand: how an error prints, which
 * text is shown for a given code, and how a transport failure becomes an ApiError. Table rows hold
 * an input and the expected outcome, and a loop passes each row to apiErrorMessage or
 * ApiClient::mapError. The tests share no mutable state, so their order does not matter.
 */
#include "core/network/api_client.h"
#include "core/network/api_error.h"

#include <gtest/gtest.h>

using namespace corvela;

namespace {

using Kind = HttpFailure::Kind;

// The response exists only when a status is given, so a body passed without a status is dropped.
// That is how the rows tell a request that got no answer from one that was answered with an error.
HttpFailure failure(Kind kind, QString own, std::optional<int> status = std::nullopt, QByteArray body = {}) {
    std::optional<HttpResponse> answer;
    if (status) {
        answer.emplace();
        answer->status = *status;
        answer->body = std::move(body);
    }
    return HttpFailure(kind, std::move(own), std::move(answer), {});
}

TEST(ApiError, TextFormNamesCodeAndMessage) {
    const ApiError error(ApiError::kOffline, QStringLiteral("No connection. Will sync when online."));
    EXPECT_EQ(error.toString(), QStringLiteral("ApiError(-1): No connection. Will sync when online."));
    EXPECT_STREQ(error.what(), "ApiError(-1): No connection. Will sync when online.");
}

TEST(ApiError, ShownMessageByCode) {
    // Phone is listed before name on purpose: the 422 row expects "Taken", the first entry as
    // written. Sorting the fields by key would put name first, and its text is "Missing".
    const FieldErrors fields{{QStringLiteral("phone"), QStringLiteral("Taken")},
                             {QStringLiteral("name"), QStringLiteral("Missing")}};
    struct Case {
        int code;
        FieldErrors data;
        QString expected;
    };
    // 401 and 404 keep their fixed wording even when field errors are present, and 409 ignores the
    // fields in favour of the server text. Only the 422 row shows a field's text.
    const Case cases[] = {
        {401, fields, QStringLiteral("Session expired. Please log in again.")},
        {403, {}, QStringLiteral("Ask a manager \u2014 admin only.")},
        {404, fields, QStringLiteral("Not found. Pull to refresh.")},
        {409, fields, QStringLiteral("server text")},
        {-1, fields, QStringLiteral("server text")},
        {422, fields, QStringLiteral("Taken")},
        {-2, {}, QStringLiteral("server text")},
        {500, {}, QStringLiteral("server text")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(apiErrorMessage(ApiError(c.code, QStringLiteral("server text"), c.data)), c.expected) << c.code;
}

TEST(ApiError, MappingOfFailures) {
    struct Case {
        const char *name;
        HttpFailure failure;
        int code;
        QString message;
        bool hasStatus;
        size_t fields;
    };
    // A code alone does not prove that the server answered: the cancelled row has code 400 but no
    // status. For the body {"data": {"phone": "Taken"}} one field is counted and the message
    // becomes "Invalid request", while a data array such as [1] counts no fields and leaves the
    // client's own text in place. A numeric message of 12 is turned into the text "12".
    const Case cases[] = {
        {"connect time-out", failure(Kind::connectTimeout, QStringLiteral("x")), -1,
         QStringLiteral("No connection. Will sync when online."), false, 0},
        {"unknown without answer", failure(Kind::unknown, {}), -1,
         QStringLiteral("No connection. Will sync when online."), false, 0},
        {"unknown with answer", failure(Kind::unknown, QStringLiteral("odd"), 502), 502, QStringLiteral("odd"), true, 0},
        {"cancelled", failure(Kind::cancelled, {}), 400, QStringLiteral("Request failed"), false, 0},
        {"plain text body", failure(Kind::badResponse, QStringLiteral("client text"), 500, "oops"), 500,
         QStringLiteral("client text"), true, 0},
        {"plain text body, no own text", failure(Kind::badResponse, {}, 500, "oops"), 500,
         QStringLiteral("Request failed"), true, 0},
        {"fields without message", failure(Kind::badResponse, {}, 422, R"({"data": {"phone": "Taken"}})"), 422,
         QStringLiteral("Invalid request"), true, 1},
        {"object without message", failure(Kind::badResponse, QStringLiteral("client text"), 409, R"({"data": [1]})"),
         409, QStringLiteral("client text"), true, 0},
        {"numeric message", failure(Kind::badResponse, {}, 400, R"({"message": 12})"), 400, QStringLiteral("12"),
         true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ApiError error = ApiClient::mapError(c.failure);
        EXPECT_EQ(error.code(), c.code);
        EXPECT_EQ(error.message(), c.message);
        EXPECT_EQ(error.hasStatus(), c.hasStatus);
        EXPECT_EQ(error.data().size(), c.fields);
    }
}

} // namespace
