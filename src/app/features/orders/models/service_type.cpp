/*
 * Names and labels the services and reads a line's comma-separated service code in two halves:
 * serviceFromName takes the first part and extraServicesFromCode the rest. Both go through
 * serviceTypeFromName, which compares with the names that serviceTypeName writes, so labels such
 * as "Dry Clean" are not recognised.
 */
#include "features/orders/models/service_type.h"

#include <QDebug>
#include <QStringList>

namespace corvela {

QString serviceTypeName(ServiceType type) {
    switch (type) {
    case ServiceType::washAndFold: return QStringLiteral("washAndFold");
    case ServiceType::dryClean: return QStringLiteral("dryClean");
    case ServiceType::ironing: return QStringLiteral("ironing");
    case ServiceType::specialCare: return QStringLiteral("specialCare");
    }
    return QStringLiteral("washAndFold");
}

QString serviceTypeLabel(ServiceType type) {
    switch (type) {
    case ServiceType::washAndFold: return QStringLiteral("Wash & Fold");
    case ServiceType::dryClean: return QStringLiteral("Dry Clean");
    case ServiceType::ironing: return QStringLiteral("Ironing");
    case ServiceType::specialCare: return QStringLiteral("Special Care");
    }
    return QStringLiteral("Wash & Fold");
}

std::optional<ServiceType> serviceTypeFromName(const QString &name) {
    for (ServiceType type : kServiceTypes)
        if (name == serviceTypeName(type)) return type;
    return std::nullopt;
}

ServiceType serviceFromName(const std::optional<QString> &code) {
    const QString text = code.value_or(QString());
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    // Without a comma the whole text is the first part. An absent code gives an empty one, which
    // names no service and falls back to washAndFold.
    const QString first = (comma < 0 ? text : text.left(comma)).trimmed();
    return serviceTypeFromName(first).value_or(ServiceType::washAndFold);
}

QList<ServiceType> extraServicesFromCode(const std::optional<QString> &code) {
    const QStringList parts = code.value_or(QString()).split(QLatin1Char(','));
    QList<ServiceType> extras;
    // Starts at 1 because part 0 is the main service. "dryClean, ironing,other" yields ironing
    // alone: spaces are trimmed and unknown parts dropped, while a repeated service is kept twice.
    // An absent code splits into one empty part, so the loop does not run.
    for (qsizetype i = 1; i < parts.size(); ++i)
        if (auto type = serviceTypeFromName(parts[i].trimmed())) extras.append(*type);
    return extras;
}

QDebug operator<<(QDebug debug, ServiceType type) {
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << "ServiceType." << serviceTypeName(type);
    return debug;
}

} // namespace corvela
