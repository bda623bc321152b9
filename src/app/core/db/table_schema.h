#pragma once

#include "core/db/sql_value.h"

#include <QString>

#include <vector>

namespace corvela {

// One column as the schema declares it. The declaration text and the insert checks
// are derived from these fields, nothing else.
struct ColumnDef {
    const char *sqlName;
    const char *member;     // lower camel case, the record field's name
    ColumnKind kind;
    bool nullable;
    const char *defaultSql; // "" when the column has no default
    const char *constraint; // "" when none; flags get their CHECK from the kind

    bool hasDefault() const { return *defaultSql != '\0'; }
    // `"name" TYPE NULL|NOT NULL [DEFAULT x] [constraint]`
    QString declaration() const;
    QString quotedName() const;
};

// One table: its columns in creation order and its single-column primary key.
struct TableDef {
    const char *sqlName;
    std::vector<ColumnDef> columns;
    int primaryKey;

    const ColumnDef &keyColumn() const { return columns[size_t(primaryKey)]; }
    // The key is the rowid itself (an INTEGER primary key), so SQLite numbers it.
    bool keyIsRowid() const { return keyColumn().kind == ColumnKind::Integer; }
    // NOT NULL, no default, and not numbered by SQLite: an insert must give it.
    bool isRequired(int column) const;
    int indexOf(const char *sqlName) const;
    QString quotedName() const;
    // "CREATE TABLE IF NOT EXISTS ..." (the key inline when it is AUTOINCREMENT).
    QString createSql() const;
    // The same declaration under another name (the version-6 rebuild's copy).
    QString createSqlAs(const QString &tableName) const;
};

QString quoteIdentifier(const QString &name);

// The default of the date-time columns: the current time in whole Unix seconds.
#define CORVELA_SQL_NOW "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))"

} // namespace corvela
