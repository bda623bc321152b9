// The reading rules every model shares, as one table: missing and null keys give
// defaults, a wrong JSON type is a TypeError, integer fields drop the fraction, unknown
// enumeration names fall back, required keys fail when missing.

#include "features/notifications/models/shop_notice.h"
#include "core/json/json_read.h"
#include "features/settings/models/shop_appearance.h"
#include "features/staff/models/attendance_log.h"
#include "features/staff/models/attendance_settings.h"
#include "features/staff/models/staff_member.h"

#include <gtest/gtest.h>

using namespace corvela;

namespace {

using Reader = Json (*)(const Json &);

// Gives each model the same signature, so one table can hold rows for all of them. T needs a
// static fromJson() and a toJson(). A TypeError from reading passes straight through to the
// caller, and a row can only see what toJson() writes out again.
template <typename T>
Json readBack(const Json &input) {
    return T::fromJson(input).toJson();
}

// These names fill the read column of kRows; a further model needs only another pointer like these
// and its rows.
const Reader staff = &readBack<StaffMember>;
const Reader attendance = &readBack<AttendanceLog>;
const Reader settings = &readBack<AttendanceSettings>;
const Reader appearance = &readBack<ShopAppearance>;
const Reader notice = &readBack<ShopNotice>;

// Marks a row that must throw. It is not valid JSON, so it cannot be confused with an expected
// object.
constexpr const char *kTypeError = "TypeError";

struct Row {
    // Printed in front of the input when a row fails; many rows share a rule, so the input is what
    // tells them apart.
    const char *rule;
    Reader read;
    const char *input;
    const char *expected; // keys the result must hold, or kTypeError
};

// A notice needs its three required keys; N(...) adds them around extra keys.
#define N(extra) R"({"id":"n1","title":"t","message":"m")" extra "}"

// N("") gives the bare notice, and other arguments must be string literals that start with a
// comma, as the compiler joins the pieces: N(R"(,"type":5)") becomes
// {"id":"n1","title":"t","message":"m","type":5}. The zone and reasonRequired rows for attendance
// carry a clockInAt because a record without one gets the default zone and a false flag anyway,
// which would hide the rule being tested. The same wrong type can end differently by field: role 1
// on a staff member throws, while category 3 on a notice falls back to system.
const Row kRows[] = {
    // Missing and null keys take defaults.
    {"missing", staff, "{}", R"({"id":"","branchPublicId":"BR-MAIN","role":"sales","status":"active","performanceRating":0.0,"shiftReliability":0,"attendance":[],"deactivated":false})"},
    {"null", staff, R"({"name":null,"branchPublicId":null,"role":null,"status":null,"performanceRating":null,"shiftReliability":null,"attendance":null,"deactivated":null})",
     R"({"name":"","branchPublicId":"BR-MAIN","role":"sales","status":"active","performanceRating":0.0,"shiftReliability":0,"attendance":[],"deactivated":false})"},
    {"missing", attendance, "{}", R"({"dateLabel":"","status":"active","checkOut":null,"totalHours":"","overtime":"0.0 hrs"})"},
    {"null", attendance, R"({"id":null,"staffName":null,"clockInAt":null,"timeZone":null,"status":null,"overtime":null})",
     R"({"status":"active","checkOut":null,"overtime":"0.0 hrs"})"},
    {"null zone after clock-in", attendance, R"({"clockInAt":"2025-03-03T08:00:00Z","timeZone":null})", R"({"timeZone":"Africa/Accra","reasonRequired":false})"},
    {"missing", settings, "{}", R"({"shiftStart":null,"shiftEnd":null,"timeZone":"Africa/Accra","requireEarlyReason":false,"revision":0})"},
    {"null", settings, R"({"shiftStart":null,"timeZone":null,"requireEarlyReason":null,"revision":null})", R"({"shiftStart":null,"timeZone":"Africa/Accra","requireEarlyReason":false,"revision":0})"},
    {"missing", appearance, "{}", R"({"presetId":"forest","primaryColor":"#B84E2F","secondaryColor":"#243B32","highlightColor":"#F5C8AE","revision":0})"},
    {"null", appearance, R"({"presetId":null,"primaryColor":null,"revision":null})", R"({"presetId":"forest","primaryColor":"#B84E2F","revision":0})"},
    {"missing", notice, N(""), R"({"category":"system","type":"","entityId":null,"createdAt":null,"readAt":null,"revision":1})"},
    {"null", notice, N(R"(,"category":null,"type":null,"entityId":null,"createdAt":null,"readAt":null,"revision":null)"), R"({"category":"system","type":"","entityId":null,"revision":1})"},

    // A present value of the wrong JSON type is a TypeError.
    {"wrong type", staff, R"({"name":5})", kTypeError},
    {"wrong type", staff, R"({"email":true})", kTypeError},
    {"wrong type", staff, R"({"role":1})", kTypeError},
    {"wrong type", staff, R"({"status":["active"]})", kTypeError},
    {"wrong type", staff, R"({"performanceRating":"4.5"})", kTypeError},
    {"wrong type", staff, R"({"shiftReliability":"97"})", kTypeError},
    {"wrong type", staff, R"({"attendance":"none"})", kTypeError},
    {"wrong type", staff, R"({"deactivated":"true"})", kTypeError},
    {"wrong type", staff, "[]", kTypeError},
    {"wrong type", attendance, R"({"staffName":5})", kTypeError},
    {"wrong type", attendance, R"({"timeZone":0})", kTypeError},
    {"wrong type", attendance, R"({"status":2})", kTypeError},
    {"wrong type", attendance, R"({"checkOut":17})", kTypeError},
    {"wrong type", attendance, R"({"overtime":false})", kTypeError},
    {"wrong type", settings, R"({"shiftStart":800})", kTypeError},
    {"wrong type", settings, R"({"timeZone":[]})", kTypeError},
    {"wrong type", settings, R"({"revision":"1"})", kTypeError},
    {"wrong type", appearance, R"({"primaryColor":123})", kTypeError},
    {"wrong type", appearance, R"({"revision":"3"})", kTypeError},
    {"wrong type", notice, N(R"(,"type":5)"), kTypeError},
    {"wrong type", notice, N(R"(,"entityId":7)"), kTypeError},
    {"wrong type", notice, N(R"(,"revision":"2")"), kTypeError},
    {"wrong type", notice, "\"n1\"", kTypeError},

    // Flags documented as "true only for the boolean true" and values "turned into text"
    // are lenient instead.
    {"lenient flag", attendance, R"({"clockInAt":"2025-03-03T08:00:00Z","reasonRequired":"true","earlyClockOut":1})", R"({"reasonRequired":false})"},
    {"lenient flag", settings, R"({"requireEarlyReason":1})", R"({"requireEarlyReason":false})"},
    {"any value as text", attendance, R"({"id":917,"clockInAt":42})", R"({"id":"917"})"},
    {"unreadable date", notice, N(R"(,"createdAt":"soon","readAt":false)"), R"({"createdAt":null,"readAt":null})"},

    // Integer fields drop the fraction, toward zero.
    {"fraction", staff, R"({"shiftReliability":97.9})", R"({"shiftReliability":97})"},
    {"fraction", staff, R"({"shiftReliability":-3.7})", R"({"shiftReliability":-3})"},
    {"fraction", settings, R"({"revision":2.99})", R"({"revision":2})"},
    {"fraction", appearance, R"({"revision":3.9})", R"({"revision":3})"},
    {"fraction", notice, N(R"(,"revision":4.7)"), R"({"revision":4})"},

    // Unknown enumeration names fall back; names match exactly.
    {"enum fallback", staff, R"({"role":"Manager","status":"OnShift"})", R"({"role":"sales","status":"active"})"},
    {"legacy role", staff, R"({"role":"shiftManager"})", R"({"role":"manager"})"},
    {"enum fallback", attendance, R"({"status":"Late"})", R"({"status":"active"})"},
    {"enum fallback", notice, N(R"(,"category":"Order")"), R"({"category":"system"})"},
    {"enum fallback", notice, N(R"(,"category":"refund")"), R"({"category":"system"})"},
    {"enum fallback", notice, N(R"(,"category":3)"), R"({"category":"system"})"},

    // Required keys.
    {"required", notice, R"({"title":"t","message":"m"})", kTypeError},
    {"required", notice, R"({"id":"n1","message":"m"})", kTypeError},
    {"required", notice, R"({"id":"n1","title":"t"})", kTypeError},
    {"required", notice, R"({"id":null,"title":"t","message":"m"})", kTypeError},
    {"required", notice, R"({"id":42,"title":"t","message":"m"})", kTypeError},
};

#undef N

// Runs each row through its reader and then checks either the exception or the listed keys.
// Failures carry the rule and the input, since the line number is the same for all rows.
TEST(TolerantReaders, OneTableForEveryModel) {
    for (const Row &row : kRows) {
        const std::string where = std::string(row.rule) + ": " + row.input;
        // Parsed outside both checks below, so a malformed input in the table cannot pass for a
        // TypeError thrown by a reader.
        const Json input = Json::parse(row.input);
        // The string_view compares the characters; two plain char pointers would be compared by
        // address.
        if (std::string_view(row.expected) == kTypeError) {
            EXPECT_THROW(row.read(input), TypeError) << where;
            continue;
        }
        Json out;
        // An exception that left the loop would end the test and skip the remaining rows, so it is
        // recorded as a failure of this row and the loop goes on.
        try {
            out = row.read(input);
        } catch (const std::exception &e) {
            ADD_FAILURE() << where << " threw " << e.what();
            continue;
        }
        const Json expected = Json::parse(row.expected);
        // Only the keys named in the row are compared, and further keys in the result are ignored.
        // That is why the null row for attendance can list three keys and leave out the rest.
        for (const auto &[key, value] : expected.items()) {
            // Has to come before out[key], which on a non-const object adds a missing key as null,
            // so a row expecting null would pass without the key. Unlike the EXPECT checks, a
            // failure here leaves the whole test, including the rows still to come.
            ASSERT_TRUE(out.contains(key)) << where << " lacks " << key;
            EXPECT_EQ(out[key], value) << where << " key " << key;
            // 0 and 0.0 compare equal in JSON; the kind of number matters to the server.
            EXPECT_EQ(out[key].is_number_float(), value.is_number_float()) << where << " key " << key;
        }
    }
}

} // namespace
