/*
 * Exercises the per-user notification inbox, kept as one JSON text in sync_state, and the read
 * marks queued in op_log. Server notices enter through saveRemote, which merges them with the
 * stored inbox; markRead stamps the clock's time and queues what the server has yet to hear. Tests
 * compare the returned inbox, the raw stored text and the queued rows. Read marks still in op_log
 * feed back into the next merge, which is why some tests plant or alter those rows directly.
 */
#include "db_test_support.h"

#include "core/clock.h"
#include "core/db/db_write_queue.h"
#include "core/errors.h"
#include "features/notifications/data/notification_repository.h"

#include <QTimeZone>

#include <functional>
#include <memory>
#include <vector>

using namespace corvela;
using namespace corvela::test;

namespace {

const QString kUser = QStringLiteral("USR-1");

QDateTime utc(int day, int hour = 9) { return QDateTime(QDate(2025, 3, day), QTime(hour, 0), QTimeZone::utc()); }

ShopNotice notice(const QString &id, std::optional<QDateTime> createdAt, std::int64_t revision = 1,
                  const QString &title = QStringLiteral("Order ready")) {
    ShopNotice n;
    n.id = id;
    n.kind = ShopNoticeKind::order;
    n.title = title;
    n.message = QStringLiteral("TR-1 is ready for pickup");
    n.createdAt = std::move(createdAt);
    n.revision = revision;
    return n;
}

// One line per notice: what the merge decides.
QStringList summary(const std::vector<ShopNotice> &inbox) {
    QStringList out;
    for (const ShopNotice &n : inbox)
        out << QStringLiteral("%1 r%2 %3 %4")
                   .arg(n.id)
                   .arg(n.revision)
                   .arg(n.title, n.readAt ? n.readAt->toUTC().toString(Qt::ISODate) : QStringLiteral("unread"));
    return out;
}

class NotificationRepositoryTest : public RepositoryTest<NotificationRepository> {
protected:
    void SetUp() override {
        // Has to run first, because the repository is built from *db_ and *queue_.
        RepositoryTest::SetUp();
        repo_ = std::make_unique<NotificationRepository>(*db_, *queue_);
    }
    // Reads the raw text past the repository, with the key spelled out here rather than taken from
    // NotificationRepository::key, so a changed key format shows up as a mismatch. For a user
    // without a row the result equals an empty QString.
    QString stored(const QString &user = kUser) {
        return one(QStringLiteral("SELECT value FROM sync_state WHERE key = 'notification_inbox_v2:%1'").arg(user));
    }
    static QString asText(const std::vector<ShopNotice> &inbox) {
        Json list = Json::array();
        for (const auto &n : inbox) list.push_back(n.toJson());
        return QString::fromStdString(list.dump());
    }
    QStringList opRows() {
        return rows(QStringLiteral("SELECT domain, verb, public_id, state, attempts FROM op_log ORDER BY sequence"));
    }
    // Json keeps its keys in insertion order: the tests rely on userId coming before ids, which
    // sorting would turn round. Reading by sequence returns the runs as they were queued.
    std::vector<Json> payloads() {
        std::vector<Json> out;
        for (const QString &p : rows(QStringLiteral("SELECT payload_json FROM op_log ORDER BY sequence")))
            out.push_back(Json::parse(p.toStdString()));
        return out;
    }
};

TEST_F(NotificationRepositoryTest, MarkingReadQueuesRunsOfAtMost200Ids) {
    std::vector<ShopNotice> incoming;
    // A QSet has no defined order, so the queued order checked below has to come from the stored
    // inbox. N-absent matches no stored notice and must reach neither the inbox nor the queue.
    QSet<QString> all{QStringLiteral("N-absent")};
    QStringList newestFirst;
    for (int i = 0; i < 450; ++i) {
        const QString id = QStringLiteral("N-%1").arg(i);
        // Each notice is one minute younger than the one before, which makes N-449 the newest;
        // prepending the ids builds the newest-first order the inbox is kept in.
        incoming.push_back(notice(id, utc(1).addSecs(i * 60)));
        all.insert(id);
        newestFirst.prepend(id);
    }
    runTask(repo_->saveRemote(kUser, incoming, true));
    EXPECT_TRUE(opRows().isEmpty()) << "server notices queue nothing";

    const ScopedFixedClock firstRead(utc(10));
    const auto inbox = runTask(repo_->markRead(kUser, all));
    ASSERT_EQ(inbox.size(), 450u);
    for (const auto &n : inbox) EXPECT_EQ(n.readAt, utc(10)) << n.id.toStdString();
    EXPECT_EQ(stored(), asText(inbox));
    EXPECT_EQ(summary(runTask(repo_->load(kUser))), summary(inbox));

    const QString row = QStringLiteral("notifications|read|USR-1|pending|0");
    EXPECT_EQ(opRows(), (QStringList{row, row, row}));
    QStringList queued;
    std::vector<std::size_t> sizes;
    for (const Json &payload : payloads()) {
        ASSERT_EQ(payload.size(), 2u);
        EXPECT_EQ(payload.begin().key(), "userId");
        EXPECT_EQ(payload["userId"], "USR-1");
        sizes.push_back(payload["ids"].size());
        for (const auto &id : payload["ids"]) queued << QString::fromStdString(id.get<std::string>());
    }
    // 450 ids split into 200 + 200 + 50, so the last run is the short one.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{200, 200, 50}));
    EXPECT_EQ(queued, newestFirst) << "in stored order, absent ids left out";

    // Already read: nothing more to send, and the first read time stays.
    const ScopedFixedClock later(utc(11));
    const auto again = runTask(repo_->markRead(kUser, all));
    EXPECT_EQ(opRows().size(), 3);
    // The summary includes the read time, so equality means 10 March survived although the clock
    // now says 11 March.
    EXPECT_EQ(summary(again), summary(inbox));
}

TEST_F(NotificationRepositoryTest, EmptyInboxAndPartialMarks) {
    EXPECT_TRUE(runTask(repo_->load(kUser)).empty());
    // Marking in an inbox that was never saved still writes one: the stored text becomes [] while
    // nothing is queued.
    EXPECT_TRUE(runTask(repo_->markRead(kUser, {QStringLiteral("N-1")})).empty());
    EXPECT_EQ(stored(), QStringLiteral("[]"));
    EXPECT_TRUE(opRows().isEmpty());

    const ScopedFixedClock now(utc(10));
    ShopNotice alreadyRead = notice(QStringLiteral("N-2"), utc(2));
    alreadyRead.readAt = utc(3);
    const std::vector<ShopNotice> incoming{notice(QStringLiteral("N-1"), utc(1)), alreadyRead,
                                           notice(QStringLiteral("N-3"), utc(4))};
    runTask(repo_->saveRemote(kUser, incoming));
    // Only N-1 changes: N-2 keeps its own read time of 3 March, and N-9 is unknown and ignored.
    // The queued payload below therefore names N-1 alone.
    const auto inbox = runTask(repo_->markRead(kUser, {QStringLiteral("N-1"), QStringLiteral("N-2"), QStringLiteral("N-9")}));
    EXPECT_EQ(summary(inbox), (QStringList{QStringLiteral("N-3 r1 Order ready unread"),
                                           QStringLiteral("N-2 r1 Order ready 2025-03-03T09:00:00Z"),
                                           QStringLiteral("N-1 r1 Order ready 2025-03-10T09:00:00Z")}));
    ASSERT_EQ(payloads().size(), 1u);
    EXPECT_EQ(payloads()[0].dump(), R"({"userId":"USR-1","ids":["N-1"]})");
    EXPECT_EQ(stored(QStringLiteral("USR-2")), QString()) << "each user has an inbox of their own";
}

// Each case starts from N-1 at revision 1 and N-2 at revision 3, then merges one server answer. A
// stored notice gives way when the incoming revision is equal or higher, and replace decides
// whether stored notices missing from the answer survive. A read mark of this user that is still
// queued is laid over the incoming copy.
TEST_F(NotificationRepositoryTest, MergeKeepsHigherRevisionsAndQueuedReadMarks) {
    struct Case {
        const char *name;
        std::vector<ShopNotice> incoming;
        bool replace;
        QString readMarkState; // of a queued read mark for N-2, if any
        QString readMarkUser; // whose operation it is
        QStringList expected;
    };
    const QString kStoredTitle = QStringLiteral("Order ready");
    const QString kNewTitle = QStringLiteral("Order collected");
    const std::vector<Case> cases{
        {"lower revision keeps the stored copy",
         {notice(QStringLiteral("N-2"), utc(2), 2, kNewTitle)},
         false, {}, {},
         {QStringLiteral("N-2 r3 Order ready unread"), QStringLiteral("N-1 r1 Order ready unread")}},
        {"equal revision takes the incoming copy",
         {notice(QStringLiteral("N-2"), utc(2), 3, kNewTitle)},
         false, {}, {},
         {QStringLiteral("N-2 r3 Order collected unread"), QStringLiteral("N-1 r1 Order ready unread")}},
        {"replace drops what the server did not send",
         {notice(QStringLiteral("N-2"), utc(2), 4, kNewTitle), notice(QStringLiteral("N-5"), utc(5))},
         true, {}, {},
         {QStringLiteral("N-5 r1 Order ready unread"), QStringLiteral("N-2 r4 Order collected unread")}},
        {"queued read mark outlives the server's unread copy",
         {notice(QStringLiteral("N-2"), utc(2), 4, kNewTitle)},
         true, QStringLiteral("pending"), kUser,
         {QStringLiteral("N-2 r4 Order collected 2025-03-07T09:00:00Z")}},
        {"a failed read mark counts too",
         {notice(QStringLiteral("N-2"), utc(2), 4, kNewTitle)},
         false, QStringLiteral("failed"), kUser,
         {QStringLiteral("N-2 r4 Order collected 2025-03-07T09:00:00Z"), QStringLiteral("N-1 r1 Order ready unread")}},
        {"another user's read mark does not",
         {notice(QStringLiteral("N-2"), utc(2), 4, kNewTitle)},
         false, QStringLiteral("pending"), QStringLiteral("USR-2"),
         {QStringLiteral("N-2 r4 Order collected unread"), QStringLiteral("N-1 r1 Order ready unread")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sql(QStringLiteral("DELETE FROM sync_state; DELETE FROM op_log;"));
        const std::vector<ShopNotice> start{notice(QStringLiteral("N-1"), utc(1)),
                                            notice(QStringLiteral("N-2"), utc(2), 3)};
        runTask(repo_->saveRemote(kUser, start));
        if (!c.readMarkState.isEmpty()) {
            // The read mark is stored locally, and its operation has not reached the server.
            const ScopedFixedClock readAt(utc(7));
            runTask(repo_->markRead(kUser, {QStringLiteral("N-2")}));
            // Turns the operation markRead just queued into the one the case asks for. With USR-2
            // as its owner the stored N-2 is still read, yet revision 4 arrives unread and wins,
            // because no queued mark of USR-1 is left.
            sql(QStringLiteral("UPDATE op_log SET state = '%1', public_id = '%2'").arg(c.readMarkState, c.readMarkUser));
        }
        // Five days after the read mark, so an expected time of 7 March shows that the merge took
        // it from the stored copy and not from the clock.
        const ScopedFixedClock now(utc(12));
        const auto merged = runTask(repo_->saveRemote(kUser, c.incoming, c.replace));
        EXPECT_EQ(summary(merged), c.expected);
        EXPECT_EQ(stored(), asText(merged));
        EXPECT_EQ(summary(runTask(repo_->load(kUser))), c.expected);
    }
}

// The operation is planted without an inbox, so there is no stored read time to carry over and the
// merge falls back to the clock, 12 March 09:00 UTC.
TEST_F(NotificationRepositoryTest, ReadMarkWithoutStoredCopyTakesTheCurrentTime) {
    sql(QStringLiteral("INSERT INTO op_log (op_id, domain, public_id, verb, payload_json) VALUES "
                       "('OP-1', 'notifications', 'USR-1', 'read', '{\"userId\":\"USR-1\",\"ids\":[\"N-8\"]}')"));
    const ScopedFixedClock now(utc(12));
    const auto merged = runTask(repo_->saveRemote(kUser, {notice(QStringLiteral("N-8"), utc(8))}));
    EXPECT_EQ(summary(merged), QStringList{QStringLiteral("N-8 r1 Order ready 2025-03-12T09:00:00Z")});
}

// An undated notice sorts as 1970-01-01 00:00 local time. Its neighbour one minute later is built
// in local time too, so the expected order does not depend on the time zone; the 1969 notice has
// to sort below both.
TEST_F(NotificationRepositoryTest, NewestFirstWithUndatedNoticesAtTheLocalEpoch) {
    const std::vector<ShopNotice> incoming{
        notice(QStringLiteral("undated"), std::nullopt),
        notice(QStringLiteral("older"), utc(1)),
        notice(QStringLiteral("before-epoch"), QDateTime(QDate(1969, 6, 1), QTime(0, 0), QTimeZone::utc())),
        notice(QStringLiteral("just-after-epoch"), QDateTime(QDate(1970, 1, 1), QTime(0, 1), Qt::LocalTime)),
        notice(QStringLiteral("newer"), utc(2)),
    };
    QStringList ids;
    for (const auto &n : runTask(repo_->saveRemote(kUser, incoming))) ids << n.id;
    EXPECT_EQ(ids, (QStringList{QStringLiteral("newer"), QStringLiteral("older"), QStringLiteral("just-after-epoch"),
                                QStringLiteral("undated"), QStringLiteral("before-epoch")}));
}

// A stored inbox or queued payload that cannot be read stops the operation as a whole: the inbox
// text and op_log stay as they were, rather than being overwritten with what could be salvaged.
TEST_F(NotificationRepositoryTest, UnreadableInboxOrReadMarkFailsAndChangesNothing) {
    const QString key = NotificationRepository::key(kUser);
    EXPECT_EQ(key, QStringLiteral("notification_inbox_v2:USR-1"));

    // Elements that are not objects are skipped; a notice without its title is not.
    runTask(db_->setStateValue(key, QStringLiteral(R"([1, "x", {"id":"N-1","title":"T","message":"M"}])")));
    EXPECT_EQ(runTask(repo_->load(kUser)).size(), 1u);

    // An empty queuedPayload means the inbox itself is the broken part; otherwise the inbox is a
    // valid [] and the queued read mark is broken.
    struct Case {
        QString inbox;
        QString queuedPayload;
    };
    const std::vector<Case> cases{
        {QStringLiteral("{not json"), {}},
        {QStringLiteral(R"({"id":"N-1"})"), {}},
        {QStringLiteral(R"([{"id":"N-1","message":"M"}])"), {}},
        {QStringLiteral("[]"), QStringLiteral(R"({"userId":"USR-1","ids":"N-1"})")},
        {QStringLiteral("[]"), QStringLiteral(R"({"userId":"USR-1","ids":[1]})")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.inbox + c.queuedPayload).toStdString());
        sql(QStringLiteral("DELETE FROM op_log"));
        runTask(db_->setStateValue(key, c.inbox));
        if (!c.queuedPayload.isEmpty()) {
            sql(QStringLiteral("INSERT INTO op_log (op_id, domain, public_id, verb, payload_json) VALUES "
                               "('OP-1', 'notifications', 'USR-1', 'read', '%1')")
                    .arg(c.queuedPayload));
        } else {
            EXPECT_THROW(runTask(repo_->load(kUser)), AppError);
            EXPECT_THROW(runTask(repo_->markRead(kUser, {QStringLiteral("N-1")})), AppError);
        }
        EXPECT_THROW(runTask(repo_->saveRemote(kUser, {notice(QStringLiteral("N-1"), utc(1))})), AppError);
        EXPECT_EQ(stored(), c.inbox);
        EXPECT_EQ(opRows().size(), c.queuedPayload.isEmpty() ? 0 : 1);
        // The failure reaches the caller of saveRemote and is reported by the queue's flush as
        // well.
        EXPECT_THROW(runTask(queue_->flush()), AppError);
    }
}

} // namespace
