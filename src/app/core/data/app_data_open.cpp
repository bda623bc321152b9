// Opening an account's database and loading its repositories, switching accounts, and
// closing at the end of the process.

#include "core/data/app_data.h"

#include "core/data/app_data_state.h"
#include "core/data/local_store.h"
#include "core/data/perms.h"
#include "core/db/bulk_memory.h"
#include "core/db/db_queries.h"
#include "core/network/api_error.h"
#include "core/db/demo_cleanup.h"
#include "core/db/prefs_migration.h"
#include "core/db/state_keys.h"
#include "features/orders/data/drift_customers_repository.h"

#include <QCoro/QCoroSignal>

#include <exception>

#if defined(__GLIBC__)
#include <malloc.h> // mallopt
#endif

namespace corvela {

using appdata_state::need;
using appdata_state::raiseRevision;
using appdata_state::state;
using appdata_state::State;

namespace {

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

} // namespace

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
    // Whoever may edit a customer sends the edit: kept here alone, the next answer that
    // names the customer would put the server's copy back.
    customerCallbacks.canEnqueueEdit = [] { return Perms::editsCustomers(); };
    customerCallbacks.onChanged = [](const QString &id) {
        // The orders read their customer from its row: a rename shows on them at once.
        if (State &st = state(); st.orders && st.customers && !id.isEmpty())
            if (std::optional<Customer> now = st.customers->byId(id)) st.orders->followCustomer(*now);
        notifier()->noteCustomer(id);
        raiseRevision();
    };
    customerCallbacks.onWalkInChanged = [] {
        notifier()->noteWalkIn();
        raiseRevision();
    };
    auto customers = DriftCustomersRepository::load(db, queue, customerCallbacks, s.run);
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
    s.orders->setFiguresHooks(
        [](const QString &opId, const FiguresMoves &moves) {
            if (State &st = state(); st.customers) st.customers->noteMoves(opId, moves);
        },
        &DriftCustomersRepository::markStale,
        [](const QString &id) {
            if (State &st = state(); st.customers) st.customers->noteStale(id);
        });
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
    // The former identifiers went with their customers.
    customers().forgetRenamed();
    auto caches = reloadCaches(true);
    co_await caches;
    auto settings = attendanceSettings().load();
    co_await settings;
    auto appearance = AppData::appearance().load();
    co_await appearance;
    bump();
}
// --- Closing ------------------------------------------------------------------------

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

} // namespace corvela

#include "app_data_open.moc"
