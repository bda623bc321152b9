// The notification centre's asynchronous paths: each captures the generation and checks
// it, and that the centre still exists, after every wait.

#include "features/notifications/data/notification_center.h"

#include "core/data/app_data.h"
#include "features/auth/data/auth_state.h"
#include "features/notifications/data/notification_repository.h"

#include <QCoro/QCoroSignal>
#include <QHash>

namespace corvela {

namespace {

// A notice list in first-seen order; a later notice with the same id takes the slot.
struct OrderedNotices {
    std::vector<ShopNotice> list;
    // Maps an id to its index in list; entries are replaced but never removed, so the indexes stay
    // right.
    QHash<QString, size_t> at;

    // The pointer holds until the next put(), which may move the list's storage.
    const ShopNotice *find(const QString &id) const {
        const auto it = at.constFind(id);
        return it == at.constEnd() ? nullptr : &list[*it];
    }
    void put(ShopNotice notice) {
        const auto it = at.constFind(notice.id);
        if (it != at.constEnd()) {
            list[*it] = std::move(notice);
            return;
        }
        at.insert(notice.id, list.size());
        list.push_back(std::move(notice));
    }
};

std::optional<QString> textOf(const Json &object, const char *key) {
    const auto it = object.find(key);
    // A missing key and a value that is not a string both give no text, rather than an exception.
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

// Finds whose inbox to open, or no one. A signed-out session ends it; otherwise the access token's
// user counts if the token names the shop now bound, and in offline mode the stored credential is
// the fallback under the same condition.
QCoro::Task<std::optional<QString>> NotificationCenter::identity(QPointer<AuthState> session, bool hasSession,
                                                                 AuthTokenStore tokens) {
    if (hasSession && session && !session->isLoggedIn()) co_return std::nullopt;
    auto reading = tokens.readAccessToken();
    const std::optional<QString> token = co_await reading;
    if (AuthTokenStore::tokenTenant(token) == AppData::cacheOwner()) co_return AuthTokenStore::tokenUser(token);
    if (hasSession && session && session->offline()) {
        auto readingCredential = tokens.readOfflineCredential();
        const std::optional<QString> credential = co_await readingCredential;
        if (credential) {
            // Parsing without exceptions turns malformed text into a value that is_object()
            // refuses, so a damaged credential means no user.
            const Json decoded = Json::parse(credential->toStdString(), nullptr, false);
            if (decoded.is_object() && textOf(decoded, "tenant") == AppData::cacheOwner()) co_return textOf(decoded, "user");
        }
    }
    co_return std::nullopt;
}

// Loads the saved inbox for the scope now open. Two counters serve two ends: the generation
// decides whether the result may be kept, while the load number tells waiting refreshes when the
// newest load has ended, even one whose result was dropped.
QCoro::Task<void> NotificationCenter::loadScope(QPointer<NotificationCenter> self) {
    if (!self) co_return;
    const quint64 load = ++self->loadSerial_;
    self->loadInProgress_ = load;
    const int g = ++self->generation_;
    // From here current() holds although the user is still unknown, which is why runRefresh also
    // waits for loadInProgress_.
    self->scope_ = {openDatabaseSerial(), AppData::cacheOwner(), std::nullopt};
    self->inbox_.clear();
    self->loading_ = true;
    self->error_.reset();
    emit self->changed();

    bool failed = false;
    try {
        auto finding = identity(self->session_, self->hasSession_, self->tokens_);
        const std::optional<QString> user = co_await finding;
        std::vector<ShopNotice> saved;
        if (user && self) {
            auto reading = AppData::notifications().load(*user);
            saved = co_await reading;
        }
        // User and inbox are set together, and neither if the scope changed during the waits.
        if (self && self->valid(g)) {
            self->scope_.user = user;
            self->inbox_ = std::move(saved);
        }
    } catch (...) {
        failed = true;
    }
    if (!self) co_return;
    if (self->valid(g)) {
        if (failed) {
            self->error_ = kLoadFailed;
            // A load that met the facade between databases must not pass for this scope's:
            // the next refresh loads it again.
            self->scope_.database.reset();
        }
        self->loading_ = false;
        emit self->changed();
    }
    // With load 2 begun while load 1 runs, the end of 1 leaves the mark at 2, so waiters go on
    // waiting.
    if (self->loadInProgress_ == load) self->loadInProgress_ = 0;
    emit self->scopeLoadSettled();
}

QCoro::Task<void> NotificationCenter::reloadThenRefresh(QPointer<NotificationCenter> self) {
    auto load = loadScope(self);
    co_await load;
    if (self) self->scheduleRefresh();
}

QCoro::Task<void> NotificationCenter::runRefresh(QPointer<NotificationCenter> self) {
    if (!self || !self->started_) co_return;
    // A scope that no longer fits the open database or shop is loaded first; then any other load
    // still running is waited out.
    if (!self->current()) {
        auto load = loadScope(self);
        co_await load;
    }
    while (self && self->loadInProgress_ != 0) co_await qCoro(self.data(), &NotificationCenter::scopeLoadSettled);
    if (!self) co_return;

    // Read after the waiting, since each scope load raises the generation.
    const int g = self->generation_;
    const std::optional<QString> user = self->scope_.user;
    // A failed load has unset its serial and fails valid(). Otherwise a fetch already running for
    // this generation makes a second one needless.
    if (!self->valid(g) || self->refreshing_ == g) co_return;
    auto reading = self->tokens_.readUsableAccessToken();
    const std::optional<QString> token = co_await reading;
    if (!self || !self->valid(g)) co_return;
    // The token must name the scope's own user and shop, or one account's notices would be saved
    // under another. Without such a token the saved inbox stays as it is.
    if (!token || !user || AuthTokenStore::tokenUser(token) != user ||
        AuthTokenStore::tokenTenant(token) != self->scope_.shop) {
        emit self->changed();
        co_return;
    }
    // The same token leaves the channel as it is; a renewed one connects again.
    if (self->foreground_ && self->liveToken_ != token) self->connectLive(*token, g);

    // Keeps the generation and not a flag, so a fetch left behind by an old scope does not block
    // the next.
    self->refreshing_ = g;
    // From here receive() collects the notices that arrive during this fetch.
    self->liveBuffer_.clear();
    self->loading_ = true;
    self->error_.reset();
    emit self->changed();

    // Carried out of the handler, because co_await is not allowed inside a catch block.
    std::exception_ptr failure;
    try {
        auto fetching = fetchAndSave(self, g, *user);
        co_await fetching;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self && self->valid(g)) {
        auto handling = fetchFailed(self, g, *user, failure);
        co_await handling;
    }
    if (self && self->valid(g)) {
        self->refreshing_.reset();
        self->loading_ = false;
        emit self->changed();
    }
}

QCoro::Task<void> NotificationCenter::fetchAndSave(QPointer<NotificationCenter> self, int g, QString user) {
    auto fetching = self->remote_.fetch();
    const QList<ShopNotice> fetched = co_await fetching;
    if (!self || !self->valid(g)) co_return;

    // A per-user database learns this user's staff session with every fetch.
    if (AppData::cacheUser() == user) {
        auto asking = self->api_.requestJson(QStringLiteral("GET"), QStringLiteral("/api/v1/session"));
        const Json answer = co_await asking;
        if (!self || !self->valid(g)) co_return;
        const Json *data = json::readObject(answer, "data");
        // Ends the refresh as failed before anything of the inbox is saved.
        if (!data) throw FormatError(QStringLiteral("The server's session answer holds no data."));
        auto storing = AppData::setStaffSession(Json(*data));
        co_await storing;
        if (!self || !self->valid(g)) co_return;
    }

    OrderedNotices merged;
    for (const ShopNotice &notice : fetched) merged.put(notice);
    // Live notices that came during the fetch may be newer than its answer. Fetched revision 2
    // yields to live 2 or 3 but stands against live 1; an unknown id compares with 0 and is added.
    for (const ShopNotice &notice : std::as_const(self->liveBuffer_)) {
        const ShopNotice *there = merged.find(notice.id);
        if (notice.revision >= (there ? there->revision : 0)) merged.put(notice);
    }
    auto saving = AppData::notifications().saveRemote(user, std::move(merged.list), true);
    std::vector<ShopNotice> saved = co_await saving;
    if (self && self->valid(g)) self->inbox_ = std::move(saved);
}

QCoro::Task<void> NotificationCenter::fetchFailed(QPointer<NotificationCenter> self, int g, QString user,
                                                  std::exception_ptr failure) {
    // Stays empty for errors that are not ApiError; these end as kFetchFailed, as do 403 and 500,
    // while -1 gives kOffline.
    std::optional<int> code;
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError &e) {
        code = e.code();
    } catch (...) {
    }
    if (code == 403) {
        // The server no longer lets this user see the inbox: keep nothing of it.
        try {
            auto emptying = AppData::notifications().saveRemote(user, {}, true);
            std::vector<ShopNotice> saved = co_await emptying;
            if (self && self->valid(g)) self->inbox_ = std::move(saved);
        } catch (...) {
        }
    }
    if (!self || !self->valid(g)) co_return;
    self->error_ = code == -1 ? kOffline : kFetchFailed;
}

QCoro::Task<void> NotificationCenter::receive(QPointer<NotificationCenter> self, int g, ShopNotice notice) {
    if (!self || !self->valid(g) || !self->scope_.user) co_return;
    const QString user = *self->scope_.user;
    // The running fetch will replace the inbox, so it must merge this notice in.
    if (self->refreshing_ == g) self->liveBuffer_ << notice;
    // Shown in this very turn; the stored merge replaces it when the save ends.
    self->showLive(notice);
    emit self->changed();
    const quint64 save = ++self->liveSaves_;
    try {
        std::vector<ShopNotice> one{notice};
        auto saving = AppData::notifications().saveRemote(user, std::move(one), false);
        std::vector<ShopNotice> saved = co_await saving;
        if (!self || !self->valid(g)) co_return;
        // The saves run in turn: a later one's result holds this notice too, and this one's
        // lacks the notices shown since, which would vanish until that later result came.
        if (save == self->liveSaves_) {
            self->inbox_ = std::move(saved);
            emit self->changed();
        }
        if (notice.type == kStaffAccess) self->scheduleRefresh();
    } catch (...) {
        // The notice is shown but its save failed, so the server is asked for the inbox again.
        if (self && self->valid(g)) self->scheduleRefresh();
    }
}

QCoro::Task<void> NotificationCenter::runMarkRead(QPointer<NotificationCenter> self, QSet<QString> ids) {
    if (!self || !self->current()) co_return;
    const int g = self->generation_;
    const std::optional<QString> user = self->scope_.user;
    // Sync notices are built in memory, so their marks go into localRead_ and count even with no
    // user.
    for (const QString &id : std::as_const(ids))
        if (id.startsWith(kSyncPrefix)) self->localRead_.insert(id);
    emit self->changed();
    if (!user) co_return;
    try {
        auto marking = AppData::notifications().markRead(*user, ids);
        std::vector<ShopNotice> saved = co_await marking;
        if (self && self->valid(g)) {
            self->inbox_ = std::move(saved);
            self->error_.reset();
            emit self->changed();
        }
    } catch (...) {
        if (self && self->valid(g)) {
            self->error_ = kReadFailed;
            emit self->changed();
        }
        // No drain is requested for marks that failed to be stored.
        co_return;
    }
    // Asked even when the scope has changed since, because the marks were already stored for that
    // user.
    if (self) self->options_.requestDrain();
}

} // namespace corvela
