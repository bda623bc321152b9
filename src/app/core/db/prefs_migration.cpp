/*
 * Copies the shop's data from the preference store into the database once. PrefsMigration::run
 * returns early if the marker is set; otherwise it reads every list into a LegacyData value and
 * hands that to importAll inside one transaction. Most entries are imported in a savepoint of
 * their own, so an unreadable one is set aside as JSON while the rest go on, whereas a real
 * database failure ends the whole import. Customers come before orders, because orders find their
 * customer through a shared map of row keys. The marker is written last, in the same transaction.
 */
#include <sqlite3.h>

#include "core/db/prefs_migration.h"

#include "core/db/staff_row_mappers.h"

#include "core/db/branch_row_mappers.h"

#include "core/db/order_row_mappers.h"

#include "core/db/customer_row_mappers.h"

#include "core/clock.h"
#include "core/data/local_store.h"
#include "core/db/app_database.h"
#include "core/db/db_queries.h"
#include "core/db/db_repository.h"
#include "core/db/state_keys.h"
#include "features/branch/models/branch.h"
#include "features/branch/models/shop_profile.h"
#include "features/orders/models/order.h"
#include "features/staff/models/staff_member.h"

#include <QDateTime>
#include <QHash>
#include <QLoggingCategory>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvela {

Q_LOGGING_CATEGORY(lcPrefsImport, "corvela.db.import")

namespace {

// What the import reads from the preferences, taken on the GUI thread.
struct LegacyData {
    std::vector<Json> customers;
    std::vector<Json> orders;
    std::vector<Json> branches;
    std::vector<Json> staff;
    std::vector<Json> attendance;
    // Empty when the preferences hold no profile; importAll then writes no profile row.
    std::optional<Json> shopProfile;
    std::vector<Json> outbox;
};

// The legacy entries that could not be imported, by preference key, kept as they were.
using Skipped = std::map<std::string, std::vector<Json>>;

// Tells a bad entry, which may be skipped, from a failure that must stop the import. The exception
// is rethrown to sort it by type, and the first matching handler decides, so DatabaseError has to
// stand before the general ones. A type that none of them matches leaves this function as it came.
bool isUnreadable(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseError &e) {
        // The low byte is the primary result code, so extended codes count too:
        // SQLITE_CONSTRAINT_UNIQUE is 2067, and 2067 & 0xff is 19, SQLITE_CONSTRAINT. A full disk,
        // code 13, gives false and ends the import.
        return (e.code() & 0xff) == SQLITE_CONSTRAINT; // a duplicate, not a broken disk
    } catch (const AppError &) {
        return true; // a model reader or a record check refused it
    } catch (const std::exception &) {
        return true;
    }
}

// Imports one legacy entry on its own: when it cannot be read or stored, its rows are
// rolled back, the entry is kept as it was and the import goes on with the next.
template <typename F> bool importRecord(DbConnection &db, const char *key, const Json &element, Skipped &skipped, F &&body) {
    // The body may have run in part before it threw. Whatever it hands out through captured
    // variables may be used only when this returns true.
    try {
        db.inSavepoint(std::forward<F>(body));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // Leaves through the enclosing transaction, so neither the imported rows nor the marker
        // remain.
        if (!isUnreadable(error)) std::rethrow_exception(error);
        QString why;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            why = QString::fromUtf8(e.what());
        }
        qCWarning(lcPrefsImport).noquote() << "Skipped a legacy" << key << "entry:" << why;
        skipped[key].push_back(element);
        return false;
    }
    return true;
}

// The prefix keeps identifiers and phone numbers apart: id "77" gives "id:77", while phone " 77 "
// without an id gives "phone:77". A customer with an id is found by that id alone, never by phone.
QString customerKey(const Customer &customer) {
    if (!customer.id.isEmpty()) return QStringLiteral("id:") + customer.id;
    return QStringLiteral("phone:") + customer.phone.trimmed();
}

// Returns the new row key, which orders store as their customer reference.
QString insertCustomer(DbConnection &db, const Customer &customer, const QDateTime &now) {
    static const CustomersTable table;
    CustomersCompanion row = CustomerRowMapper::dataColumns(customer);
    row.uuid = rowUuid();
    row.publicId = nullIfEmpty(customer.id);
    row.updatedAt = now;
    db.insert(table, row);
    return *row.uuid.value();
}

// Without an identity no customer row is made, and the order is stored with no customer reference.
std::optional<QString> ensureCustomer(DbConnection &db, const Customer &customer, const QDateTime &now) {
    if (!customer.hasIdentity()) return std::nullopt;
    return insertCustomer(db, customer, now);
}

// `staffUuid` is the member's row key for logs nested in a staff entry, and empty for those from
// the separate attendance list.
void insertLog(DbConnection &db, const AttendanceLog &log, const std::optional<QString> &staffUuid,
               const QDateTime &now) {
    static const AttendanceLogsTable table;
    AttendanceLogsCompanion row;
    // The whole record, so that clock times, time zone, reason and identifiers survive.
    row.sessionJson = QString::fromStdString(log.toJson().dump());
    row.uuid = rowUuid();
    row.staffUuid = staffUuid;
    row.dateLabel = log.dateLabel;
    row.shiftType = log.shiftType;
    row.status = attendanceStatusName(log.status);
    row.checkIn = log.checkIn;
    row.checkOut = log.checkOut;
    row.totalHours = log.totalHours;
    row.overtime = log.overtime;
    row.updatedAt = now;
    db.insert(table, row);
}

void importOrders(DbConnection &db, const std::vector<Json> &elements, QHash<QString, QString> &customerUuids,
                  const QDateTime &now, Skipped &skipped) {
    static const OrdersTable orders;
    static const OrderItemsTable items;
    for (const Json &element : elements) {
        // Declared outside the body so that it can be read after the savepoint has ended.
        std::optional<std::pair<QString, QString>> newCustomer;
        const bool stored = importRecord(db, "orders", element, skipped, [&] {
        const Order order = Order::fromJson(element);
        const QString orderUuid = rowUuid();
        const QString key = customerKey(order.customer);
        std::optional<QString> customerUuid;
        // Reuses a customer imported earlier. Two orders with the same unlisted phone share one
        // row: the first creates it, the second finds its key here.
        if (auto it = customerUuids.constFind(key); it != customerUuids.cend()) {
            customerUuid = *it;
        } else {
            customerUuid = ensureCustomer(db, order.customer, now);
            if (customerUuid) newCustomer.emplace(key, *customerUuid);
        }

        // What the customer already paid is part of the record: it is kept with the rest.
        OrdersCompanion row = OrderRowMapper::dataColumns(order, customerUuid, now);
        row.uuid = orderUuid;
        row.publicId = nullIfEmpty(order.id);
        db.insert(orders, row);

        for (const OrderItem &item : order.items) {
            OrderItemsCompanion line;
            line.uuid = rowUuid();
            line.orderUuid = orderUuid;
            line.name = item.name;
            // The main service alone, a form that OrderItemRowMapper::toModel reads as well as a
            // list of codes.
            line.service = serviceTypeName(item.service);
            line.price = item.price;
            line.quantityLabel = item.quantityLabel;
            line.iconCodePoint = qint64(orderItemIconCodePoint(item.icon));
            // The text for no photos; the demo clean-up compares the column with exactly this.
            line.imageUrlsJson = QStringLiteral("[]");
            line.updatedAt = now;
            db.insert(items, line);
        }
        });
        // Only now is the new customer certain to exist. Had the order been rolled back, its
        // customer row would be gone too, and a later order would refer to a missing row.
        if (stored && newCustomer) customerUuids.insert(newCustomer->first, newCustomer->second);
    }
}

void importBranches(DbConnection &db, const std::vector<Json> &elements, const QDateTime &now, Skipped &skipped) {
    static const BranchesTable table;
    for (const Json &element : elements) {
        importRecord(db, "branches", element, skipped, [&] {
            // Read inside the body, so a refusal by the model reader is handled like a refused
            // insert and the entry is kept.
            const Branch branch = Branch::fromJson(element);
            db.insert(table, BranchRowMapper::toCompanion(branch, rowUuid(), now));
        });
    }
}

void importStaff(DbConnection &db, const std::vector<Json> &elements, const QDateTime &now, Skipped &skipped) {
    static const StaffMembersTable table;
    for (const Json &element : elements) {
        // Member and logs share one savepoint: a single bad log sets the whole entry aside, with
        // its good logs still in it.
        importRecord(db, "staff", element, skipped, [&] {
        const StaffMember member = StaffMember::fromJson(element);
        StaffMembersCompanion row = StaffMemberRowMapper::toCompanion(member, rowUuid(), now);
        // Imported members keep the default branch, as older versions had none.
        row.branchPublicId = ColumnValue<QString>::absent();
        db.insert(table, row);
        for (const AttendanceLog &log : member.attendance) insertLog(db, log, *row.uuid.value(), now);
        });
    }
}

void importShopProfile(DbConnection &db, const Json &element, const QDateTime &now) {
    static const ShopProfileTableTable table;
    const ShopProfile profile = ShopProfile::fromJson(element);
    ShopProfileTableCompanion row;
    row.id = qint64(1);
    row.ownerName = profile.ownerName;
    row.email = profile.email;
    row.phone = profile.phone;
    row.shopName = profile.shopName;
    row.location = profile.location;
    row.businessType = profile.businessType;
    row.registrationNumber = profile.registrationNumber;
    row.operatingHours = profile.operatingHours;
    row.updatedAt = now;
    db.insert(table, row);
}

// Has no savepoint per entry, so an error here undoes the entire import instead of skipping one
// operation. Entries are logged in list order.
void importOutbox(DbConnection &db, const std::vector<Json> &elements) {
    for (const Json &element : elements) {
        std::optional<QString> publicId;
        // A missing or null id leaves `publicId` empty; any other value, a number for instance, is
        // turned into text.
        if (const auto id = element.find("id"); id != element.end() && !id->is_null()) publicId = json::anyToText(*id);
        logOp(db, QStringLiteral("orders"), element, publicId, QStringLiteral("create"));
    }
}

void importAll(DbConnection &db, const LegacyData &data, const QDateTime &now) {
    Skipped skipped;
    QHash<QString, QString> customerUuids;
    for (const Json &element : data.customers) {
        std::optional<std::pair<QString, QString>> stored;
        importRecord(db, "customers", element, skipped, [&] {
            const Customer customer = Customer::fromJson(element);
            // The insert runs before `stored` is filled, so a refused insert leaves it empty and
            // no key is recorded.
            if (customer.hasIdentity()) stored.emplace(customerKey(customer), insertCustomer(db, customer, now));
        });
        // A later customer with the same key replaces the earlier one in the map, so orders attach
        // to the last one stored.
        if (stored) customerUuids.insert(stored->first, stored->second);
    }
    importOrders(db, data.orders, customerUuids, now, skipped);
    importBranches(db, data.branches, now, skipped);
    importStaff(db, data.staff, now, skipped);
    for (const Json &element : data.attendance)
        importRecord(db, "attendance", element, skipped,
                     [&] { insertLog(db, AttendanceLog::fromJson(element), std::nullopt, now); });
    if (data.shopProfile)
        importRecord(db, "shop_profile", *data.shopProfile, skipped,
                     [&] { importShopProfile(db, *data.shopProfile, now); });
    importOutbox(db, data.outbox);
    if (!skipped.empty()) {
        // Nothing is lost: what could not be read waits here, as it was, for a person.
        Json kept = Json::object();
        // A key exists only for kinds with at least one skipped entry.
        for (const auto &[key, entries] : skipped) kept[key] = Json(entries);
        queries::setStateValue(db, state_keys::kPrefsSkipped, QString::fromStdString(kept.dump()));
    }
    // Written even when entries were skipped, so they are not tried again. Any error before this
    // leaves it unset, and the next run starts from the beginning.
    queries::setStateValue(db, state_keys::kPrefsMigrated, QStringLiteral("1"));
}

} // namespace

// Gives true only after the transaction has finished, and false when an earlier run did the work;
// errors from the transaction reach the caller.
QCoro::Task<bool> PrefsMigration::run(AppDatabase &db, LocalStore &store) {
    auto marker = db.stateValue(state_keys::kPrefsMigrated);
    if (co_await marker == QStringLiteral("1")) co_return false;

    LegacyData data;
    data.customers = store.readList(QStringLiteral("customers"));
    data.orders = store.readList(QStringLiteral("orders"));
    data.branches = store.readList(QStringLiteral("branches"));
    data.staff = store.readList(QStringLiteral("staff"));
    data.attendance = store.readList(QStringLiteral("attendance"));
    data.shopProfile = store.readMap(QStringLiteral("shop_profile"));
    data.outbox = store.readList(QStringLiteral("sync_outbox_orders"));
    // One time for the whole import, so all rows get the same updatedAt.
    const QDateTime now = Clock::now();

    // The closure owns the data and never touches the store, which is read only above.
    auto import = [data = std::move(data), now](DbConnection &c) { importAll(c, data, now); };
    auto written = db.transaction(std::move(import));
    co_await written;
    co_return true;
}

} // namespace corvela
