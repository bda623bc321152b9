#pragma once

#include "core/db/table_schema.h"

#include <vector>

namespace corvela {

class DbConnection;

namespace schema {

inline constexpr int kSchemaVersion = 8;

// The nine tables in creation order.
const std::vector<const TableDef *> &allTables();

// Brings a freshly opened connection to the current schema: refuses a file of a newer
// version (StateError, file untouched), switches on WAL and full synchronous commits,
// then creates or upgrades in one transaction together with the version stamp.
void openAndMigrate(DbConnection &db);

} // namespace schema
} // namespace corvela
