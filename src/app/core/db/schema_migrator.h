#pragma once

#include "core/db/table_schema.h"

#include <QString>

#include <vector>

namespace corvela {

class DbConnection;

namespace schema {

inline constexpr int kSchemaVersion = 9;

// The nine tables in creation order.
const std::vector<const TableDef *> &allTables();

// Indexes for the lookups that would otherwise read a whole table: they hold no value
// of their own, so every file gets them at opening, whatever its version.
struct LookupIndex {
    QString name;
    QString sql;
};
const std::vector<LookupIndex> &lookupIndexes();

// Queued rows whose payload is no JSON object, as the unreadable-payload index holds them.
inline constexpr char kUnreadablePayload[] =
    "CASE WHEN json_valid(\"payload_json\") THEN json_type(\"payload_json\") != 'object' ELSE 1 END";

// The customer named in a queued order's payload, as the order-customer index holds it;
// a lookup must use this same expression to be served by the index.
inline constexpr char kQueuedOrderCustomer[] =
    "CASE WHEN json_valid(\"payload_json\") THEN json_extract(\"payload_json\", '$.customer.id') END";

// Brings a freshly opened connection to the current schema: refuses a file of a newer
// version (StateError, file untouched), switches on WAL and full synchronous commits,
// then creates or upgrades in one transaction together with the version stamp, and
// adds the lookup indexes that the file lacks.
void openAndMigrate(DbConnection &db);

} // namespace schema
} // namespace corvela
