/*
 * Keeps each user's notices as one JSON list under a per-user state key and rewrites that whole
 * list on every change. Both changing methods do their reading, merging and storing inside one
 * action on the write queue, and hand the new list back through a shared pointer that is read only
 * after the write has been awaited. Read marks made here are logged as operations in that same
 * action, and a later merge looks them up so that an older unread copy from the server does not
 * undo them.
 */
#include "features/notifications/data/notification_repository.h"

#include "core/clock.h"
#include "core/db/app_database.h"
#include "core/db/db_queries.h"
#include "core/db/db_write_queue.h"
#include "core/db/state_keys.h"
#include "core/errors.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <memory>

namespace corvela {

namespace {

const QString kNotificationsDomain = QStringLiteral("notifications");

// No stored text gives an empty inbox, while text that is not a list throws. Elements that are not
// objects are skipped, so the next store drops them for good.
std::vector<ShopNotice> decodeInbox(const std::optional<QString> &text) {
    std::vector<ShopNotice> notices;
    if (!text) return notices;
    const Json parsed = json::parseText(*text, QStringLiteral("The saved inbox"));
    if (!parsed.is_array()) throw TypeError(QStringLiteral("The saved notifications are not a list."));
    for (const Json &element : parsed)
        if (element.is_object()) notices.push_back(ShopNotice::fromJson(element));
    return notices;
}

std::vector<ShopNotice> loadInbox(DbConnection &db, const QString &userId) {
    return decodeInbox(queries::stateValue(db, NotificationRepository::key(userId)));
}

void storeInbox(DbConnection &db, const QString &userId, const std::vector<ShopNotice> &notices) {
    Json list = Json::array();
    for (const ShopNotice &notice : notices) list.push_back(notice.toJson());
    queries::setStateValue(db, NotificationRepository::key(userId), QString::fromStdString(list.dump()));
}

// Notices keyed by id in first-seen order; a repeated id replaces the value in place.
class NoticeMap {
public:
    // The index holds positions in the vector, which stay valid because entries are only replaced
    // or appended. Putting a, b, then a again leaves a first, with its newer value.
    void put(ShopNotice notice) {
        const auto found = index_.constFind(notice.id);
        if (found != index_.constEnd()) {
            notices_[*found] = std::move(notice);
            return;
        }
        index_.insert(notice.id, static_cast<int>(notices_.size()));
        notices_.push_back(std::move(notice));
    }
    // The pointer leads into the vector, so a later put may invalidate it.
    const ShopNotice *find(const QString &id) const {
        const auto found = index_.constFind(id);
        return found == index_.constEnd() ? nullptr : &notices_[*found];
    }
    // The index still names the old positions afterwards, so the map must not be used again once
    // its notices are taken.
    std::vector<ShopNotice> take() { return std::move(notices_); }

private:
    std::vector<ShopNotice> notices_;
    QHash<QString, int> index_;
};

// The ids of every queued read mark of the user, whatever the operation's state.
QSet<QString> queuedReadMarks(DbConnection &db, const QString &userId) {
    QSet<QString> ids;
    for (const auto &op : queries::pendingOps(db)) {
        // The queue is shared by all domains and users, so other operations are passed over before
        // their payload is parsed.
        if (op.domain != kNotificationsDomain || op.publicId != userId) continue;
        const Json payload = json::parseObjectText(op.payloadJson, QStringLiteral("A queued read mark"));
        const Json *list = json::find(payload, "ids");
        if (!list || !list->is_array()) throw TypeError(QStringLiteral("A queued read mark has no list of ids."));
        for (const Json &id : *list) ids.insert(json::toString(id, "ids"));
    }
    return ids;
}

void sortNewestFirst(std::vector<ShopNotice> &notices) {
    // A notice without a creation time counts as created at the local epoch.
    const qint64 epoch = QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
    // The time is worked out once per notice and carried beside it. The sort is stable, so notices
    // with equal times keep the order they came in.
    std::vector<std::pair<qint64, ShopNotice>> keyed;
    keyed.reserve(notices.size());
    for (ShopNotice &notice : notices)
        keyed.emplace_back(notice.createdAt ? notice.createdAt->toMSecsSinceEpoch() : epoch, std::move(notice));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) notices[i] = std::move(keyed[i].second);
}

} // namespace

NotificationRepository::NotificationRepository(AppDatabase &database, DbWriteQueue &queue)
    : database_(database), queue_(queue) {}

QString NotificationRepository::key(const QString &userId) { return state_keys::notificationInbox(userId); }

QCoro::Task<std::vector<ShopNotice>> NotificationRepository::load(QString userId) {
    auto read = database_.stateValue(key(userId));
    const std::optional<QString> text = co_await read;
    co_return decodeInbox(text);
}

QCoro::Task<std::vector<ShopNotice>> NotificationRepository::saveRemote(QString userId,
                                                                         std::vector<ShopNotice> notices,
                                                                         bool replace) {
    // Taken before the action is queued, so a wait in the queue does not shift the read time.
    const QDateTime now = Clock::now();
    auto result = std::make_shared<std::vector<ShopNotice>>();
    DbWriteQueue::Action action = [userId, notices = std::move(notices), replace, now, result](DbConnection &db) {
        NoticeMap stored;
        for (ShopNotice &notice : loadInbox(db, userId)) stored.put(std::move(notice));
        NoticeMap merged;
        // When replacing, merged starts empty and stored notices the server did not send
        // disappear. The stored map is still needed then, for the revision and read mark checks
        // below.
        if (!replace) merged = stored;
        const QSet<QString> readMarks = queuedReadMarks(db, userId);
        for (const ShopNotice &incoming : notices) {
            const ShopNotice *kept = stored.find(incoming.id);
            // Only a strictly higher stored revision wins: stored 5 against incoming 4 keeps the
            // stored notice, while 5 against 5 takes the incoming one.
            ShopNotice taken = kept && incoming.revision < kept->revision ? *kept : incoming;
            // A read mark still on its way to the server outlives the server's unread copy.
            if (readMarks.contains(taken.id) && !taken.readAt) {
                // The first read time is kept together with its microseconds, since the two are
                // written out as a pair. Without a stored time, the time of this call stands in.
                const bool keptRead = kept && kept->readAt;
                taken.readAt = keptRead ? kept->readAt : std::optional<QDateTime>(now);
                taken.readAtMicros = keptRead ? kept->readAtMicros : 0;
            }
            merged.put(std::move(taken));
        }
        std::vector<ShopNotice> inbox = merged.take();
        sortNewestFirst(inbox);
        storeInbox(db, userId, inbox);
        *result = std::move(inbox);
    };
    auto write = queue_.run(std::move(action));
    co_await write;
    co_return std::move(*result);
}

QCoro::Task<std::vector<ShopNotice>> NotificationRepository::markRead(QString userId, QSet<QString> ids) {
    const QDateTime now = Clock::now();
    auto result = std::make_shared<std::vector<ShopNotice>>();
    DbWriteQueue::Action action = [userId, ids = std::move(ids), now, result](DbConnection &db) {
        std::vector<ShopNotice> inbox = loadInbox(db, userId);
        QStringList newlyRead;
        for (ShopNotice &notice : inbox) {
            if (!ids.contains(notice.id)) continue;
            // Tested before read() fills the time in. A notice that was already read is not queued
            // again, and ids that are not in the inbox are ignored.
            if (!notice.readAt) newlyRead << notice.id;
            notice = notice.read(now);
        }
        storeInbox(db, userId, inbox);
        // 450 newly read ids become three operations of 200, 200 and 50. With none, the loop does
        // not run and nothing is queued.
        for (qsizetype start = 0; start < newlyRead.size(); start += kReadBatchSize) {
            Json batch = Json::array();
            for (const QString &id : newlyRead.mid(start, kReadBatchSize)) batch.push_back(id.toStdString());
            Json payload = Json::object();
            payload["userId"] = userId.toStdString();
            payload["ids"] = std::move(batch);
            // queuedReadMarks finds these operations by domain and user id and throws if the
            // payload has no "ids" list, so the two must change together.
            logOp(db, kNotificationsDomain, payload, userId, QStringLiteral("read"));
        }
        *result = std::move(inbox);
    };
    auto write = queue_.run(std::move(action));
    co_await write;
    co_return std::move(*result);
}

} // namespace corvela
