/*
 * Converts branches to and from JSON, gives each status a stored name and a display label, and
 * derives the main branch from the shop's profile. Writing and reading use the same keys, so a key
 * renamed on one side must be renamed on the other. The JSON form also serves as the payload of
 * logged operations and as the base of what is sent to the server.
 */
#include "features/branch/models/branch.h"

#include "core/clock.h"
#include "core/formatters/formatters.h"
#include "core/json/json_read.h"

#include <QDebug>

namespace corvela {

// These names end up in JSON; if one changes, text written earlier no longer matches and reads
// back as active. A new status needs its own case here and in the label, or it would pass for
// active.
QString branchStatusName(BranchStatus status) {
    return status == BranchStatus::pending ? QStringLiteral("pending") : QStringLiteral("active");
}

QString branchStatusLabel(BranchStatus status) {
    return status == BranchStatus::pending ? QStringLiteral("Pending Approval")
                                           : QStringLiteral("Active");
}

BranchStatus branchStatusFromName(const std::optional<QString> &name) {
    if (name)
        for (BranchStatus status : kBranchStatuses)
            if (*name == branchStatusName(status)) return status;
    return BranchStatus::active;
}

QDebug operator<<(QDebug debug, BranchStatus status) {
    // Restores the caller's quoting and spacing settings on return.
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << "BranchStatus." << branchStatusName(status);
    return debug;
}

Json Branch::toJson() const {
    Json json = Json::object();
    json["id"] = json::str(id);
    json["name"] = json::str(name);
    json["address"] = json::str(address);
    json["phone"] = json::str(phone);
    json["manager"] = json::str(manager);
    json["status"] = json::str(branchStatusName(status));
    json["operatingHours"] = json::str(operatingHours);
    json["joinedDate"] = json::str(joinedDate);
    json["capacity"] = capacity;
    json["openOrders"] = openOrders;
    json["staffCount"] = staffCount;
    json["revenueToday"] = revenueToday;
    // A missing value is written as null, which keeps it apart from a known 0.
    json["utilization"] = utilization ? Json(*utilization) : Json(nullptr);
    return json;
}

Branch Branch::fromJson(const Json &map) {
    json::requireObject(map, "Branch");
    Branch b;
    b.id = json::readString(map, "id");
    b.name = json::readString(map, "name");
    b.address = json::readString(map, "address");
    b.phone = json::readString(map, "phone");
    b.manager = json::readString(map, "manager");
    b.status = branchStatusFromName(json::readOptString(map, "status"));
    b.operatingHours = json::readString(map, "operatingHours");
    b.joinedDate = json::readString(map, "joinedDate");
    b.capacity = json::readInt(map, "capacity");
    b.openOrders = json::readInt(map, "openOrders");
    b.staffCount = json::readInt(map, "staffCount");
    b.revenueToday = json::readDouble(map, "revenueToday");
    b.utilization = json::readOptInt(map, "utilization");
    return b;
}

// Fields the profile says nothing about keep their defaults: active, zero counts and no
// utilization.
Branch Branch::main(const ShopProfile &profile) {
    Branch b;
    b.id = kMainBranchId;
    b.name = QStringLiteral("Main Branch");
    b.address = profile.location;
    b.phone = profile.phone;
    b.manager = profile.ownerName;
    b.operatingHours = profile.operatingHours;
    // Converting to local time first decides the day: 23:30 UTC on 5 March is already 6 March one
    // hour to the east.
    b.joinedDate = Clock::now().toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    return b;
}

QString generateBranchId() { return newEntityId(QStringLiteral("BR")); }

} // namespace corvela
