/*
 * Turns table and column descriptions into SQL text. The column declaration built here serves both
 * CREATE TABLE and the migrator's ALTER TABLE ADD COLUMN, so a change to it reaches new and
 * upgraded files alike.
 */
#include "core/db/table_schema.h"

#include <QStringList>

#include <cstring>

namespace corvela {

// Doubling inner quotes keeps the name one identifier: a"b becomes "a""b".
QString quoteIdentifier(const QString &name) {
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString ColumnDef::quotedName() const { return quoteIdentifier(QString::fromLatin1(sqlName)); }

QString ColumnDef::declaration() const {
    QString sql = quotedName();
    switch (kind) {
    case ColumnKind::Text: sql += QStringLiteral(" TEXT"); break;
    case ColumnKind::Real: sql += QStringLiteral(" REAL"); break;
    case ColumnKind::Integer:
    case ColumnKind::Flag:
    case ColumnKind::DateTime: sql += QStringLiteral(" INTEGER"); break;
    }
    sql += nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
    if (hasDefault()) sql += QStringLiteral(" DEFAULT ") + QString::fromLatin1(defaultSql);
    // The constraint is read without a null check, so a column that has none must hold an empty
    // string.
    if (*constraint) sql += QLatin1Char(' ') + QString::fromLatin1(constraint);
    if (kind == ColumnKind::Flag) sql += QStringLiteral(" CHECK (%1 IN (0, 1))").arg(quotedName());
    return sql;
}

// Tells whether an insert must supply the column: a nullable column, one with a default, and a
// rowid key, which SQLite fills itself, can be left out.
bool TableDef::isRequired(int column) const {
    const ColumnDef &c = columns[size_t(column)];
    if (c.nullable || c.hasDefault()) return false;
    return !(column == primaryKey && keyIsRowid());
}

// Names match exactly, case included. The migrator's addColumn uses the result as an index without
// testing for -1, so it must be given a declared column.
int TableDef::indexOf(const char *name) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (std::strcmp(columns[i].sqlName, name) == 0) return int(i);
    return -1;
}

QString TableDef::quotedName() const { return quoteIdentifier(QString::fromLatin1(sqlName)); }

QString TableDef::createSql() const { return createSqlAs(QString::fromLatin1(sqlName)); }

// Only the table name varies, which lets the op_log rebuild create its copy under a temporary
// name. SQLite refuses a second primary key, hence the search of the key column's constraint
// before adding one.
QString TableDef::createSqlAs(const QString &tableName) const {
    QStringList parts;
    for (const ColumnDef &c : columns) parts << c.declaration();
    // An AUTOINCREMENT key is declared on its column; every other key as a table constraint.
    if (std::strstr(keyColumn().constraint, "PRIMARY KEY") == nullptr)
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(keyColumn().quotedName());
    // If a table of that name exists, the statement succeeds and leaves its columns as they are.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2);")
        .arg(quoteIdentifier(tableName), parts.join(QStringLiteral(", ")));
}

} // namespace corvela
