#include "fake_routes.h"

namespace corvela::test::routes {

namespace {

bool isWrite(const QString &method) {
    return method == QLatin1String("POST") || method == QLatin1String("PUT") || method == QLatin1String("PATCH") ||
           method == QLatin1String("DELETE");
}

} // namespace

// As the real server enforces access: only the owner changes what is the whole shop's
// (branches, staff, the profile, the colours, the attendance rules). Staff still clock
// in and out and record their own attendance.
std::optional<Reply> ownerOnly(const Call &call) {
    if (call.user.role == QLatin1String("OWNER") || !isWrite(call.request.method)) return std::nullopt;
    const QStringList &s = call.segments;
    if (s.value(0) != QLatin1String("shop")) return std::nullopt;
    const QString area = s.value(1);
    const bool shopWide = (s.size() == 1) || (area == QLatin1String("appearance") && s.size() == 2) ||
                          (area == QLatin1String("branches")) ||
                          (area == QLatin1String("staff") && s.value(2) != QLatin1String("attendance")) ||
                          (area == QLatin1String("attendance") && s.value(2) == QLatin1String("settings"));
    if (!shopWide) return std::nullopt;
    return error(403, QStringLiteral("Only the shop owner can change this."));
}

} // namespace corvela::test::routes
