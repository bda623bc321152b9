#include "fake_routes.h"

#include "features/staff/models/staff_role.h"

namespace corvela::test::routes {

namespace {

bool isWrite(const QString &method) {
    return method == QLatin1String("POST") || method == QLatin1String("PUT") || method == QLatin1String("PATCH") ||
           method == QLatin1String("DELETE");
}

} // namespace

// As the real server enforces access: only the owner changes what is the whole shop's
// (branches, staff, the profile, the colours, the attendance rules), and the owner or a
// manager its customers. Staff still clock in and out and record their own attendance.
std::optional<Reply> ownerOnly(const Call &call) {
    if (call.user.role == QLatin1String("OWNER") || !isWrite(call.request.method)) return std::nullopt;
    const QStringList &s = call.segments;
    if (s.value(0) != QLatin1String("shop")) return std::nullopt;
    const QString area = s.value(1);
    const bool shopWide = (s.size() == 1) || (area == QLatin1String("appearance") && s.size() == 2) ||
                          (area == QLatin1String("branches")) ||
                          (area == QLatin1String("staff") && s.value(2) != QLatin1String("attendance")) ||
                          (area == QLatin1String("attendance") && s.value(2) == QLatin1String("settings"));
    if (shopWide) return error(403, QStringLiteral("Only the shop owner can change this."));
    // Customers are the owner's and a manager's to change; other staff only name them
    // inside their orders.
    if (area == QLatin1String("customers") && staffRoleFromName(call.user.staffRole) != StaffRole::manager)
        return error(403, QStringLiteral("Access denied"));
    return std::nullopt;
}

} // namespace corvela::test::routes
