#pragma once

#include <QString>

namespace corvela {

// Identifier of the main branch; orders and staff without a branch belong to it.
inline const QString kMainBranchId = QStringLiteral("BR-MAIN");

} // namespace corvela
