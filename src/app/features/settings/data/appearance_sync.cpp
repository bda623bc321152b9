/*
 * Runs refreshes of the shop's colours and holds their progress, last success and error message
 * for display. This state is stamped with the database serial and a session key, and the getters
 * reveal it only while both match what is open now. A refresh sets the stamp before it waits and
 * stores its result only if the same database and session are open afterwards.
 */
#include "features/settings/data/appearance_sync.h"

#include "core/clock.h"
#include "core/data/app_data.h"
#include "features/settings/data/appearance_remote.h"

namespace corvela {

const QString AppearanceSync::kQueuedMessage =
    QStringLiteral("Local color changes are waiting to sync. Check Sync issues if they need review.");
const QString AppearanceSync::kOfflineMessage = QStringLiteral("Offline — using saved shop colors.");
const QString AppearanceSync::kNeedsUpdateMessage =
    QStringLiteral("The server needs the shop colors update. Contact support.");
const QString AppearanceSync::kSessionMessage =
    QStringLiteral("Could not refresh shop colors. Check your session and retry.");
const QString AppearanceSync::kLoadMessage =
    QStringLiteral("Could not load shop colors. Your saved colors are still available.");

namespace {

QString orNull(const std::optional<QString> &value) { return value ? *value : QStringLiteral("null"); }

// The outcome of one remote refresh: true, false, or the message of its error.
struct Outcome {
    bool applied = false;
    // Empty exactly when applied is true.
    std::optional<QString> error;
};

// Turns every error of the refresh into a message, so the caller always gets to clear its busy
// flag. A 404 gives kNeedsUpdateMessage, while another API error such as 500 gives
// kSessionMessage.
QCoro::Task<Outcome> runRemote(ApiClient client) {
    Outcome outcome;
    try {
        AppearanceRemote remote(std::move(client));
        auto refresh = remote.refresh();
        outcome.applied = co_await refresh;
        if (!outcome.applied) outcome.error = AppearanceSync::kQueuedMessage;
    } catch (const ApiError &e) {
        outcome.error = e.code() == ApiError::kOffline ? AppearanceSync::kOfflineMessage
                        : e.code() == 404              ? AppearanceSync::kNeedsUpdateMessage
                                                       : AppearanceSync::kSessionMessage;
    } catch (...) {
        outcome.error = AppearanceSync::kLoadMessage;
    }
    co_return outcome;
}

// The generation is read only when a database is open; 0 stands for none.
quint64 openSerial() { return AppData::hasDatabase() ? AppData::generation().databaseSerial : 0; }

} // namespace

AppearanceSync &AppearanceSync::instance() {
    // Allocated once and never deleted, so it stays usable while other static objects are
    // destroyed at exit.
    static AppearanceSync *sync = new AppearanceSync();
    return *sync;
}

// A missing part is written as "null": owner "7" without a user gives "7:null".
QString AppearanceSync::sessionKey() { return orNull(AppData::cacheOwner()) + QLatin1Char(':') + orNull(AppData::cacheUser()); }

bool AppearanceSync::owns(quint64 serial, const QString &key) const {
    return databaseSerial_ == serial && session_ == key;
}

bool AppearanceSync::current() const { return owns(openSerial(), sessionKey()); }

bool AppearanceSync::busy() const { return current() && busy_; }
std::optional<QDateTime> AppearanceSync::lastSynced() const { return current() ? lastSynced_ : std::nullopt; }
std::optional<QString> AppearanceSync::error() const { return current() ? error_ : std::nullopt; }

QCoro::Task<void> AppearanceSync::refresh() {
    const quint64 serial = openSerial();
    const QString key = sessionKey();
    // A second call in the same session returns at once and does not wait for the running one. A
    // different session starts its own run even while busy_ is set.
    if (owns(serial, key) && busy_) co_return;
    // Another session's results are dropped here; a repeat in the same session keeps the old time
    // and message until the new outcome is in.
    if (!owns(serial, key)) {
        lastSynced_.reset();
        error_.reset();
    }
    // Stamp and flag are set before changed() is emitted, so a listener that asks busy() already
    // gets true.
    databaseSerial_ = serial;
    session_ = key;
    busy_ = true;
    emit changed();

    ApiClient client = clientFactory_ ? clientFactory_() : ApiClient();
    auto remote = runRemote(std::move(client));
    const Outcome outcome = co_await remote;
    const bool sameSession = openSerial() == serial && sessionKey() == key;
    if (sameSession) {
        // A failure leaves the time of the last success standing, while a success clears the
        // message below.
        if (outcome.applied) lastSynced_ = Clock::now().toLocalTime();
        error_ = outcome.error;
    }
    // If shop B's refresh began while shop A's was waiting, the stamp is B's, and A's end must not
    // clear the flag B still needs.
    if (owns(serial, key)) {
        busy_ = false;
        emit changed();
    }
}

void AppearanceSync::setClientFactory(std::function<ApiClient()> factory) { clientFactory_ = std::move(factory); }

// Emits no changed(). With session_ empty the stamp matches no key, so the getters report nothing
// until the next refresh.
void AppearanceSync::resetForTesting() {
    databaseSerial_ = 0;
    session_.reset();
    busy_ = false;
    lastSynced_.reset();
    error_.reset();
    clientFactory_ = nullptr;
}

} // namespace corvela
