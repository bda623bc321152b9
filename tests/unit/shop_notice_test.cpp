/*
 * Checks how a ShopNotice is written to JSON, read back and marked as read. sample() supplies a
 * notice that several tests copy and change, so the exact strings they expect depend on its
 * values. Reading is forgiving for category and the two dates, which fall back to system or to no
 * time, but a missing or wrongly typed id, title or message throws TypeError. Times are compared
 * as instants, whatever zone they were written in.
 */
#include "core/json/json_read.h"
#include "features/notifications/models/shop_notice.h"
#include "iso_instant.h"

#include <gtest/gtest.h>

using namespace corvela;

namespace {

ShopNotice sample() {
    ShopNotice n;
    n.id = QStringLiteral("ntf-9");
    n.kind = ShopNoticeKind::payment;
    n.title = QStringLiteral("Payment recorded");
    n.message = QStringLiteral("GH₵ 40.00 paid on TR-1A2B3C4D");
    n.entityId = QStringLiteral("TR-1A2B3C4D");
    n.type = QStringLiteral("payment.recorded");
    n.createdAt = utc("2025-03-04T09:05:00Z");
    n.revision = 3;
    return n;
}

TEST(ShopNotice, JsonFormAndRoundTrip) {
    const ShopNotice n = sample();
    // The whole string is compared, so key order, the three millisecond digits and the explicit
    // null for an unset readAt are all part of the form.
    EXPECT_EQ(n.toJson().dump(),
              R"({"id":"ntf-9","category":"payment","type":"payment.recorded","title":"Payment recorded",)"
              R"("message":"GH₵ 40.00 paid on TR-1A2B3C4D","entityId":"TR-1A2B3C4D",)"
              R"("createdAt":"2025-03-04T09:05:00.000Z","readAt":null,"revision":3})");
    EXPECT_EQ(ShopNotice::fromJson(n.toJson()), n);

    ShopNotice bare;
    bare.id = QStringLiteral("n2");
    // An unset entityId is written as null while an empty type stays an empty string, and the
    // revision of a fresh notice is 1, not 0.
    EXPECT_EQ(bare.toJson().dump(), R"({"id":"n2","category":"system","type":"","title":"","message":"",)"
                                    R"("entityId":null,"createdAt":null,"readAt":null,"revision":1})");
    EXPECT_EQ(ShopNotice::fromJson(bare.toJson()), bare);

    // A name that fromJson() did not know would come back as system, so this catches writer and
    // reader drifting apart.
    for (ShopNoticeKind kind : {ShopNoticeKind::order, ShopNoticeKind::payment, ShopNoticeKind::branch,
                                ShopNoticeKind::sync, ShopNoticeKind::system}) {
        ShopNotice k = n;
        k.kind = kind;
        EXPECT_EQ(ShopNotice::fromJson(k.toJson()).kind, kind);
    }
}

TEST(ShopNotice, LocalTimesComeBackAsTheSameInstant) {
    ShopNotice n = sample();
    // 15:00:00.120 at UTC+05:30 is 09:30:00.120Z, so the expected text holds only when the process
    // runs in that zone.
    n.readAt = QDateTime(QDate(2025, 3, 4), QTime(15, 0, 0, 120), Qt::LocalTime); // Asia/Kolkata in tests
    const Json j = n.toJson();
    EXPECT_EQ(j["readAt"], "2025-03-04T09:30:00.120Z");
    const ShopNotice back = ShopNotice::fromJson(j);
    EXPECT_EQ(back.readAt, n.readAt);
    // QDateTime equality looks at the instant alone, so the switch to UTC needs a check of its
    // own.
    EXPECT_EQ(back.readAt->timeSpec(), Qt::UTC);
    EXPECT_EQ(back, n);
}

TEST(ShopNotice, Reading) {
    const auto read = [](const char *text) { return ShopNotice::fromJson(Json::parse(text)); };
    // The capital in "Order" is enough to miss the name, and "yesterday" leaves createdAt unset.
    // 10:00 at +01:00 becomes 09:00Z even with a space in place of the T, and 2.9 is cut to 2, not
    // rounded to 3.
    const ShopNotice n = read(R"({"id":"a","title":"t","message":"m","category":"Order","createdAt":"yesterday",)"
                              R"("readAt":"2025-03-04 10:00:00+01:00","revision":2.9})");
    EXPECT_EQ(n.kind, ShopNoticeKind::system);
    EXPECT_EQ(n.type, QString());
    EXPECT_EQ(n.createdAt, std::nullopt);
    EXPECT_EQ(n.toJson()["createdAt"], nullptr);
    EXPECT_EQ(n.readAt, utc("2025-03-04T09:00:00Z"));
    EXPECT_EQ(n.revision, 2);
    EXPECT_EQ(n.entityId, std::nullopt);

    EXPECT_EQ(read(R"({"id":"a","title":"t","message":"m","category":"sync"})").kind, ShopNoticeKind::sync);
    EXPECT_EQ(read(R"({"id":"a","title":"t","message":"m","category":" order"})").kind, ShopNoticeKind::system);
    EXPECT_EQ(read(R"({"id":"a","title":"t","message":"m","category":["order"]})").kind, ShopNoticeKind::system);
    // A number can pass as a compact date: 20250304 gives 4 March 2025 at local midnight, while a
    // boolean gives no time.
    EXPECT_EQ(read(R"({"id":"a","title":"t","message":"m","createdAt":20250304})").createdAt,
              QDateTime(QDate(2025, 3, 4), QTime(0, 0), Qt::LocalTime));
    EXPECT_EQ(read(R"({"id":"a","title":"t","message":"m","createdAt":true})").createdAt, std::nullopt);
}

TEST(ShopNotice, RequiredKeys) {
    for (const char *text : {R"({"title":"t","message":"m"})", R"({"id":null,"title":"t","message":"m"})",
                             R"({"id":42,"title":"t","message":"m"})", R"({"id":"a","message":"m"})",
                             R"({"id":"a","title":"t"})", R"({"id":"a","title":"t","message":["m"]})"}) {
        EXPECT_THROW(ShopNotice::fromJson(Json::parse(text)), TypeError) << text;
    }
    // Empty texts are still texts.
    EXPECT_NO_THROW(ShopNotice::fromJson(Json::parse(R"({"id":"","title":"","message":""})")));
}

TEST(ShopNotice, ReadKeepsTheFirstReadTime) {
    const QDateTime first = utc("2025-03-04T10:00:00Z");
    const QDateTime later = utc("2025-03-05T10:00:00Z");
    const ShopNotice unread = sample();
    const ShopNotice once = unread.read(first);
    EXPECT_EQ(once.readAt, first);
    EXPECT_EQ(unread.readAt, std::nullopt);
    EXPECT_EQ(once.read(later).readAt, first);
    ShopNotice rest = once;
    rest.readAt.reset();
    EXPECT_EQ(rest, unread); // nothing else changes
}

} // namespace
