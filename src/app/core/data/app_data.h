#pragma once

#include "core/json/json_fwd.h"
#include "features/branch/models/branch.h"
#include "features/branch/models/shop_profile.h"
#include "features/orders/models/customer.h"
#include "features/orders/models/customer_figures.h"
#include "features/orders/models/order.h"
#include "features/staff/models/attendance_log.h"
#include "features/staff/models/staff_member.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvela {

class DbConnection;
struct OpLogEntry;

class AppDatabase;
class AppDataNotifier;
class AppearanceRepository;
class AttendanceSettingsRepository;
class DriftBranchesRepository;
class DriftCustomersRepository;
class DriftOrdersRepository;
class DriftShopProfileRepository;
class DriftStaffRepository;
class LocalStore;
class NotificationRepository;

// The process-wide facade over the local data: the open account database, its
// repositories, the change counters and the work that spans several repositories.
// Static members only; exactly one database is open at a time. Nothing but the session
// facts may be read before init().
class AppData {
public:
    using DatabaseFactory = std::function<std::unique_ptr<AppDatabase>(const QString &name)>;
    // The start-up chores that run on the default database only.
    using LegacyImport = std::function<QCoro::Task<bool>(AppDatabase &, LocalStore &)>;
    using DemoCleanup = std::function<QCoro::Task<void>(AppDatabase &)>;

    static const QString kDefaultDatabase; // "pelmo"

    // What long-running work compares after each await: a different serial, owner or
    // user means the database it started on has gone.
    struct Generation {
        quint64 databaseSerial = 0;
        std::optional<QString> cacheOwner;
        std::optional<QString> cacheUser;
        int revision = 0;
        int localOrderRevision = 0;
    };
    static Generation generation();
    // Same database and account as when `started` was taken (the counters may differ).
    static bool isCurrent(const Generation &started);

    static AppDatabase &db();
    static bool hasDatabase();
    static LocalStore &store();
    // The factory init() opens databases with; an empty one restores the default.
    static void setOpenDatabase(DatabaseFactory factory);
    static const DatabaseFactory &openDatabase();

    static AppearanceRepository &appearance();
    static AttendanceSettingsRepository &attendanceSettings();
    static NotificationRepository &notifications();
    static DriftOrdersRepository &orders();
    static DriftCustomersRepository &customers();
    static DriftBranchesRepository &branches();
    static DriftStaffRepository &staff();
    static DriftShopProfileRepository &shop();

    static int revision();
    static int localOrderRevision();
    static AppDataNotifier *notifier();
    // The order of the latest raise of localOrderRevision.
    static const std::optional<QString> &lastChangedOrderId();

    static const QString &databaseName();
    static bool initialised();
    // The shop (tenant) the open database belongs to; nothing on the default one.
    static const std::optional<QString> &cacheOwner();
    // The bound "ADMIN" user, or nothing in the shop owner's session.
    static const std::optional<QString> &cacheUser();
    static const std::optional<QString> &staffMemberId();
    static const std::optional<QString> &staffBranchId();
    static const std::optional<QString> &staffRoleName();
    static bool isOwner() { return !cacheUser(); }

    // "pelmo_shop_" + the lower-case hex SHA-256 of the account key.
    static QString databaseNameFor(const QString &tenant, const std::optional<QString> &adminUser);

    static QCoro::Task<void> init();
    // Waits for every queued write; after a failed one, reloads the caches and rethrows.
    static QCoro::Task<void> flush();
    // Like flush, but in the same trip the action runs in its own transaction after every
    // queued write, and only when none of them failed.
    static QCoro::Task<void> flushThen(std::function<void(DbConnection &)> action);
    static QCoro::Task<void> reloadCaches(bool repairPlaceholders = true);
    // Whether server data for that record may be written now (no queued operation touches it).
    static QCoro::Task<bool> canApplyRemote(QString domain, QString publicId);
    // Which of these records have an operation queued: canApplyRemote for a page at once.
    static QCoro::Task<QSet<QString>> withQueuedOps(QString domain, QStringList publicIds);
    // The writes queued so far on the open database's queue, for a caller to tell whether
    // one came in while it waited.
    static quint64 writesQueued();
    static QCoro::Task<double> pendingPayments(QString orderId, std::optional<QString> except = std::nullopt);
    static QCoro::Task<void> adoptOrderCustomer(QString localId, Customer serverCustomer, QString opId, HeardAt sentAt);
    // The same for a trip the caller makes: `work` on the worker within it (empty:
    // nothing to do), then `finish` here, which also shows the customer in the orders.
    struct Adoption {
        std::function<void(DbConnection &)> work;
        std::function<void()> finish;
        // Whether the work leaves the queued operation as it is (empty: it may rewrite or
        // remove any). No work leaves every one.
        std::function<bool(const OpLogEntry &)> leaves = [](const OpLogEntry &) { return true; };
    };
    // A trip that removes the row `opId` as well (`rowGoes`) has that row left as it is.
    static Adoption orderCustomerAdoption(QString localId, Customer serverCustomer, QString opId, bool rowGoes,
                                          HeardAt sentAt);
    // Returns at once; every write is queued.
    static void recordNewOrder(Order order);
    // Gives queued attendance without a staff member to that member; returns how many.
    static QCoro::Task<int> assignUnidentifiedAttendance(QString staffPublicId);
    // Adds the reason to a closed shift whose clock-out is still queued, rewriting it.
    static QCoro::Task<void> addClockOutReason(QString attendanceId, QString reason);

    static QCoro::Task<void> bindAccount(QString tenant, QString loginPhone, std::optional<QString> adminUser);
    static QCoro::Task<void> setStaffSession(Json session);
    static QCoro::Task<void> resetAll();
    // The end of the process: lets every queued write finish, closes the database on its
    // worker and lets go of the repositories, so that nothing is left for exit handlers.
    static QCoro::Task<void> shutdown();

    // Test seams.
    static void setCacheOwner(std::optional<QString> tenant);
    static void setStaffSessionFacts(std::optional<QString> user, std::optional<QString> roleName);
    static void setStartupChores(LegacyImport import, DemoCleanup cleanup);
    static bool isInitialized() { return initialised(); }
    // Drops the database and every fact, as a restart of the process would.
    static void resetForTesting();
    // Lets a database open again after a shutdown, as the process's next start would; the
    // database's name and factory stay.
    static void restartForTesting();
    // The next database opened counts as opened in a new run of the program (neither of
    // the two above starts one).
    static void startNewRunForTesting();

private:
    static QCoro::Task<void> loadRepositories();
    static int bump();
    static void dropRepositories();
    static QCoro::Task<void> closeDatabase();
    static QCoro::Task<void> flushEvery();
    // Awaits the work; when it fails, reloads what the database holds and rethrows.
    static QCoro::Task<void> reloadingOnFailure(QCoro::Task<void> work);
    static QCoro::Task<void> reloadAfterFailure();
};

// The live lists, as screens read them.
namespace appdata {
const std::optional<ShopProfile> &currentShop();
QList<Order> &orders();
const QList<Customer> &customers();
const QList<Branch> &branches();
const QList<StaffMember> &staffMembers();
const QList<AttendanceLog> &shiftHistory();
} // namespace appdata

} // namespace corvela
