/*
 * Checks a simulated run by setting the user's saves, kept in run.model, against the lists in
 * AppData, the local database and the fake server. listed() and readStored() bring the first two
 * into one shape, Shown, which compare() walks; Comparison holds the field tests, and the server
 * check reuses its settings part. The operation check works from other data: it matches the logged
 * operations with the requests and applied keys the server recorded. Mismatches go to run.fault as
 * text. The local check comes first in check() because it flushes queued writes before the server
 * and the operation log are looked at.
 */
#include "schedule_run.h"

#include "core/db/branch_row_mappers.h"
#include "core/db/customer_row_mappers.h"
#include "core/db/db_queries.h"
#include "core/db/state_keys.h"
#include "core/json/json_read.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/orders/data/remote_orders_service.h"
#include "features/settings/data/appearance_repository.h"
#include "features/settings/data/drift_shop_profile_repository.h"
#include "features/staff/data/drift_staff_repository.h"

namespace corvela::test {

using namespace schedule;

namespace {

// Gives an empty string for a missing key, a null or a value of another type, so a caller cannot
// tell an absent field from an empty one. Where that matters, as with addresses and check-out
// times, optionalJsonText is used instead.
QString jsonText(const Json &record, const char *key) {
    if (!record.is_object()) return {};
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Returns the identifier of the first customer on the server with this phone. No match gives
// nullopt rather than an empty string, so that checkOperations can fall back to the operation's
// own identifier with value_or.
std::optional<QString> serverIdOfPhone(const FakeShop &shop, const QString &phone) {
    // Without this, an empty phone would match the first record that has no phone, since jsonText
    // gives an empty string for it.
    if (phone.isEmpty()) return std::nullopt;
    for (const Json &record : shop.customers)
        if (jsonText(record, "phone") == phone) return jsonText(record, "id");
    return std::nullopt;
}

// Keeps absence apart from emptiness: a missing key or a JSON null gives nullopt, while "" gives
// an empty string. This lets the result be compared directly with optional model fields such as a
// customer's address.
std::optional<QString> optionalJsonText(const Json &record, const char *key) {
    if (!record.is_object()) return std::nullopt;
    const auto it = record.find(key);
    if (it == record.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// One queued operation as read from test_op_seen. checkOperations fills it by position from the
// query's columns, so the order of these fields must follow the order of the SELECT.
struct SeenOp {
    QString domain;
    QString publicId;
    QString verb;
    QString phone; // a customer's, as the row first held it
};

// One order as a screen or the database shows it, in the terms the user saved it.
struct OrderSeen {
    // seen() and readStored() fill these fields by position, so a field added or moved here has to
    // be added or moved in both.
    OrderStatus status = OrderStatus::Pending;
    std::optional<QString> notes;
    double amount = 0;
    double paid = 0;
    qsizetype items = 0;
    QString customerPhone; // empty for a walk-in
    bool guest = false;
};

// What a source shows of the user's records: the lists the screens read, or the database.
struct Shown {
    // Keyed by order identifier, so a second record with the same identifier replaces the first
    // here; orderCount is what still reveals it.
    QHash<QString, OrderSeen> orders;
    qsizetype orderCount = 0; // a record shown twice counts twice
    QList<Customer> customers;
    // Left unset when the source has no profile, which is a fault only if the user saved one.
    std::optional<ShopProfile> profile;
    QList<Branch> branches;
    std::optional<QString> colours;
};

// The user's facts against one source; `where` names it in the faults.
struct Comparison {
    // Held by reference, so a Comparison must not outlive the run whose model it was given.
    const ShopModel &model;
    std::function<void(const QString &)> fault;

    // Tests one order the user made. A deleted order must be absent from the source, and nothing
    // more is compared for it; for a live one each differing field raises its own fault.
    void order(const QString &id, const std::optional<OrderSeen> &got, const QString &where) const {
        const ShopModel::OrderFacts &want = model.orders[id];
        if (want.deleted) {
            if (got) fault(QStringLiteral("deleted order %1 came back in %2").arg(id, where));
            return;
        }
        // Stops here because the tests below dereference got.
        if (!got) return fault(QStringLiteral("order %1 is lost from %2").arg(id, where));
        if (got->status != want.status)
            fault(QStringLiteral("order %1: %2 shows status %3, %4 made")
                      .arg(id, where, orderStatusName(got->status), orderStatusName(want.status)));
        if (got->notes != want.notes)
            fault(QStringLiteral("order %1: %2 shows notes %3, %4 made").arg(id, where, text(got->notes), text(want.notes)));
        // The sums are doubles and go through same() instead of ==. Items are compared by number
        // only, so a changed item shows up through the amount.
        if (!same(got->amount, want.amount) || got->items != want.items)
            fault(QStringLiteral("order %1: %2 shows another amount or items").arg(id, where));
        if (!same(got->paid, want.paid))
            fault(QStringLiteral("order %1: %2 shows %3 paid, %4 made").arg(id, where).arg(got->paid).arg(want.paid));
        // A walk-in has no phone to compare, so the order must be marked as a guest's instead.
        // With an empty phone wanted, a guest order passes and a named customer's fails; with a
        // phone wanted, only the same phone passes.
        if (want.customerPhone.isEmpty() ? !got->guest : got->customerPhone != want.customerPhone)
            fault(QStringLiteral("order %1: %2 shows customer %3, %4 made")
                      .arg(id, where, got->guest ? QStringLiteral("Guest") : got->customerPhone, want.customerPhone));
    }

    // Works from the user's customers outwards: each must be in the source exactly once. Customers
    // that only the source holds are not reported here.
    void customers(const QList<Customer> &got, const QString &where) const {
        // Grouped by phone, not identifier, since the model keys its customers that way. The
        // pointers lead into got, which must stay unchanged while they are used.
        QHash<QString, QList<const Customer *>> byPhone;
        for (const Customer &c : got) byPhone[c.phone] << &c;
        for (auto it = model.customers.cbegin(); it != model.customers.cend(); ++it) {
            const QList<const Customer *> found = byPhone.value(it.key());
            // Covers both loss and duplication: a phone not in the hash yields an empty list and
            // is reported as 0 times, and two records with one phone as 2 times.
            if (found.size() != 1) {
                fault(QStringLiteral("customer %1 is in %2 %3 times").arg(it.key(), where).arg(found.size()));
                continue;
            }
            if (found[0]->name != it->name || found[0]->address != it->address)
                fault(QStringLiteral("customer %1: %2 shows %3 at %4, %5 at %6 saved")
                          .arg(it.key(), where, found[0]->name, text(found[0]->address), it->name, text(it->address)));
        }
    }

    // Compares only what the user has saved: an unset profile or colours in the model skips that
    // test. The server check calls this too, with values parsed from the server's records.
    void settings(const std::optional<ShopProfile> &profile, const QList<Branch> &branches,
                  const std::optional<QString> &colours, const QString &where) const {
        if (model.profile && (!profile || profile->location != model.profile->location ||
                              profile->operatingHours != model.profile->operatingHours ||
                              profile->shopName != model.profile->shopName))
            fault(QStringLiteral("%1 shows the profile at %2, %3 saved")
                      .arg(where, profile ? profile->location : QStringLiteral("none"), model.profile->location));
        for (auto it = model.branches.cbegin(); it != model.branches.cend(); ++it) {
            // Counted over the whole list instead of stopping at the first match, so that a branch
            // listed twice is reported as well as one that is missing.
            int found = 0;
            for (const Branch &b : branches) {
                if (b.id != it.key()) continue;
                ++found;
                if (b.name != it->name || b.address != it->address)
                    fault(QStringLiteral("branch %1: %2 shows %3 at %4, %5 at %6 saved")
                              .arg(it.key(), where, b.name, b.address, it->name, it->address));
            }
            if (found != 1) fault(QStringLiteral("branch %1 is in %2 %3 times").arg(it.key(), where).arg(found));
        }
        // An unset optional differs from any string, so a source without colours fails here once
        // the user has saved some.
        if (model.colours && colours != colourText(*model.colours))
            fault(QStringLiteral("%1 shows the colours %2, %3 saved")
                      .arg(where, colours.value_or(QStringLiteral("none")), colourText(*model.colours)));
    }
};

// Reads the customer through a pointer, so the order must have one. A guest needs both an empty
// identifier and isGuest(); readStored() applies the matching rule to a database row.
OrderSeen seen(const Order &order) {
    return {order.status,         order.notes, order.amount, order.amountPaid, order.items.size(),
            order.customer->phone, order.customer->id.isEmpty() && order.customer->isGuest()};
}

Shown listed() {
    Shown s;
    for (const Order &order : AppData::orders().orders()) s.orders.insert(order.id, seen(order));
    // Taken from the list itself, not from s.orders, whose keys would hide a duplicate.
    s.orderCount = AppData::orders().orders().size();
    s.customers = AppData::customers().customers();
    s.profile = AppData::shop().shop();
    s.branches = AppData::branches().branches();
    s.colours = colourText(*AppData::appearance().appearance());
    return s;
}

// Every record the user saved, as they saved it, and no order they did not make.
void compare(ScheduleShop::Run &run, const Shown &shown, const QString &where) {
    const ShopModel &m = run.model;
    const Comparison compare{m, [&run](const QString &what) { run.fault(what); }};
    // The number of orders the source ought to show, built up over both loops. With three orders
    // made here, one of them deleted, and one of the other counter's showing, it reaches 3; a
    // source that lists one of those twice shows 4 and fails the count below.
    int live = 0;
    for (auto it = m.orders.cbegin(); it != m.orders.cend(); ++it) {
        const auto got = shown.orders.constFind(it.key());
        // The order of a discarded create stays until a refresh finds the server without it.
        // So does one of this device's that another counter deleted, until a complete refresh.
        if (it.key() == run.orphanOrder || run.other.goneHere.contains(it.key())) {
            // Such an order may lawfully be present or gone, so it is counted only if it shows,
            // and its fields are not compared.
            live += got != shown.orders.cend();
            continue;
        }
        // A deleted order adds nothing, so one that comes back fails both its own test and the
        // count.
        live += !it->deleted;
        compare.order(it.key(), got == shown.orders.cend() ? std::nullopt : std::optional<OrderSeen>(*got), where);
    }
    // The other counter's orders, as the last refresh that took them found them.
    for (const QString &id : std::as_const(run.other.made)) {
        const auto got = shown.orders.constFind(id);
        const auto want = run.other.shown.constFind(id);
        // Set where a refresh could not settle whether the order should still show, for instance
        // after it failed part way. Presence and absence then both pass.
        const bool either = run.other.eitherWay.contains(id);
        if (got == shown.orders.cend()) {
            // Absence is a fault only if a refresh had recorded the order; one that no refresh has
            // brought yet is rightly missing.
            if (want != run.other.shown.cend() && !either)
                run.fault(QStringLiteral("the other counter's order %1 is lost from %2").arg(id, where));
            continue;
        }
        // Counted before the tests below, so an order that should not show raises its own fault
        // without also upsetting the total.
        ++live;
        if (want == run.other.shown.cend() || either) {
            if (!either) run.fault(QStringLiteral("the other counter's order %1 shows in %2, no refresh took it").arg(id, where));
            continue;
        }
        if (got->status != want->status || !same(got->paid, want->paid) || !same(got->amount, want->amount) ||
            got->customerPhone != want->customerPhone)
            run.fault(QStringLiteral("the other counter's order %1: %2 shows %3 paid %4 of %5, the refresh found %6 paid %7 of %8")
                          .arg(id, where, orderStatusName(got->status))
                          .arg(got->paid)
                          .arg(got->customerPhone)
                          .arg(orderStatusName(want->status))
                          .arg(want->paid)
                          .arg(want->customerPhone));
    }
    if (shown.orderCount != qsizetype(live))
        run.fault(QStringLiteral("%1 shows %2 orders, %3 made here and taken from the other counter").arg(where).arg(shown.orderCount).arg(live));
    compare.customers(shown.customers, where);
    compare.settings(shown.profile, shown.branches, shown.colours, where);
}

// What the database holds, read in one job on the worker.
Shown readStored() {
    // Fills the same Shown as listed(), but from rows passed through the row mappers, so that one
    // compare() serves both sources.
    auto read = [](DbConnection &c) {
        Shown s;
        const QHash<QString, CustomerRow> customers = queries::customersByUuid(c);
        const ItemRowsByOrder items = queries::liveItemsByOrder(c);
        const std::vector<OrderRow> orders = queries::allOrders(c);
        s.orderCount = qsizetype(orders.size());
        for (const OrderRow &row : orders) {
            // An order row may name no customer, or one whose row is not found; both end as
            // constEnd(), and known is then false.
            const auto customer = row.customerUuid ? customers.constFind(*row.customerUuid) : customers.constEnd();
            const bool known = customer != customers.constEnd();
            const Customer model = known ? CustomerRowMapper::toModel(*customer) : Customer();
            // The stored form of a guest is a customer row without a public identifier. An order
            // with no customer row at all does not count as a guest's, so it fails the comparison
            // if the user saved a walk-in.
            s.orders.insert(row.publicId.value_or(QString()),
                            {orderStatusFromName(row.status), row.notes, row.amount, row.amountPaid,
                             qsizetype(items.value(row.uuid).size()), model.phone,
                             known && !customer->publicId && model.isGuest()});
        }
        for (const CustomerRow &row : queries::allCustomers(c)) s.customers << CustomerRowMapper::toModel(row);
        const auto profiles = c.selectRows<ShopProfileRow>(QStringLiteral("SELECT * FROM \"shop_profile_table\""));
        // An empty table leaves the profile unset, which settings() reports as "none" if the user
        // had saved one.
        if (!profiles.empty()) s.profile = ShopProfileRowMapper::toModel(profiles.front());
        for (const BranchRow &row : queries::allBranches(c)) s.branches << BranchRowMapper::toModel(row);
        if (const std::optional<QString> stored = queries::stateValue(c, state_keys::kShopAppearance))
            s.colours = colourText(ShopAppearance::fromJson(json::parseObjectText(*stored, QStringLiteral("The colours"))));
        return s;
    };
    return runTask(AppData::db().read(std::move(read)));
}

} // namespace

// A manager's edit of a customer made here that no order has taken to the server yet
// waits for one.
bool ScheduleShop::heldForAnOrder(const Run &run, const QString &domain, const QString &publicId) {
    // Applies only when the run's day belongs to staff, and only to customers; other operations
    // are never excused this way.
    if (!run.model.staffDay || domain != QLatin1String("customers")) return false;
    // Once the server has a record under this identifier, the edit has nothing left to wait for
    // and must have been applied.
    return !serverRecord(shop().customers, publicId).is_object();
}

// checkServer expects the orders here to be on the server and checkOperations expects queued
// operations to be applied, so this suits a run whose queue has drained. checkLocal has no such
// need.
void ScheduleShop::check(Run &run) {
    checkLocal(run);
    checkServer(run);
    checkOperations(run);
}

void ScheduleShop::checkLocal(Run &run) {
    checkLists(run);
    checkDatabase(run);
}

// Every edit the user made shows in the lists the screens read.
void ScheduleShop::checkLists(Run &run) {
    compare(run, listed(), QStringLiteral("the list"));
    const ShopModel &m = run.model;
    for (const QString &id : m.staff)
        if (!AppData::staff().byId(id)) run.fault(QStringLiteral("staff member %1 is lost").arg(id));
    // The model maps a shift's identifier to whether it was closed. A log with a check-out time
    // where the model says false is a fault, and so is the reverse.
    for (auto it = m.shifts.cbegin(); it != m.shifts.cend(); ++it) {
        bool found = false;
        for (const AttendanceLog &log : AppData::staff().attendance()) {
            if (log.id != it.key()) continue;
            found = true;
            if (log.checkOut.has_value() != it.value())
                run.fault(QStringLiteral("shift %1: %2 stored").arg(it.key(), log.checkOut ? QStringLiteral("closed") : QStringLiteral("open")));
        }
        if (!found) run.fault(QStringLiteral("shift %1 is lost").arg(it.key()));
    }
}

// Every edit the user made is in the database once the writes queued so far are stored.
void ScheduleShop::checkDatabase(Run &run) {
    flushPastAFailedTrip();
    compare(run, readStored(), QStringLiteral("the database"));
}

// The server holds what this computer holds.
void ScheduleShop::checkServer(Run &run) {
    FakeShop &s = shop();
    QSet<QString> serverOrders;
    for (const Json &record : s.orders) serverOrders.insert(jsonText(record, "id"));
    QSet<QString> localOrders;
    for (const Order &local : AppData::orders().orders()) {
        localOrders.insert(local.id);
        const Json stored = serverRecord(s.orders, local.id);
        // Skipped without a fault because the set differences further down report an order the
        // server lacks.
        if (!stored.is_object()) continue;
        // Converted to the app's own Order first, so both sides are compared in the same terms.
        const Order server = RemoteOrdersService::orderFromBackend(stored);
        if (server.status != local.status || server.notes != local.notes || !same(server.amount, local.amount) ||
            server.items.size() != local.items.size())
            run.fault(QStringLiteral("order %1 differs: %2 %3 here, %4 %5 on the server")
                          .arg(local.id, orderStatusName(local.status), text(local.notes), orderStatusName(server.status),
                               text(server.notes)));
        if (!same(server.amountPaid, local.amountPaid))
            run.fault(QStringLiteral("order %1: paid %2 here, %3 on the server").arg(local.id).arg(local.amountPaid).arg(server.amountPaid));
        // Compares identifiers, so an order still naming a customer by one that the server does
        // not use is caught even when name and phone agree.
        if (server.customer->id != local.customer->id)
            run.fault(QStringLiteral("order %1: customer \"%2\" here, \"%3\" on the server")
                          .arg(local.id, local.customer->id, server.customer->id));
    }
    // The order of a discarded create stays here alone, and one deleted on another counter
    // until a complete refresh.
    localOrders.remove(run.orphanOrder);
    // Taking these out excuses them from having to be on the server, but not from being there: one
    // that the server still holds is then reported as only on the server.
    for (const QString &id : std::as_const(run.other.goneHere)) localOrders.remove(id);
    // With A and B here and B and C on the server, this line reports A and the next one C.
    for (const QString &id : localOrders - serverOrders) run.fault(QStringLiteral("order %1 never reached the server").arg(id));
    for (const QString &id : serverOrders - localOrders) run.fault(QStringLiteral("order %1 is only on the server").arg(id));

    QSet<QString> serverCustomers;
    QHash<QString, int> serverPhones;
    for (const Json &record : s.customers) {
        serverCustomers.insert(jsonText(record, "id"));
        ++serverPhones[jsonText(record, "phone")];
    }
    // Two records with one phone mean that a customer was created twice on the server, even if
    // each has its own identifier.
    for (auto it = serverPhones.cbegin(); it != serverPhones.cend(); ++it)
        if (it.value() > 1) run.fault(QStringLiteral("%1 customers of phone %2 on the server").arg(it.value()).arg(it.key()));
    // A staff member's customers reach the server only inside an order, and the manager's
    // edits of them after it.
    QSet<QString> named;
    // Gathers the customers that orders here refer to. For those made by staff, this decides
    // whether the server should have them yet.
    for (const Order &local : AppData::orders().orders())
        if (!local.customer->id.isEmpty()) named.insert(local.customer->id);
    QSet<QString> localCustomers;
    QSet<QString> sentCustomers;
    for (const Customer &local : AppData::customers().customers()) {
        localCustomers.insert(local.id);
        // A customer added by a cashier and used in no order is not expected on the server. They
        // stay in localCustomers, so they are not reported as unknown here should the server have
        // them after all.
        if ((run.model.staffDay || run.model.madeByStaff.contains(local.phone)) && !named.contains(local.id)) continue;
        sentCustomers.insert(local.id);
        const Json stored = serverRecord(s.customers, local.id);
        if (!stored.is_object()) continue;
        if (jsonText(stored, "name") != local.name || jsonText(stored, "phone") != local.phone ||
            optionalJsonText(stored, "address") != local.address)
            run.fault(QStringLiteral("customer %1 differs: %2 at %3 here, %4 at %5 on the server")
                          .arg(local.id, local.name, text(local.address), jsonText(stored, "name"),
                               text(optionalJsonText(stored, "address"))));
    }
    // Uses the narrower set, of customers due on the server, while the reverse test below uses all
    // the local ones.
    for (const QString &id : sentCustomers - serverCustomers)
        run.fault(QStringLiteral("customer \"%1\" never reached the server").arg(id));
    for (const QString &id : serverCustomers - localCustomers)
        run.fault(QStringLiteral("customer \"%1\" is only on the server").arg(id));

    QSet<QString> serverStaff;
    for (const Json &record : s.staff) serverStaff.insert(jsonText(record, "id"));
    QSet<QString> localStaff;
    for (const StaffMember &member : AppData::staff().members()) localStaff.insert(member.id);
    // Only the identifiers are compared, so a difference in a member's other details does not show
    // here.
    if (serverStaff != localStaff) run.fault(QStringLiteral("the staff differ"));

    QHash<QString, bool> serverShifts;
    for (const Json &record : s.attendance)
        serverShifts.insert(jsonText(record, "id"), optionalJsonText(record, "checkOut").has_value());
    QHash<QString, bool> localShifts;
    for (const AttendanceLog &log : AppData::staff().attendance()) localShifts.insert(log.id, log.checkOut.has_value());
    // Equal hashes need the same identifiers and the same open or closed state, so a missing, an
    // extra and a wrongly closed shift all end in this one fault.
    if (serverShifts != localShifts) run.fault(QStringLiteral("the shifts differ"));

    // The shop's settings as the user last saved them.
    const ShopProfile profile = ShopProfile::fromJson(s.profile);
    QList<Branch> branches;
    for (const Json &record : s.branches) branches << Branch::fromJson(record);
    // An empty object on the server is read as no colours saved, not as a set of defaults.
    const std::optional<QString> colours =
        s.appearance.is_object() && !s.appearance.empty()
            ? std::optional<QString>(colourText(ShopAppearance::fromJson(s.appearance)))
            : std::nullopt;
    const Comparison compare{run.model, [&run](const QString &what) { run.fault(what); }};
    compare.settings(profile, branches, colours, QStringLiteral("the server"));
    // settings() looks only for the branches the user saved, so an extra one on the server would
    // pass it; the count catches that.
    if (s.branches.size() != size_t(AppData::branches().branches().size()))
        run.fault(QStringLiteral("%1 branches here, %2 on the server")
                      .arg(AppData::branches().branches().size())
                      .arg(s.branches.size()));
}

// Each operation applied once, sent as often as its attempts say, and none of a
// blocked record sent.
void ScheduleShop::checkOperations(Run &run) {
    QHash<QString, SeenOp> seen;
    QHash<QString, int> attempts;
    // Fills the two hashes above by reference, so they may be used only after runTask has returned
    // below.
    auto read = [&seen, &attempts](DbConnection &c) {
        // IFNULL turns a missing identifier or phone into an empty string; a NULL would not hold
        // the QString that std::get asks for.
        c.query(QStringLiteral("SELECT op_id, domain, IFNULL(public_id, ''), verb, IFNULL(phone, '') FROM test_op_seen"), {},
                [&](PreparedStatement &row) {
                    const auto textAt = [&row](int column) { return std::get<QString>(row.value(column)); };
                    seen.insert(textAt(0), {textAt(1), textAt(2), textAt(3), textAt(4)});
                });
        // An operation can have several rows here, and its highest count is the one compared with
        // the requests sent.
        c.query(QStringLiteral("SELECT op_id, MAX(attempts) FROM test_op_attempts GROUP BY op_id"), {},
                [&](PreparedStatement &row) {
                    attempts.insert(std::get<QString>(row.value(0)), int(std::get<qint64>(row.value(1))));
                });
    };
    runTask(AppData::db().read(read));

    QHash<QString, int> sent;
    const QList<RecordedRequest> requests = server.requests();
    // Requests without a key cannot be traced to an operation and are left out; the profile rows
    // among them are counted at the end.
    for (const RecordedRequest &r : requests)
        if (!r.idempotencyKey.isEmpty()) ++sent[r.idempotencyKey];

    QSet<QString> applied;
    for (const QString &key : server.appliedKeys()) {
        // The other counter's own.
        if (key.startsWith(kOtherCounterKeys)) continue;
        if (applied.contains(key)) run.fault(QStringLiteral("operation %1 applied twice").arg(key));
        applied.insert(key);
        // Catches a key the server accepted although this device never logged an operation for it.
        if (!seen.contains(key)) run.fault(QStringLiteral("the server applied %1, which was never queued").arg(key));
    }
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        // Rows sent without a key are counted below.
        if (it->domain == QLatin1String("shop")) continue;
        const QString what = QStringLiteral("%1 %2 of %3 (%4)").arg(it->domain, it->verb, it->publicId, it.key());
        // A staff session's order that first brought a customer to the server, under an
        // identifier of the server's, took the place of the create queued for them. Found by
        // phone: a later new customer may be given the identifier set free.
        const bool replacedByOrder = run.otherSessionSeen && it->domain == QLatin1String("customers") &&
                                     it->verb == QLatin1String("create") &&
                                     serverIdOfPhone(shop(), it->phone).value_or(it->publicId) != it->publicId;
        // An operation may stay unapplied if it waits for an order, if a staff session's order
        // took its place, or if it is the discarded payment or belongs to the discarded create.
        if (!applied.contains(it.key()) && !heldForAnOrder(run, it->domain, it->publicId) && !replacedByOrder &&
            it.key() != run.discardKey && it.key() != run.orphanKey && it.key() != run.orphanEditKey)
            run.fault(QStringLiteral("never applied: ") + what);
        // A request a quit cut off may never have left.
        const int unsent = attempts.value(it.key()) - sent.value(it.key());
        // More requests than counted attempts is always a fault. Fewer is allowed up to the number
        // a quit cut off: with 3 attempts, 2 requests and 1 cut off, unsent is 1 and passes; with
        // 4 requests it is -1 and fails.
        if (unsent < 0 || unsent > run.cutAttempts.value(it.key()))
            run.fault(QStringLiteral("%1 attempts counted, %2 sent: %3")
                          .arg(attempts.value(it.key()))
                          .arg(sent.value(it.key()))
                          .arg(what));
    }
    if (run.refusedAt >= 0) {
        // Looks at the requests strictly between the refusal and the end of the block: refused at
        // 4 and blocked until 9, it reads 5 to 8.
        for (qsizetype i = run.refusedAt + 1; i < run.blockedUntil && i < requests.size(); ++i) {
            // The refused row itself goes again when a quit cut its answer off.
            if (requests[i].idempotencyKey == run.refusedKey) continue;
            // A request with no key, or with the other counter's, finds nothing in seen and gives
            // an empty SeenOp, whose domain is not "orders", so it is passed over.
            const SeenOp op = seen.value(requests[i].idempotencyKey);
            if (op.domain == QLatin1String("orders") && op.publicId == *run.refusedOrder)
                run.fault(QStringLiteral("a %1 of the blocked order %2 was sent").arg(op.verb, op.publicId));
        }
    }

    // A row sent without a key goes once: sent again, it would put back what it held over
    // a later change made elsewhere.
    int shopRows = 0;
    for (const SeenOp &op : std::as_const(seen)) shopRows += op.domain == QLatin1String("shop");
    // A refusal applied nothing, so its row goes again.
    const int shopSent = shopPuts() - run.profileRefusals;
    // With 3 profile rows queued and one refusal, 4 requests are right: 4 less 1 is 3. A fifth
    // would mean that an answered row was sent again.
    if (shopSent != shopRows) run.fault(QStringLiteral("%1 profile rows queued, %2 sent").arg(shopRows).arg(shopSent));
}

} // namespace corvela::test
