#include "core/data/app_data.h"

#include "core/data/app_data_notifier.h"
#include "core/data/local_store.h"
#include "core/db/app_database.h"
#include "core/db/bulk_memory.h"
#include "core/db/db_queries.h"
#include "core/db/db_write_queue.h"
#include "core/db/demo_cleanup.h"
#include "core/db/prefs_migration.h"
#include "core/db/state_keys.h"
#include "core/errors.h"
#include "core/network/api_error.h"
#include "core/sync/op_log_sync.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/notifications/data/notification_repository.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/settings/data/appearance_repository.h"
#include "features/settings/data/drift_shop_profile_repository.h"
#include "features/staff/data/attendance_settings_repository.h"
#include "features/staff/data/drift_staff_repository.h"

#include <QCoro/QCoroSignal>
#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QMetaObject>

#include <exception>

#if defined(__GLIBC__)
#include <malloc.h> // mallopt
#endif

namespace corvela {

Q_LOGGING_CATEGORY(lcAppData, "corvela.appdata")

namespace {

const QString kShopDomain = QStringLiteral("shop");
const QString kAttendanceDomain = QStringLiteral("attendance");

struct State {
    std::unique_ptr<AppDatabase> db;
    quint64 databaseSerial = 0;
    std::unique_ptr<DbWriteQueue> queue;
    std::unique_ptr<AppearanceRepository> appearance;
    std::unique_ptr<AttendanceSettingsRepository> attendanceSettings;
    std::unique_ptr<NotificationRepository> notifications;
    std::unique_ptr<DriftOrdersRepository> orders;
    std::unique_ptr<DriftCustomersRepository> customers;
    std::unique_ptr<DriftBranchesRepository> branches;
    std::unique_ptr<DriftStaffRepository> staff;
    std::unique_ptr<DriftShopProfileRepository> shop;

    int revision = 0;
    int localOrderRevision = 0;
    std::optional<QString> lastChangedOrderId;
    QString databaseName = AppData::kDefaultDatabase;
    bool initialised = false;
    std::optional<QString> cacheOwner;
    std::optional<QString> cacheUser;
    std::optional<QString> staffMemberId;
    std::optional<QString> staffBranchId;
    std::optional<QString> staffRoleName;

    AppData::DatabaseFactory factory;
    AppData::LegacyImport legacyImport;
    AppData::DemoCleanup demoCleanup;

    // Set when the shutdown begins: no database opens after it.
    bool closing = false;
};

State &state() {
    static State s;
    return s;
}

// Opens and account switches under way, which the shutdown lets end before it closes.
class Openings : public QObject {
    Q_OBJECT
public:
    int running = 0;
signals:
    void ended();
};

Openings &openings() {
    static Openings o;
    return o;
}

struct Opening {
    Opening() { ++openings().running; }
    ~Opening() {
        if (--openings().running == 0) emit openings().ended();
    }
    Opening(const Opening &) = delete;
    Opening &operator=(const Opening &) = delete;
};

void refuseWhenClosing() {
    if (state().closing) throw StateError(QStringLiteral("The application is closing."));
}

template <typename T> T &need(const std::unique_ptr<T> &p) {
    if (!p) throw StateError(QStringLiteral("The local data is not loaded yet."));
    return *p;
}

Json decodePayload(const QString &text) {
    Json payload = Json::parse(text.toStdString(), nullptr, false);
    return payload.is_discarded() ? Json() : payload;
}

QString textOrEmpty(const Json &object, const char *key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}


} // namespace

const QString AppData::kDefaultDatabase = QStringLiteral("pelmo");

// --- State ----------------------------------------------------------------------

AppData::Generation AppData::generation() {
    const State &s = state();
    return {s.databaseSerial, s.cacheOwner, s.cacheUser, s.revision, s.localOrderRevision};
}

bool AppData::isCurrent(const Generation &started) {
    const State &s = state();
    return started.databaseSerial == s.databaseSerial && started.cacheOwner == s.cacheOwner &&
           started.cacheUser == s.cacheUser;
}

AppDatabase &AppData::db() { return need(state().db); }
bool AppData::hasDatabase() { return state().db != nullptr; }
LocalStore &AppData::store() { return LocalStore::instance(); }

void AppData::setOpenDatabase(DatabaseFactory factory) { state().factory = std::move(factory); }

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

QString AppData::databaseNameFor(const QString &tenant, const std::optional<QString> &adminUser) {
    const QString key = adminUser ? tenant + QStringLiteral(":user:") + *adminUser : tenant;
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("pelmo_shop_") + QString::fromLatin1(digest.toHex());
}

namespace {
// The counter moves with every write. A write of a keyed record is told once, at the
// turn's end with what changed: screens follow those notices, and a burst of writes
// must not make every listener start over per write.
int raiseRevision(bool atOnce = false) {
    State &s = state();
    const int before = s.revision++;
    AppData::notifier()->setRevision(s.revision);
    if (atOnce) emit AppData::notifier()->revisionChanged(s.revision);
    else AppData::notifier()->tellRevisionLater();
    return before;
}
} // namespace

int AppData::bump() {
    notifier()->noteOther();
    return raiseRevision(true);
}

// --- Opening and loading -----------------------------------------------------------

void AppData::dropRepositories() {
    State &s = state();
    // Repositories hold the queue and the database: they go first.
    s.shop.reset();
    s.staff.reset();
    s.branches.reset();
    s.customers.reset();
    s.orders.reset();
    s.notifications.reset();
    s.attendanceSettings.reset();
    s.appearance.reset();
    s.queue.reset();
}

QCoro::Task<void> AppData::closeDatabase() {
    State &s = state();
    if (!s.db) co_return;
    auto closing = s.db->close();
    co_await closing;
}

QCoro::Task<void> AppData::init() {
    State &s = state();
    if (s.initialised) co_return;
    refuseWhenClosing();
    const Opening opening;
    s.initialised = true;
    const QString name = s.databaseName;
    std::unique_ptr<AppDatabase> opened = openDatabase()(name);
    dropRepositories();
    s.db = std::move(opened);
    ++s.databaseSerial;
    AppDatabase &db = *s.db;
    const bool isDefault = name == kDefaultDatabase;

    if (isDefault) {
        // A broken legacy list must not keep the application from starting, on every
        // start: the import is left undone (its marker unset) and tried again next time.
        try {
            auto import = s.legacyImport ? s.legacyImport(db, store()) : PrefsMigration::run(db, store());
            co_await import;
        } catch (...) {
            qCWarning(lcAppData).noquote() << "The import of preference-stored data failed:"
                                           << errorText(std::current_exception());
        }
    } else {
        auto mark = db.setStateValue(state_keys::kPrefsMigrated, QStringLiteral("1"));
        co_await mark;
    }

    auto owner = db.stateValue(state_keys::kShopCacheOwner);
    s.cacheOwner = co_await owner;
    auto user = db.stateValue(state_keys::kStaffCacheUser);
    s.cacheUser = co_await user;
    auto member = db.stateValue(state_keys::kStaffMember);
    s.staffMemberId = co_await member;
    auto branch = db.stateValue(state_keys::kStaffBranch);
    s.staffBranchId = co_await branch;
    auto role = db.stateValue(state_keys::kStaffRole);
    s.staffRoleName = co_await role;

#if defined(__GLIBC__)
    // Big blocks (the order list above all) get mappings of their own, which a free
    // hands straight back. glibc would raise this threshold after the first such free
    // and keep the next loads' big blocks in the heap, where they stay resident.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    auto load = loadRepositories();
    co_await load;

    if (isDefault) {
        // Once the clean-up has completed it changes nothing, and a second full read of
        // a large shop would only double the start-up.
        auto marker = db.stateValue(state_keys::kDemoCleanup);
        const bool cleanedBefore = co_await marker == QStringLiteral("1");
        try {
            auto cleanup = s.demoCleanup ? s.demoCleanup(db) : removeUnchangedDemoData(db);
            co_await cleanup;
        } catch (...) {
            qCWarning(lcAppData).noquote() << "The removal of unchanged demo data failed:"
                                           << errorText(std::current_exception());
        }
        if (!cleanedBefore) {
            auto reload = reloadCaches(true);
            co_await reload;
        }
    }
    // The rows read while loading are gone; hand their pages back to the system.
    releaseFreedMemory();
}

QCoro::Task<void> AppData::loadRepositories() {
    State &s = state();
    AppDatabase &db = *s.db;
    s.queue = std::make_unique<DbWriteQueue>(db);
    DbWriteQueue &queue = *s.queue;
    const std::function<void()> onChanged = [] { AppData::bump(); };
    const std::function<bool()> canEnqueueCustomer = [] { return AppData::isOwner(); };

    s.appearance = std::make_unique<AppearanceRepository>(db, queue, onChanged);
    auto appearance = s.appearance->load();
    co_await appearance;

    s.attendanceSettings = std::make_unique<AttendanceSettingsRepository>(db, queue, onChanged);
    auto settings = s.attendanceSettings->load();
    co_await settings;

    s.notifications = std::make_unique<NotificationRepository>(db, queue);

    DriftOrdersRepository::Callbacks orderCallbacks;
    orderCallbacks.onChanged = [] {
        notifier()->noteOrdersReloaded();
        raiseRevision();
    };
    orderCallbacks.canEnqueueCustomer = canEnqueueCustomer;
    auto orders = DriftOrdersRepository::load(db, queue, orderCallbacks);
    s.orders = co_await orders;

    DriftCustomersRepository::Callbacks customerCallbacks;
    customerCallbacks.canEnqueueCustomer = canEnqueueCustomer;
    customerCallbacks.onChanged = [](const QString &id) {
        notifier()->noteCustomer(id);
        raiseRevision();
    };
    customerCallbacks.onWalkInChanged = [] {
        notifier()->noteWalkIn();
        raiseRevision();
    };
    auto customers = DriftCustomersRepository::load(db, queue, customerCallbacks);
    s.customers = co_await customers;

    auto branches = DriftBranchesRepository::load(db, queue, [](const QString &id) {
        notifier()->noteBranch(id);
        raiseRevision();
    });
    s.branches = co_await branches;

    auto staff = DriftStaffRepository::load(db, queue, [](const QString &id) {
        notifier()->noteStaff(id);
        raiseRevision();
    });
    s.staff = co_await staff;

    auto shop = DriftShopProfileRepository::load(db, queue, onChanged);
    s.shop = co_await shop;
    bump(); // the profile's load is a change like its reloads

    s.orders->setOnOrderChanged([](const QString &id, const Order *now) {
        notifier()->noteOrder(id, now);
        raiseRevision();
    });
    s.orders->setOnLocalOrderChange([](const QString &orderId) {
        State &st = state();
        st.lastChangedOrderId = orderId;
        ++st.localOrderRevision;
        emit notifier()->localOrderRevisionChanged(st.localOrderRevision);
    });
    s.orders->setOnCustomerCreated([](const Customer &customer, const QString &rowUuid) {
        if (State &st = state(); st.customers) st.customers->adopt(customer, rowUuid);
    });
    s.orders->setRenamedCustomer([](const QString &id) -> std::optional<Customer> {
        if (State &st = state(); st.customers) return st.customers->renamedCustomer(id);
        return std::nullopt;
    });
}

// --- Flushing and reloading ------------------------------------------------------

QCoro::Task<void> AppData::flush() {
    if (!state().queue) co_return;
    auto flushing = reloadingOnFailure(flushEvery());
    co_await flushing;
}

QCoro::Task<void> AppData::flushEvery() {
    State &s = state();
    // One queue serves them all: the first flush waits for every write and takes
    // the kept failure; the rest find nothing left.
    auto orders = need(s.orders).flush();
    co_await orders;
    auto customers = need(s.queue).flush();
    co_await customers;
    auto branches = need(s.branches).flush();
    co_await branches;
    auto staff = need(s.staff).flush();
    co_await staff;
    auto shop = need(s.shop).flush();
    co_await shop;
    auto notifications = need(s.queue).flush();
    co_await notifications;
    auto settings = need(s.attendanceSettings).flush();
    co_await settings;
    auto appearance = need(s.appearance).flush();
    co_await appearance;
}

QCoro::Task<void> AppData::flushThen(std::function<void(DbConnection &)> action) {
    auto write = reloadingOnFailure(need(state().queue).runIfClean(std::move(action)));
    co_await write;
}

QCoro::Task<void> AppData::reloadingOnFailure(QCoro::Task<void> work) {
    std::exception_ptr failure;
    try {
        co_await work;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    auto reloaded = reloadAfterFailure();
    co_await reloaded;
    std::rethrow_exception(failure);
}

// Shows again exactly what the database holds after a failed write; the write's own
// failure is what the caller needs to hear about, not the reload's.
QCoro::Task<void> AppData::reloadAfterFailure() {
    try {
        auto caches = reloadCaches(false);
        co_await caches;
        auto settings = need(state().attendanceSettings).load();
        co_await settings;
        auto appearance = need(state().appearance).load();
        co_await appearance;
    } catch (...) {
        qCWarning(lcAppData).noquote() << "Reloading after a failed write failed:"
                                       << errorText(std::current_exception());
    }
}

QCoro::Task<void> AppData::reloadCaches(bool repairPlaceholders) {
    State &s = state();
    auto orders = need(s.orders).reload();
    co_await orders;
    auto customers = need(s.customers).reload(repairPlaceholders);
    co_await customers;
    auto branches = need(s.branches).reload();
    co_await branches;
    auto staff = need(s.staff).reload();
    co_await staff;
    auto shop = need(s.shop).reload();
    co_await shop;
}

// --- Guards and sums over the operation log ----------------------------------------

QCoro::Task<bool> AppData::canApplyRemote(QString domain, QString publicId) {
    auto flushed = flush();
    co_await flushed;
    // The shop profile has no identifier of its own: any queued "shop" operation counts.
    auto find = [domain, publicId](DbConnection &c) {
        return queries::hasQueuedOp(c, domain, domain == kShopDomain ? std::nullopt : std::optional<QString>(publicId));
    };
    auto read = db().read(std::move(find));
    const bool queued = co_await read;
    co_return !queued;
}

QCoro::Task<double> AppData::pendingPayments(QString orderId, std::optional<QString> except) {
    // Sees every payment queued before the call, even one whose write still waits its turn.
    auto queued = need(state().queue).submitted();
    co_await queued;
    auto sum = [orderId, except](DbConnection &c) { return queries::queuedPaymentTotal(c, orderId, except); };
    auto read = db().read(std::move(sum));
    co_return co_await read;
}

// --- Work across repositories ------------------------------------------------------

QCoro::Task<void> AppData::adoptOrderCustomer(QString localId, Customer serverCustomer, QString opId) {
    Adoption adoption = orderCustomerAdoption(std::move(localId), std::move(serverCustomer), std::move(opId));
    if (!adoption.work) co_return;
    auto write = need(state().queue).run(std::move(adoption.work));
    co_await write;
    adoption.finish();
}

AppData::Adoption AppData::orderCustomerAdoption(QString localId, Customer serverCustomer, QString opId) {
    const bool staffBound = cacheUser().has_value();
    const QString serverId = serverCustomer.id;
    DriftCustomersRepository::Adoption inner =
        customers().orderCustomerAdoption(localId, std::move(serverCustomer), std::move(opId), staffBound);
    if (!inner.work) return {};
    auto finish = [localId, serverId, customerFinish = std::move(inner.finish)] {
        const std::optional<Customer> stored = customerFinish();
        // Screens holding the customer by its old identifier follow it to the new one.
        if (hasDatabase() && customers().byId(serverId)) notifier()->noteCustomerRenamed(localId, serverId);
        if (stored && hasDatabase()) orders().showCustomer(localId, *stored);
    };
    // Only a new identifier or a staff session's customer rewrites or drops queued rows.
    const bool touchesQueue = staffBound || localId != serverId;
    return {std::move(inner.work), std::move(finish), touchesQueue};
}

void AppData::recordNewOrder(Order order) {
    // A form opened before the server re-keyed its customer names the customer as it is now.
    if (std::optional<Customer> now = customers().renamedCustomer(order.customer->id)) order.customer = std::move(*now);
    orders().addFirst(order);
    const Customer &customer = order.customer;
    if (customer.id.isEmpty()) return; // a walk-in order
    const QString month = order.date.section(QLatin1Char(','), 0, 0).trimmed();
    // A staff session keeps the customer local; the server learns of it through the order.
    const bool enqueue = isOwner();
    if (const std::optional<Customer> known = customers().byId(customer.id)) {
        Customer updated = *known;
        updated.totalOrders = known->totalOrders.value_or(0) + 1;
        updated.lastOrderDate = month.isEmpty() ? known->lastOrderDate : std::optional<QString>(month);
        customers().update(updated, enqueue);
    } else {
        Customer added = customer;
        added.totalOrders = 1;
        if (!month.isEmpty()) added.lastOrderDate = month;
        customers().add(added, enqueue);
    }
}

namespace {

QCoro::Task<int> assignUnidentifiedNow(QString staffPublicId) {
    auto flushed = AppData::flush();
    co_await flushed;
    auto findMember = [staffPublicId](DbConnection &c) { return queries::liveStaffUuid(c, staffPublicId); };
    auto lookup = AppData::db().read(std::move(findMember));
    const std::optional<QString> memberUuid = co_await lookup;
    if (!memberUuid) throw ArgumentError(QStringLiteral("Staff member not found"));

    auto assign = [staffPublicId, memberUuid = *memberUuid](DbConnection &c) {
        static const OpLogTable opLog;
        int count = 0;
        for (const OpLogEntry &op : queries::opsOfDomain(c, kAttendanceDomain)) {
            Json payload = decodePayload(op.payloadJson);
            if (!payload.is_object()) continue;
            auto staffId = payload.find("staffId");
            const bool unassigned = staffId == payload.end() || staffId->is_null() ||
                                    (staffId->is_string() && staffId->get<std::string>().empty());
            if (!unassigned) continue;
            payload["staffId"] = json::str(staffPublicId);
            OpLogCompanion change;
            change.payloadJson = QString::fromStdString(payload.dump());
            change.state = QStringLiteral("pending");
            const SqlParams byOp{op.opId};
            c.update(opLog, change, QStringLiteral("\"op_id\" = ?"), byOp);
            queries::giveUnassignedShift(c, memberUuid, textOrEmpty(payload, "dateLabel"), textOrEmpty(payload, "checkIn"));
            ++count;
        }
        return count;
    };
    auto write = AppData::db().transaction(std::move(assign));
    const int count = co_await write;
    auto reload = AppData::staff().reload();
    co_await reload;
    co_return count;
}

} // namespace

QCoro::Task<int> AppData::assignUnidentifiedAttendance(QString staffPublicId) {
    // The drain reads a row ahead of sending it: none runs while queued rows are rewritten,
    // or the copy read before would go.
    std::function<QCoro::Task<int>()> assign = [staffPublicId] { return assignUnidentifiedNow(staffPublicId); };
    auto paused = OpLogSync::withPaused<int>(std::move(assign));
    co_return co_await paused;
}

// --- Accounts --------------------------------------------------------------------

QCoro::Task<void> AppData::bindAccount(QString tenant, QString loginPhone, std::optional<QString> adminUser) {
    State &s = state();
    if (s.cacheOwner == tenant && s.cacheUser == adminUser) co_return;
    refuseWhenClosing();
    const Opening switching;
    auto flushed = flush();
    co_await flushed;

    // The first sign-in takes over a profile entered before it, but only the signed-in
    // shop's own (same phone).
    std::optional<ShopProfile> carried;
    if (s.databaseName == kDefaultDatabase && !s.cacheOwner && !loginPhone.trimmed().isEmpty() && s.shop &&
        s.shop->shop() && s.shop->shop()->phone.trimmed() == loginPhone.trimmed())
        carried = *s.shop->shop();

    const QString previous = s.databaseName;
    auto closing = closeDatabase();
    co_await closing;

    std::exception_ptr failure;
    try {
        s.databaseName = databaseNameFor(tenant, adminUser);
        s.initialised = false;
        auto opening = init();
        co_await opening;
        auto owner = s.db->setStateValue(state_keys::kShopCacheOwner, tenant);
        co_await owner;
        if (adminUser) {
            auto user = s.db->setStateValue(state_keys::kStaffCacheUser, *adminUser);
            co_await user;
        }
        if (carried && !need(s.shop).shop()) {
            s.shop->save(*carried, false);
            auto stored = s.shop->flush();
            co_await stored;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        auto closingNew = closeDatabase();
        co_await closingNew;
        s.databaseName = previous;
        s.initialised = false;
        // Quitting, nothing opens again: a database left open would outlive the event loop.
        if (!s.closing) {
            auto reopening = init(); // its own failure replaces the first
            co_await reopening;
        }
        std::rethrow_exception(failure);
    }
    s.cacheOwner = tenant;
    s.cacheUser = adminUser;
    bump();
}

QCoro::Task<void> AppData::setStaffSession(Json session) {
    State &s = state();
    if (!s.cacheUser || !session.is_object()) co_return;
    const Json *id = json::find(session, "id");
    if (!id || json::anyToText(*id) != *s.cacheUser) co_return;
    const QString branch = json::requireString(session, "branchId");
    const QString role = json::requireString(session, "role");
    s.staffBranchId = branch;
    s.staffRoleName = role;
    if (auto staffId = session.find("staffId"); staffId != session.end() && staffId->is_string())
        s.staffMemberId = QString::fromStdString(staffId->get<std::string>());
    AppDatabase &database = db();
    if (s.staffMemberId) {
        auto member = database.setStateValue(state_keys::kStaffMember, *s.staffMemberId);
        co_await member;
    }
    auto storedBranch = database.setStateValue(state_keys::kStaffBranch, branch);
    co_await storedBranch;
    auto storedRole = database.setStateValue(state_keys::kStaffRole, role);
    co_await storedRole;
    bump();
}

QCoro::Task<void> AppData::resetAll() {
    auto prefs = store().clearAll();
    co_await prefs;
    auto wipe = [](DbConnection &c) { queries::wipeShopData(c); };
    auto write = db().transaction(std::move(wipe));
    co_await write;
    auto caches = reloadCaches(true);
    co_await caches;
    auto settings = attendanceSettings().load();
    co_await settings;
    auto appearance = AppData::appearance().load();
    co_await appearance;
    bump();
}

// --- Test seams ----------------------------------------------------------------------

void AppData::setCacheOwner(std::optional<QString> tenant) { state().cacheOwner = std::move(tenant); }

void AppData::setStaffSessionFacts(std::optional<QString> user, std::optional<QString> roleName) {
    state().cacheUser = std::move(user);
    state().staffRoleName = std::move(roleName);
}

void AppData::setStartupChores(LegacyImport import, DemoCleanup cleanup) {
    state().legacyImport = std::move(import);
    state().demoCleanup = std::move(cleanup);
}

QCoro::Task<void> AppData::shutdown() {
    State &s = state();
    s.closing = true;
    // A sign-in switching accounts ends first (local work only): it must not open a
    // database after this one closed, nor find its own gone.
    if (openings().running > 0) co_await qCoro(&openings(), &Openings::ended);
    if (s.db && !s.db->isClosed()) {
        try {
            auto flushing = flush();
            co_await flushing;
        } catch (...) {
            // Already rolled back and reloaded; what the queue kept is all there is.
            qCWarning(lcAppData).noquote() << "A write failed while closing:" << errorText(std::current_exception());
        }
        auto closing = closeDatabase();
        co_await closing;
    }
    dropRepositories();
    s.db.reset();
    s.initialised = false;
}

void AppData::restartForTesting() { state().closing = false; }

void AppData::resetForTesting() {
    dropRepositories();
    State &s = state();
    s.db.reset(); // closes on the worker
    const quint64 serial = s.databaseSerial;
    s = State{};
    s.databaseSerial = serial; // serials are never reused within a process
}

// --- The live lists --------------------------------------------------------------------

namespace appdata {
const std::optional<ShopProfile> &currentShop() { return AppData::shop().shop(); }
QList<Order> &orders() { return AppData::orders().orders(); }
const QList<Customer> &customers() { return AppData::customers().customers(); }
const QList<Branch> &branches() { return AppData::branches().branches(); }
const QList<StaffMember> &staffMembers() { return AppData::staff().members(); }
const QList<AttendanceLog> &shiftHistory() { return AppData::staff().attendance(); }
} // namespace appdata

// --- Change notices ----------------------------------------------------------------

void KeyedChange::add(const QString &key) {
    if (all || keys.contains(key)) return;
    keys.append(key);
}

void AppDataNotifier::noteOrder(const QString &id, const Order *now) {
    if (!pending_.ordersReloaded) {
        std::optional<Order> value = now ? std::optional<Order>(*now) : std::nullopt;
        if (const auto at = orderAt_.constFind(id); at != orderAt_.cend()) {
            pending_.orders[*at].order = std::move(value);
        } else {
            orderAt_.insert(id, pending_.orders.size());
            pending_.orders.append({id, std::move(value)});
        }
    }
    schedule();
}

void AppDataNotifier::noteOrdersReloaded() {
    pending_.ordersReloaded = true;
    pending_.orders.clear();
    orderAt_.clear();
    schedule();
}

namespace {
// Empty: every record, which says more than any list of keys.
void noteKey(KeyedChange &change, const QString &key) {
    if (!key.isEmpty()) {
        change.add(key);
        return;
    }
    change.all = true;
    change.keys.clear();
}
} // namespace

void AppDataNotifier::noteCustomer(const QString &key) {
    noteKey(pending_.customers, key);
    schedule();
}

void AppDataNotifier::noteCustomerRenamed(const QString &from, const QString &to) {
    if (from.isEmpty() || from == to) return;
    pending_.customersRenamed.insert(from, to);
    noteCustomer(from);
    noteCustomer(to);
}

void AppDataNotifier::noteWalkIn() {
    pending_.walkIns = true;
    schedule();
}

void AppDataNotifier::noteBranch(const QString &key) {
    noteKey(pending_.branches, key);
    schedule();
}

void AppDataNotifier::noteStaff(const QString &key) {
    noteKey(pending_.staff, key);
    schedule();
}

void AppDataNotifier::noteOther() {
    pending_.other = true;
    schedule();
}

void AppDataNotifier::schedule() {
    if (scheduled_) return;
    scheduled_ = true;
    QMetaObject::invokeMethod(this, &AppDataNotifier::deliver, Qt::QueuedConnection);
}

void AppDataNotifier::tellRevisionLater() {
    revisionLater_ = true;
    schedule();
}

void AppDataNotifier::deliver() {
    scheduled_ = false;
    if (std::exchange(revisionLater_, false)) emit revisionChanged(pending_.revision);
    if (pending_.empty()) return;
    const int revision = pending_.revision;
    DataChange change = std::exchange(pending_, DataChange{});
    pending_.revision = revision;
    orderAt_.clear();
    emit changed(change);
    // Screens have let go of the orders read before: their pages go back to the system,
    // or the process would stay at its peak after every reload. Only a reload of the
    // orders frees enough to be worth the trim, which holds the window for as long as
    // it walks the heap; a customer taking a new identifier frees next to nothing.
    if (change.ordersReloaded) releaseFreedMemory();
}

} // namespace corvela

#include "app_data.moc"
