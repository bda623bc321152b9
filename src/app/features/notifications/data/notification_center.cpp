/*
 * Holds the inbox state and decides when to reload it. start() hooks up the triggers: poll,
 * connectivity and sync completion end in scheduleRefresh, whose debounce timer runs refresh(),
 * while a changed session or database first reloads the scope. A scope is the open database, shop
 * and user the inbox belongs to, and generation_ rises when it is dropped or reloaded, so that
 * running tasks can tell their results are stale. items(), isRead() and unreadCount() answer from
 * the state held here, and give nothing for a scope that is no longer current.
 */
#include "features/notifications/data/notification_center.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "core/network/connectivity_gate.h"
#include "core/sync/op_log_sync.h"
#include "core/sync/op_log_sync_notifier.h"
#include "features/auth/data/auth_state.h"
#include "features/notifications/models/notification_preferences.h"

#include <QCoreApplication>
#include <QDate>
#include <QGuiApplication>
#include <QHash>

#include <algorithm>

namespace corvela {

namespace {

// The repository's order: newest first, a notice without a time as of 1 January 1970.
qint64 sortKey(const ShopNotice &notice) {
    // Local midnight, computed once: in a zone one hour ahead of UTC at that date the key is
    // -3600000, not 0.
    static const qint64 epochLocal = QDateTime(QDate(1970, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    return notice.createdAt ? notice.createdAt->toMSecsSinceEpoch() : epochLocal;
}

} // namespace

const QString NotificationCenter::kLoadFailed = QStringLiteral("Could not load saved notifications.");
const QString NotificationCenter::kOffline = QStringLiteral("Offline. Your saved notifications are available.");
const QString NotificationCenter::kFetchFailed = QStringLiteral("Could not update notifications. Try again.");
const QString NotificationCenter::kReadFailed = QStringLiteral("Could not save read status. Try again.");
const QString NotificationCenter::kSyncTitle = QStringLiteral("Sync needs attention");
const QString NotificationCenter::kSyncPrefix = QStringLiteral("sync:");
const QString NotificationCenter::kStaffAccess = QStringLiteral("staff.access");

quint64 NotificationCenter::openDatabaseSerial() {
    // Serials start at 1, so 0 stands for no database at all.
    return AppData::hasDatabase() ? AppData::generation().databaseSerial : 0;
}

NotificationCenter &NotificationCenter::instance() {
    // Goes with the application object, before the event loop does.
    static QPointer<NotificationCenter> center;
    if (!center) center = new NotificationCenter(Options{}, QCoreApplication::instance());
    return *center;
}

NotificationCenter::NotificationCenter(Options options, QObject *parent)
    : QObject(parent), options_(std::move(options)), remote_(ApiClient(options_.http)), api_(options_.http) {
    if (!options_.syncError) options_.syncError = [] { return OpLogSync::lastError(); };
    if (!options_.requestDrain) options_.requestDrain = [] { OpLogSync::requestDrain(); };
    // The debounce fires once per start, while the poll repeats and goes through scheduleRefresh,
    // so it obeys the foreground check as well.
    debounce_.setSingleShot(true);
    connect(&debounce_, &QTimer::timeout, this,
            [this] { fireAndForget(refresh(), QStringLiteral("The notification refresh")); });
    connect(&poll_, &QTimer::timeout, this, &NotificationCenter::scheduleRefresh);
}

NotificationCenter::~NotificationCenter() { stop(); }

ShopNotice NotificationCenter::syncNotice(const QString &errorText) {
    ShopNotice notice;
    // The error text is part of the id, so reading one error leaves a different one unread:
    // "timeout" becomes "sync:timeout".
    notice.id = kSyncPrefix + errorText;
    notice.kind = ShopNoticeKind::sync;
    notice.title = kSyncTitle;
    notice.message = errorText;
    notice.type = QString();
    notice.revision = 1;
    return notice;
}

// --- starting and stopping

QCoro::Task<void> NotificationCenter::start(AuthState *session) {
    if (started_) co_return;
    // Set before the first wait, so a second call made meanwhile returns at once.
    started_ = true;
    session_ = session;
    hasSession_ = session != nullptr;

    listeners_ << connect(AppData::notifier(), &AppDataNotifier::revisionChanged, this, &NotificationCenter::dataChanged);
    listeners_ << connect(&AuthTokenStore::sessionChanged(), &SessionCounter::changed, this,
                          &NotificationCenter::sessionChanged);
    if (session) listeners_ << connect(session, &AuthState::changed, this, &NotificationCenter::sessionChanged);
    listeners_ << connect(OpLogSync::notifier(), &OpLogSyncNotifier::lastErrorChanged, this,
                          &NotificationCenter::errorChanged);
    listeners_ << connect(OpLogSync::notifier(), &OpLogSyncNotifier::completedRevisionChanged, this,
                          &NotificationCenter::scheduleRefresh);
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        listeners_ << connect(app, &QGuiApplication::applicationStateChanged, this,
                              &NotificationCenter::didChangeAppLifecycleState);

    gate_ = new ConnectivityGate(this);
    gate_->watchOnline(this, [this](bool online) {
        if (online && foreground_) scheduleRefresh();
    });
    poll_.start(options_.pollInterval);

    // The object may be deleted during the load, so the rest goes through a guarded pointer
    // instead of this.
    const QPointer<NotificationCenter> self(this);
    auto load = loadScope(self);
    co_await load;
    if (self) self->scheduleRefresh();
}

void NotificationCenter::stop() {
    started_ = false;
    // Tasks still waiting carry the old number and fail valid(), so they cannot write into the
    // state cleared below.
    ++generation_;
    for (const QMetaObject::Connection &c : std::as_const(listeners_)) disconnect(c);
    listeners_.clear();
    delete gate_;
    gate_ = nullptr;
    poll_.stop();
    debounce_.stop();
    if (live_) live_->close();
    live_.reset();
    liveToken_.reset();
    scope_ = {};
    inbox_.clear();
    syncError_.reset();
    localRead_.clear();
    liveBuffer_.clear();
    loading_ = false;
    refreshing_.reset();
}

void NotificationCenter::dispose() {
    stop();
    disconnect(this, &NotificationCenter::changed, nullptr, nullptr);
}

// --- scope

bool NotificationCenter::current() const {
    // An unset serial is never current. A stored 0 matches while no database is open, as
    // openDatabaseSerial() gives 0 then. The user is not compared here; sessionChanged drops the
    // scope instead.
    return started_ && scope_.database && scope_.database == openDatabaseSerial() && scope_.shop == AppData::cacheOwner();
}

// Stricter than current(): the same shop and database may have been loaded again since the task
// began.
bool NotificationCenter::valid(int generation) const { return started_ && generation == generation_ && current(); }

void NotificationCenter::sessionChanged() {
    // Everything of the old session goes and changed() is sent before the reload, so screens do
    // not show one user's notices to the next while it runs.
    ++generation_;
    scope_ = {};
    inbox_.clear();
    syncError_.reset();
    localRead_.clear();
    closeLive();
    refreshing_.reset();
    loading_ = false;
    emit changed();
    fireAndForget(reloadThenRefresh(QPointer<NotificationCenter>(this)), QStringLiteral("The notification scope load"));
}

void NotificationCenter::dataChanged() {
    // The scope fails current() once the database or shop has been replaced, and then needs the
    // full reset.
    if (current()) emit changed();
    else sessionChanged();
}

void NotificationCenter::errorChanged() {
    if (current()) syncError_ = options_.syncError();
    emit changed();
}

// --- triggers

void NotificationCenter::scheduleRefresh() {
    if (!started_ || !foreground_) return;
    // Restarting the timer folds a burst into one refresh: with the default 150 ms, triggers at 0,
    // 100 and 200 ms fetch at 350 ms.
    debounce_.start(options_.debounce);
}

void NotificationCenter::didChangeAppLifecycleState(Qt::ApplicationState state) {
    foreground_ = state == Qt::ApplicationActive;
    if (foreground_) scheduleRefresh();
    else closeLive();
}

void NotificationCenter::closeLive() {
    if (live_) live_->close();
    // Without a remembered token the next refresh sees a difference and connects again.
    liveToken_.reset();
}

void NotificationCenter::connectLive(const QString &token, int generation) {
    if (!live_) live_ = std::make_unique<StompNotificationLive>(tokens_, options_.live);
    liveToken_ = token;
    const QPointer<NotificationCenter> self(this);
    live_->connect(
        token,
        [self, generation](ShopNotice notice) {
            // The generation of the connection travels with the notice, so receive() drops one
            // that belongs to an earlier scope.
            if (self) fireAndForget(receive(self, generation, std::move(notice)), QStringLiteral("A live notice"));
        },
        [self] {
            if (self) self->scheduleRefresh();
        });
}

void NotificationCenter::showLive(const ShopNotice &incoming) {
    auto at = std::find_if(inbox_.begin(), inbox_.end(), [&](const ShopNotice &n) { return n.id == incoming.id; });
    if (at == inbox_.end()) {
        inbox_.push_back(incoming);
    } else {
        // The higher revision wins and a tie takes the incoming one; a read time already held
        // survives. Held revision 3, read, with incoming 4, unread, gives 4 marked read; incoming
        // 2 leaves 3.
        ShopNotice taken = incoming.revision < at->revision ? *at : incoming;
        if (!taken.readAt) taken.readAt = at->readAt;
        *at = std::move(taken);
    }
    std::stable_sort(inbox_.begin(), inbox_.end(),
                     [](const ShopNotice &a, const ShopNotice &b) { return sortKey(a) > sortKey(b); });
}

// --- what screens read

bool NotificationCenter::passesFilter(const ShopNotice &notice, bool orders, bool payments, bool system) const {
    switch (notice.kind) {
    case ShopNoticeKind::order: return orders;
    case ShopNoticeKind::payment: return payments;
    case ShopNoticeKind::branch:
    case ShopNoticeKind::sync:
    // Staff access notices pass even with system alerts off.
    case ShopNoticeKind::system: return notice.type == kStaffAccess || system;
    }
    return system;
}

QList<ShopNotice> NotificationCenter::items() const {
    QList<ShopNotice> out;
    if (!current()) return out;
    const bool orders = NotificationPreferences::read(NotificationPreferences::kOrderUpdates);
    const bool payments = NotificationPreferences::read(NotificationPreferences::kPaymentReminders);
    const bool system = NotificationPreferences::read(NotificationPreferences::kSystemAlerts);
    // Put first whatever the times of the others, as it carries none itself.
    if (syncError_ && system) out << syncNotice(*syncError_);
    for (const ShopNotice &notice : inbox_)
        if (passesFilter(notice, orders, payments, system)) out << notice;
    return out;
}

bool NotificationCenter::isRead(const QString &id) const {
    if (!current()) return false;
    // runMarkRead puts just sync ids here; notices in the inbox carry readAt instead.
    if (localRead_.contains(id)) return true;
    return std::any_of(inbox_.begin(), inbox_.end(), [&](const ShopNotice &n) { return n.id == id && n.readAt; });
}

int NotificationCenter::unreadCount() const {
    QSet<QString> read = localRead_;
    for (const ShopNotice &n : inbox_)
        if (n.readAt) read.insert(n.id);
    int unread = 0;
    // Counts what items() shows, so filtered notices do not add to it. One notice with readAt, one
    // sync notice marked locally and one untouched give 1.
    for (const ShopNotice &n : items()) unread += read.contains(n.id) ? 0 : 1;
    return unread;
}

QCoro::Task<void> NotificationCenter::refresh() { return runRefresh(QPointer<NotificationCenter>(this)); }

QCoro::Task<void> NotificationCenter::markRead(QSet<QString> ids) {
    return runMarkRead(QPointer<NotificationCenter>(this), std::move(ids));
}

QCoro::Task<void> NotificationCenter::markAllRead() {
    QSet<QString> ids;
    // Takes the ids on show, so notices hidden by the filters stay unread.
    for (const ShopNotice &n : items()) ids.insert(n.id);
    return runMarkRead(QPointer<NotificationCenter>(this), std::move(ids));
}

} // namespace corvela
