/*
 * Fronts one process-wide state object that holds the open database, its repositories, the cache
 * owner and user, and the revision counters. The database and repository accessors go through
 * need, while plain facts are returned directly. A write raises the revision, which the notifier
 * announces at once or later. Work that spans several steps can take a generation snapshot first
 * and test it afterwards to learn whether the data beneath it was swapped.
 */
#include "core/data/app_data.h"

#include "core/data/app_data_state.h"
#include "core/data/local_store.h"

#include <QCryptographicHash>
#include <QUuid>

namespace corvela {

Q_LOGGING_CATEGORY(lcAppData, "corvela.appdata")

using appdata_state::need;
using appdata_state::raiseRevision;
using appdata_state::state;
using appdata_state::State;

const QString AppData::kDefaultDatabase = QStringLiteral("pelmo");

// --- State ----------------------------------------------------------------------

AppData::Generation AppData::generation() {
    const State &s = state();
    return {s.databaseSerial, s.cacheOwner, s.cacheUser, s.revision, s.localOrderRevision};
}

// The snapshot's two revision numbers are not compared, so ordinary writes leave it current: one
// taken at serial 3, revision 10 still holds at revision 12, but not at serial 4 or under another
// cache owner or user.
bool AppData::isCurrent(const Generation &started) {
    const State &s = state();
    return started.databaseSerial == s.databaseSerial && started.cacheOwner == s.cacheOwner &&
           started.cacheUser == s.cacheUser;
}

AppDatabase &AppData::db() { return need(state().db); }
// Tests the pointer without going through need, so it can be asked when no database is open.
bool AppData::hasDatabase() { return state().db != nullptr; }
LocalStore &AppData::store() { return LocalStore::instance(); }

void AppData::setOpenDatabase(DatabaseFactory factory) { state().factory = std::move(factory); }

// The reference may point at the state's own slot, so a later setOpenDatabase changes what it
// calls. An empty factory selects the default.
const AppData::DatabaseFactory &AppData::openDatabase() {
    static const DatabaseFactory byName = [](const QString &name) { return std::make_unique<AppDatabase>(name); };
    const State &s = state();
    return s.factory ? s.factory : byName;
}

AppearanceRepository &AppData::appearance() { return need(state().appearance); }
AttendanceSettingsRepository &AppData::attendanceSettings() { return need(state().attendanceSettings); }
NotificationRepository &AppData::notifications() { return need(state().notifications); }
DriftOrdersRepository &AppData::orders() { return need(state().orders); }
DriftCustomersRepository &AppData::customers() { return need(state().customers); }
DriftBranchesRepository &AppData::branches() { return need(state().branches); }
DriftStaffRepository &AppData::staff() { return need(state().staff); }
DriftShopProfileRepository &AppData::shop() { return need(state().shop); }

int AppData::revision() { return state().revision; }
int AppData::localOrderRevision() { return state().localOrderRevision; }

// Lives outside State, so replacing the state does not disconnect its listeners.
AppDataNotifier *AppData::notifier() {
    static AppDataNotifier notifier;
    return &notifier;
}

const std::optional<QString> &AppData::lastChangedOrderId() { return state().lastChangedOrderId; }
const QString &AppData::databaseName() { return state().databaseName; }
bool AppData::initialised() { return state().initialised; }
const std::optional<QString> &AppData::cacheOwner() { return state().cacheOwner; }
const std::optional<QString> &AppData::cacheUser() { return state().cacheUser; }
const std::optional<QString> &AppData::staffMemberId() { return state().staffMemberId; }
const std::optional<QString> &AppData::staffBranchId() { return state().staffBranchId; }
const std::optional<QString> &AppData::staffRoleName() { return state().staffRoleName; }

// The same tenant and user give the same name, with 64 hex digits whatever characters the ids
// contain. Tenant t1 with admin user u7 hashes "t1:user:u7", without one just "t1", so the two get
// separate databases. Changing the key or prefix would give existing databases a new name.
QString AppData::databaseNameFor(const QString &tenant, const std::optional<QString> &adminUser) {
    const QString key = adminUser ? tenant + QStringLiteral(":user:") + *adminUser : tenant;
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("pelmo_shop_") + QString::fromLatin1(digest.toHex());
}

namespace appdata_state {

// The run id is set inside the initialiser, so no caller sees the state without one.
State &state() {
    static State s = [] {
        State first;
        first.run = QUuid::createUuid().toString(QUuid::WithoutBraces);
        return first;
    }();
    return s;
}

// The counter moves with every write. A write of a keyed record is told once, at the
// turn's end with what changed: screens follow those notices, and a burst of writes
// must not make every listener start over per write.
int raiseRevision(bool atOnce) {
    State &s = state();
    // Keeps the number from before the write: at revision 7 the state moves to 8 and 7 is
    // returned, even if a listener raises the revision again during the signal below.
    const int before = s.revision++;
    AppData::notifier()->setRevision(s.revision);
    if (atOnce) emit AppData::notifier()->revisionChanged(s.revision);
    else AppData::notifier()->tellRevisionLater();
    return before;
}

} // namespace appdata_state

// The note is made before the signal, so listeners run by it find it in place.
int AppData::bump() {
    notifier()->noteOther();
    return raiseRevision(true);
}

// --- Test seams ----------------------------------------------------------------------

void AppData::setCacheOwner(std::optional<QString> tenant) { state().cacheOwner = std::move(tenant); }

// Leaves the staff member and branch ids as they are. The user is part of the generation, so a
// different one makes earlier snapshots stale.
void AppData::setStaffSessionFacts(std::optional<QString> user, std::optional<QString> roleName) {
    state().cacheUser = std::move(user);
    state().staffRoleName = std::move(roleName);
}

void AppData::setStartupChores(LegacyImport import, DemoCleanup cleanup) {
    state().legacyImport = std::move(import);
    state().demoCleanup = std::move(cleanup);
}

void AppData::restartForTesting() { state().closing = false; }

void AppData::startNewRunForTesting() { state().run = QUuid::createUuid().toString(QUuid::WithoutBraces); }

void AppData::resetForTesting() {
    dropRepositories();
    State &s = state();
    s.db.reset(); // closes on the worker
    // The fresh State below would lose the serial and the run id, so both are carried across. If
    // the serial is 5 here, it is still 5 afterwards, and numbering goes on from there.
    const quint64 serial = s.databaseSerial;
    QString run = std::move(s.run);
    s = State{};
    s.databaseSerial = serial; // serials are never reused within a process
    s.run = std::move(run);
}

// --- The live lists --------------------------------------------------------------------

namespace appdata {
const std::optional<ShopProfile> &currentShop() { return AppData::shop().shop(); }
// Hands out the repository's own list for changing in place, unlike its read-only neighbours; an
// edit made through it raises no revision by itself.
QList<Order> &orders() { return AppData::orders().orders(); }
const QList<Customer> &customers() { return AppData::customers().customers(); }
const QList<Branch> &branches() { return AppData::branches().branches(); }
const QList<StaffMember> &staffMembers() { return AppData::staff().members(); }
const QList<AttendanceLog> &shiftHistory() { return AppData::staff().attendance(); }
} // namespace appdata

} // namespace corvela
