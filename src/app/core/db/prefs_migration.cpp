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

#include <optional>
#include <vector>

namespace corvela {

namespace {

// The repositories' row keys and operation rows, so imported rows look like theirs.
struct RowHelpers : DbRepository {
    using DbRepository::logOp;
    using DbRepository::rowUuid;
};

// What the import reads from the preferences, taken on the GUI thread.
struct LegacyData {
    std::vector<Json> customers;
    std::vector<Json> orders;
    std::vector<Json> branches;
    std::vector<Json> staff;
    std::vector<Json> attendance;
    std::optional<Json> shopProfile;
    std::vector<Json> outbox;
};

QString customerKey(const Customer &customer) {
    if (!customer.id.isEmpty()) return QStringLiteral("id:") + customer.id;
    return QStringLiteral("phone:") + customer.phone.trimmed();
}

QString insertCustomer(DbConnection &db, const Customer &customer, const QDateTime &now) {
    static const CustomersTable table;
    CustomersCompanion row = CustomerRowMapper::dataColumns(customer);
    row.uuid = RowHelpers::rowUuid();
    row.publicId = nullIfEmpty(customer.id);
    row.updatedAt = now;
    db.insert(table, row);
    return *row.uuid.value();
}

std::optional<QString> ensureCustomer(DbConnection &db, const Customer &customer, const QDateTime &now) {
    if (!customer.hasIdentity()) return std::nullopt;
    return insertCustomer(db, customer, now);
}

void insertLog(DbConnection &db, const AttendanceLog &log, const std::optional<QString> &staffUuid,
               const QDateTime &now) {
    static const AttendanceLogsTable table;
    AttendanceLogsCompanion row;
    // The whole record, so that clock times, time zone, reason and identifiers survive.
    row.sessionJson = QString::fromStdString(log.toJson().dump());
    row.uuid = RowHelpers::rowUuid();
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
                  const QDateTime &now) {
    static const OrdersTable orders;
    static const OrderItemsTable items;
    for (const Json &element : elements) {
        const Order order = Order::fromJson(element);
        const QString orderUuid = RowHelpers::rowUuid();
        const QString key = customerKey(order.customer);
        std::optional<QString> customerUuid;
        if (auto it = customerUuids.constFind(key); it != customerUuids.cend()) {
            customerUuid = *it;
        } else {
            customerUuid = ensureCustomer(db, order.customer, now);
            if (customerUuid) customerUuids.insert(key, *customerUuid);
        }

        // What the customer already paid is part of the record: it is kept with the rest.
        OrdersCompanion row = OrderRowMapper::dataColumns(order, customerUuid, now);
        row.uuid = orderUuid;
        row.publicId = nullIfEmpty(order.id);
        db.insert(orders, row);

        for (const OrderItem &item : order.items) {
            OrderItemsCompanion line;
            line.uuid = RowHelpers::rowUuid();
            line.orderUuid = orderUuid;
            line.name = item.name;
            line.service = serviceTypeName(item.service);
            line.price = item.price;
            line.quantityLabel = item.quantityLabel;
            line.iconCodePoint = qint64(orderItemIconCodePoint(item.icon));
            line.imageUrlsJson = QStringLiteral("[]");
            line.updatedAt = now;
            db.insert(items, line);
        }
    }
}

void importBranches(DbConnection &db, const std::vector<Json> &elements, const QDateTime &now) {
    static const BranchesTable table;
    for (const Json &element : elements) {
        const Branch branch = Branch::fromJson(element);
        const BranchesCompanion row = BranchRowMapper::toCompanion(branch, RowHelpers::rowUuid(), now);
        db.insert(table, row);
    }
}

void importStaff(DbConnection &db, const std::vector<Json> &elements, const QDateTime &now) {
    static const StaffMembersTable table;
    for (const Json &element : elements) {
        const StaffMember member = StaffMember::fromJson(element);
        StaffMembersCompanion row = StaffMemberRowMapper::toCompanion(member, RowHelpers::rowUuid(), now);
        // Imported members keep the default branch, as older versions had none.
        row.branchPublicId = ColumnValue<QString>::absent();
        db.insert(table, row);
        for (const AttendanceLog &log : member.attendance) insertLog(db, log, *row.uuid.value(), now);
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

void importOutbox(DbConnection &db, const std::vector<Json> &elements) {
    for (const Json &element : elements) {
        std::optional<QString> publicId;
        if (const auto id = element.find("id"); id != element.end() && !id->is_null()) publicId = json::anyToText(*id);
        RowHelpers::logOp(db, QStringLiteral("orders"), element, publicId, QStringLiteral("create"));
    }
}

void importAll(DbConnection &db, const LegacyData &data, const QDateTime &now) {
    QHash<QString, QString> customerUuids;
    for (const Json &element : data.customers) {
        const Customer customer = Customer::fromJson(element);
        if (!customer.hasIdentity()) continue;
        customerUuids.insert(customerKey(customer), insertCustomer(db, customer, now));
    }
    importOrders(db, data.orders, customerUuids, now);
    importBranches(db, data.branches, now);
    importStaff(db, data.staff, now);
    for (const Json &element : data.attendance) insertLog(db, AttendanceLog::fromJson(element), std::nullopt, now);
    if (data.shopProfile) importShopProfile(db, *data.shopProfile, now);
    importOutbox(db, data.outbox);
    queries::setStateValue(db, state_keys::kPrefsMigrated, QStringLiteral("1"));
}

} // namespace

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
    const QDateTime now = Clock::now();

    auto import = [data = std::move(data), now](DbConnection &c) { importAll(c, data, now); };
    auto written = db.transaction(std::move(import));
    co_await written;
    co_return true;
}

} // namespace corvela
