#pragma once

#include <QList>
#include <QString>

#include <array>
#include <optional>

class QDebug;

namespace corvela {

// The name is stored and transmitted; the label is shown.
enum class ServiceType { washAndFold, dryClean, ironing, specialCare };

inline constexpr std::array<ServiceType, 4> kServiceTypes{
    ServiceType::washAndFold, ServiceType::dryClean, ServiceType::ironing,
    ServiceType::specialCare};

QString serviceTypeName(ServiceType type);  // "dryClean"
QString serviceTypeLabel(ServiceType type); // "Dry Clean"
// The exact, case-sensitive name match, if any.
std::optional<ServiceType> serviceTypeFromName(const QString &name);

// A line's services travel as one code, "dryClean,ironing": the main service first.
// The main service of a code: its first part, trimmed; washAndFold when it names none.
ServiceType serviceFromName(const std::optional<QString> &code);
// The extra services of a code: every later part that names a service, in order.
QList<ServiceType> extraServicesFromCode(const std::optional<QString> &code);

// "ServiceType.dryClean"
QDebug operator<<(QDebug debug, ServiceType type);

} // namespace corvela
