/*
 * Deletes the seeded demo records that are still stored exactly as they were seeded, and then sets
 * a marker so that a later call returns at once. Repositories load the stored models, and each is
 * compared with its demo counterpart through a JSON snapshot that leaves out details which do not
 * count as a change. Records named by a queued operation are kept even when they match. The
 * surviving identifiers travel in one Candidates value to a single transaction, which deletes the
 * rows in dependency order and writes the marker last.
 */
#include "core/db/demo_cleanup.h"

#include "core/db/app_database.h"
#include "core/db/db_queries.h"
#include "core/db/db_write_queue.h"
#include "core/db/staff_row_mappers.h"
#include "core/db/state_keys.h"
#include "features/branch/data/demo_seed_branches.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/orders/data/demo_seed_customers.h"
#include "features/orders/data/demo_seed_orders.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/staff/data/demo_seed_staff.h"
#include "features/staff/data/drift_staff_repository.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace corvela {

namespace {

// What the clean-up compares and deletes, gathered on the GUI thread before the
// transaction: each stored record that still equals its demo counterpart.
struct Candidates {
    QStringList orderIds;
    QStringList customerIds;
    QStringList branchIds;
    QStringList staffIds;
    // While false, deleteUnchanged touches neither staff nor attendance logs.
    bool cleanAttendance = false;
    // Row keys of logs that carry no identifier of their own; logSnapshot drops such an id before
    // comparing.
    QSet<QString> localOnlyLogIds;
    // Unassigned demo logs as dumped JSON, so a stored log is matched by one set lookup on its
    // text.
    QSet<QString> demoLogTexts;
};

// "orders" with id "A1" gives "orders:A1"; an operation without a public id gives "orders:null".
// The domain must stay in front, as the attendance check tests the prefix "attendance:".
QString protectionKey(const QString &domain, const std::optional<QString> &publicId) {
    return domain + QLatin1Char(':') + publicId.value_or(QStringLiteral("null"));
}

bool same(const Json &a, const Json &b) { return a.dump() == b.dump(); }

// Cuts the embedded customer down to three fields, so a difference in its other fields does not
// make the order look edited.
Json orderSnapshot(const Order &order) {
    Json json = order.toJson();
    const Json full = json["customer"];
    Json customer = Json::object();
    // A missing field is written as null, so both snapshots have the same keys and absent equals
    // null.
    for (const char *key : {"id", "name", "phone"}) customer[key] = full.contains(key) ? full[key] : Json(nullptr);
    json["customer"] = std::move(customer);
    return json;
}

// An id that is only the row key would never equal the demo's, so it is erased; an id recorded in
// the session stays and must match.
Json logSnapshot(const AttendanceLog &log, const QSet<QString> &localOnly) {
    Json json = log.toJson();
    if (const auto id = json.find("id"); id != json.end() && id->is_string() &&
                                         localOnly.contains(QString::fromStdString(id->get<std::string>())))
        json.erase("id");
    return json;
}

// Rebuilds the attendance list from log snapshots without staffId, so logs are compared by content
// and order. One added, removed or edited log makes the member differ.
Json staffSnapshot(const StaffMember &member, const QSet<QString> &localOnly) {
    Json json = member.toJson();
    Json logs = Json::array();
    for (const AttendanceLog &log : member.attendance) {
        Json entry = logSnapshot(log, localOnly);
        entry.erase("staffId");
        logs.push_back(std::move(entry));
    }
    json["attendance"] = std::move(logs);
    return json;
}

// Rows whose session JSON names no identifier: their model takes the row key instead.
QSet<QString> localOnlyLogIds(const std::vector<AttendanceLogRow> &rows) {
    QSet<QString> out;
    for (const AttendanceLogRow &row : rows) {
        // Parsing without exceptions: malformed text yields a value that is not an object, and the
        // row is skipped below.
        const Json session = Json::parse(row.sessionJson.toStdString(), nullptr, false);
        if (!session.is_object()) continue;
        const auto id = session.find("id");
        if (id == session.end() || id->is_null()) out.insert(row.uuid);
    }
    return out;
}

// The result points into the list and holds only as long as its storage does; null when no entry
// matches.
template <typename T, typename Id> const T *firstWithId(const QList<T> &list, const QString &id, Id idOf) {
    for (const T &item : list)
        if (idOf(item) == id) return &item;
    return nullptr;
}

void deleteOrders(DbConnection &db, const QStringList &ids) {
    static const OrdersTable orders;
    static const OrderItemsTable items;
    for (const QString &id : ids) {
        // Candidates are public ids, while item rows refer to the order's uuid, so the row is
        // looked up first. An order that is gone by now is passed over.
        const std::optional<OrderRow> row = queries::orderByPublicId(db, id);
        if (!row) continue;
        // OrderItemRowMapper::toModel does not carry the image column into the model, so the
        // snapshots cannot show added photos. This check on the rows keeps such an order; only the
        // exact text "[]" counts as no photos.
        bool hasPhotos = false;
        for (const OrderItemRow &item : queries::itemsForOrder(db, row->uuid))
            if (item.imageUrlsJson != QStringLiteral("[]")) hasPhotos = true;
        if (hasPhotos) continue;
        db.deleteWhere(items, QStringLiteral("\"order_uuid\" = ?"), {row->uuid});
        db.deleteWhere(orders, QStringLiteral("\"uuid\" = ?"), {row->uuid});
    }
}

// Must run after deleteOrders: a demo order that is still stored would keep its customer here.
void deleteCustomers(DbConnection &db, const QStringList &ids) {
    static const CustomersTable customers;
    for (const QString &id : ids) {
        const std::optional<CustomerRow> row = queries::customerByPublicId(db, id);
        if (!row) continue;
        // Any order, deleted or not, still needs its customer.
        if (db.scalar(QStringLiteral("SELECT 1 FROM \"orders\" WHERE \"customer_uuid\" = ? LIMIT 1"), {row->uuid}))
            continue;
        db.deleteWhere(customers, QStringLiteral("\"uuid\" = ?"), {row->uuid});
    }
}

void deleteStaff(DbConnection &db, const QStringList &ids) {
    static const StaffMembersTable staff;
    static const AttendanceLogsTable logs;
    for (const QString &id : ids) {
        const auto rows = db.selectRows<StaffMemberRow>(
            QStringLiteral("SELECT * FROM \"staff_members\" WHERE \"public_id\" = ?"), {id});
        if (rows.empty()) continue;
        const QString uuid = rows.front().uuid;
        // Logs go first, found by the member's row key and not by its public id.
        db.deleteWhere(logs, QStringLiteral("\"staff_uuid\" = ?"), {uuid});
        db.deleteWhere(staff, QStringLiteral("\"uuid\" = ?"), {uuid});
    }
}

void deleteUnassignedLogs(DbConnection &db, const Candidates &c) {
    static const AttendanceLogsTable logs;
    for (const AttendanceLogRow &row : queries::allAttendance(db)) {
        // Logs with a member are left to deleteStaff, which removes them together with that
        // member.
        if (row.staffUuid) continue;
        const Json form = logSnapshot(AttendanceLogRowMapper::toModel(row), c.localOnlyLogIds);
        if (c.demoLogTexts.contains(QString::fromStdString(form.dump())))
            db.deleteWhere(logs, QStringLiteral("\"uuid\" = ?"), {row.uuid});
    }
}

void deleteUnchanged(DbConnection &db, const Candidates &c) {
    static const BranchesTable branches;
    deleteOrders(db, c.orderIds);
    deleteCustomers(db, c.customerIds);
    for (const QString &id : c.branchIds) db.deleteWhere(branches, QStringLiteral("\"public_id\" = ?"), {id});
    if (c.cleanAttendance) {
        deleteStaff(db, c.staffIds);
        deleteUnassignedLogs(db, c);
    }
    // Shares the transaction with the deletions, so a failure leaves the marker unset and the next
    // call tries again. It is also written when queued operations held records back; those are not
    // examined again.
    queries::setStateValue(db, state_keys::kDemoCleanup, QStringLiteral("1"));
}

} // namespace

QCoro::Task<void> removeUnchangedDemoData(AppDatabase &db) {
    auto marker = db.stateValue(state_keys::kDemoCleanup);
    if (co_await marker == QStringLiteral("1")) co_return;

    DbWriteQueue queue(db);
    auto loadOrders = DriftOrdersRepository::load(db, queue);
    const std::unique_ptr<DriftOrdersRepository> orders = co_await loadOrders;
    auto loadCustomers = DriftCustomersRepository::load(db, queue);
    const std::unique_ptr<DriftCustomersRepository> customers = co_await loadCustomers;
    auto loadBranches = DriftBranchesRepository::load(db, queue);
    const std::unique_ptr<DriftBranchesRepository> branches = co_await loadBranches;
    auto loadStaff = DriftStaffRepository::load(db, queue);
    const std::unique_ptr<DriftStaffRepository> staff = co_await loadStaff;

    auto readOps = db.pendingOps();
    QSet<QString> protectedKeys;
    bool attendanceQueued = false;
    // A queued operation means someone touched the record, even if its content equals the demo
    // again.
    for (const OpLogEntry &op : co_await readOps) {
        const QString key = protectionKey(op.domain, op.publicId);
        if (key.startsWith(QStringLiteral("attendance:"))) attendanceQueued = true;
        protectedKeys.insert(key);
    }
    const auto isProtected = [&](const char *domain, const QString &id) {
        return protectedKeys.contains(protectionKey(QString::fromLatin1(domain), id));
    };

    auto readLogs = db.allAttendance();
    Candidates c;
    c.localOnlyLogIds = localOnlyLogIds(co_await readLogs);

    for (const Order &demo : demoSeedOrders()) {
        const Order *stored = firstWithId(orders->orders(), demo.id, [](const Order &o) { return o.id; });
        if (!stored || isProtected("orders", demo.id)) continue;
        if (same(orderSnapshot(*stored), orderSnapshot(demo))) c.orderIds << demo.id;
    }
    for (const Customer &demo : demoSeedCustomers()) {
        const Customer *stored = firstWithId(customers->customers(), demo.id, [](const Customer &x) { return x.id; });
        if (!stored || isProtected("customers", demo.id)) continue;
        if (same(stored->toJson(), demo.toJson())) c.customerIds << demo.id;
    }
    for (const Branch &demo : demoSeedBranches()) {
        const Branch *stored = firstWithId(branches->branches(), demo.id, [](const Branch &b) { return b.id; });
        if (!stored || isProtected("branches", demo.id)) continue;
        if (same(stored->toJson(), demo.toJson())) c.branchIds << demo.id;
    }
    // A queued shift operation may name any member or log: leave all attendance alone.
    c.cleanAttendance = !attendanceQueued;
    if (c.cleanAttendance) {
        for (const StaffMember &demo : demoSeedStaff()) {
            const StaffMember *stored =
                firstWithId(staff->members(), demo.id, [](const StaffMember &m) { return m.id; });
            if (!stored || isProtected("staff", demo.id)) continue;
            if (same(staffSnapshot(*stored, c.localOnlyLogIds), staffSnapshot(demo, c.localOnlyLogIds)))
                c.staffIds << demo.id;
        }
        // Dumped whole, so an id in the demo log is part of the text that a stored log must equal.
        for (const AttendanceLog &log : demoSeedUnassignedAttendance())
            c.demoLogTexts.insert(QString::fromStdString(log.toJson().dump()));
    }

    // The closure owns the candidates; `c` is moved from and must not be used below.
    auto remove = [c = std::move(c)](DbConnection &conn) { deleteUnchanged(conn, c); };
    auto removed = db.transaction(std::move(remove));
    co_await removed;
}

} // namespace corvela
