#pragma once

// Row records (what reads produce), change records (what writes carry) and the table
// descriptors, all generated from the column lists of schema_columns.h.

#include "core/db/column_value.h"
#include "core/db/schema_columns.h"
#include "core/db/sql_value.h"
#include "core/db/table_schema.h"
#include "core/json/json_read.h"

#include <QHash>
#include <QString>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace corvela {

// One present field of a change record: its column (nullptr for `rowid`) and value.
struct ColumnEntry {
    const ColumnDef *column;
    BoundValue value;
    const char *sqlName() const { return column ? column->sqlName : "rowid"; }
    bool operator==(const ColumnEntry &o) const;
};
// The present fields of a change record, in field order.
using ColumnMap = std::vector<ColumnEntry>;

// One failure of a change record's check: the column's member name and the message.
struct IntegrityFailure {
    QString member;
    QString message;
    bool operator==(const IntegrityFailure &) const = default;
};

inline const QString kNotNullableMessage = QStringLiteral(
    "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.");
inline const QString kRequiredMessage = QStringLiteral("This value was required, but isn't present");

// One result row by result-column name.
using SqlRowData = QHash<QString, SqlValue>;

namespace records {

// Stored value -> field, by the column's type; a NULL or a value that can't be
// converted in a required field throws FormatError.
void readValue(const SqlValue &v, const ColumnDef &c, QString &out);
void readValue(const SqlValue &v, const ColumnDef &c, qint64 &out);
void readValue(const SqlValue &v, const ColumnDef &c, double &out);
void readValue(const SqlValue &v, const ColumnDef &c, bool &out);
void readValue(const SqlValue &v, const ColumnDef &c, QDateTime &out);
// Stored date-times are Unix seconds within this bound (QDateTime spans roughly
// +-292 million years; this stays well inside it).
constexpr qint64 kMaxDateTimeSeconds = qint64(1) << 42;
template <typename T>
void readValue(const SqlValue &v, const ColumnDef &c, std::optional<T> &out) {
    if (std::holds_alternative<std::monostate>(v)) {
        out.reset();
        return;
    }
    T value{};
    readValue(v, c, value);
    out = std::move(value);
}

// Fills a row record field by field: `read(column, def, field)` for each field whose
// column the result holds (index >= 0); a field without one is read as a NULL when
// `missingIsNull` (a required field then fails), or keeps its default.
template <typename Row, typename Read>
void readFields(Row &row, const std::vector<int> &columnOfField, bool missingIsNull, Read &&read) {
    const TableDef &def = Row::tableDef();
    size_t i = 0;
    row.forEachField([&](auto &field) {
        const int col = columnOfField[i];
        if (col >= 0) read(col, def.columns[i], field);
        else if (missingIsNull) readValue(SqlValue{}, def.columns[i], field);
        ++i;
    });
}

// Builds a row record from a getter of stored values by column index (-1: missing).
template <typename Row, typename Getter>
Row readRow(const std::vector<int> &columnOfField, Getter &&get) {
    Row row;
    readFields(row, columnOfField, true, [&](int col, const ColumnDef &c, auto &field) { readValue(get(col), c, field); });
    return row;
}

Json fieldJson(const QString &v);
Json fieldJson(qint64 v);
Json fieldJson(double v);
Json fieldJson(bool v);
Json fieldJson(const QDateTime &v);
template <typename T> Json fieldJson(const std::optional<T> &v) { return v ? fieldJson(*v) : Json(nullptr); }

QString fieldText(const QString &v);
QString fieldText(qint64 v);
QString fieldText(double v);
QString fieldText(bool v);
QString fieldText(const QDateTime &v);
template <typename T> QString fieldText(const std::optional<T> &v) {
    return v ? fieldText(*v) : QStringLiteral("null");
}

size_t fieldHash(const QString &v);
size_t fieldHash(qint64 v);
size_t fieldHash(double v);
size_t fieldHash(bool v);
size_t fieldHash(const QDateTime &v);
template <typename T> size_t fieldHash(const std::optional<T> &v) { return v ? fieldHash(*v) * 31u + 1u : 0u; }
inline size_t combineHash(size_t seed, size_t h) { return seed * 1000003u ^ h; }

template <typename Row> Json rowToJson(const Row &row) {
    Json out = Json::object();
    const TableDef &def = Row::tableDef();
    size_t i = 0;
    row.forEachField([&](const auto &field) { out[def.columns[i++].member] = fieldJson(field); });
    return out;
}

template <typename Row> QString rowToString(const Row &row) {
    QString out = QString::fromLatin1(Row::kRecordName) + QLatin1Char('(');
    const TableDef &def = Row::tableDef();
    size_t i = 0;
    row.forEachField([&](const auto &field) {
        if (i) out += QStringLiteral(", ");
        out += QString::fromLatin1(def.columns[i++].member) + QStringLiteral(": ") + fieldText(field);
    });
    return out + QLatin1Char(')');
}

template <typename Row> size_t rowHash(const Row &row) {
    size_t seed = 17;
    row.forEachField([&](const auto &field) { seed = combineHash(seed, fieldHash(field)); });
    return seed;
}

template <typename T> BoundValue toBound(const std::optional<T> &v) {
    return v ? BoundValue(*v) : BoundValue(std::monostate{});
}

template <typename Companion> ColumnMap companionColumns(const Companion &c) {
    ColumnMap out;
    const TableDef &def = Companion::RowType::tableDef();
    out.reserve(def.columns.size() + 1); // every field and the rowid: grown field by field it moved each entry
    size_t i = 0;
    c.forEachField([&](const auto &field) {
        if (field.present()) out.push_back({i < def.columns.size() ? &def.columns[i] : nullptr, toBound(field.value())});
        ++i;
    });
    return out;
}

QString optionalValueText(bool present, const BoundValue &value);

template <typename Companion> QString companionToString(const Companion &c) {
    QString out = QString::fromLatin1(Companion::kRecordName) + QLatin1Char('(');
    const TableDef &def = Companion::RowType::tableDef();
    size_t i = 0;
    c.forEachField([&](const auto &field) {
        if (i) out += QStringLiteral(", ");
        const char *member = i < def.columns.size() ? def.columns[i].member : "rowid";
        out += QString::fromLatin1(member) + QStringLiteral(": ") +
               optionalValueText(field.present(), toBound(field.value()));
        ++i;
    });
    return out + QLatin1Char(')');
}

size_t columnMapHash(const ColumnMap &map);

// The check run before a statement: a present null in a NOT NULL column, and, when
// inserting, a required column that is absent.
std::vector<IntegrityFailure> validate(const TableDef &def, const ColumnMap &map, bool isInserting);

// "Sorry, <record> cannot be used for that because: \n• member: message\n..."
QString rejectionText(const QString &recordText, const std::vector<IntegrityFailure> &failures);

} // namespace records

// A column of a descriptor, under the table's name or an alias.
struct ColumnRef {
    const ColumnDef *def = nullptr;
    QString tableRef;
    QString name() const { return QString::fromLatin1(def->sqlName); }
    // "table"."column"
    QString qualified() const { return quoteIdentifier(tableRef) + QLatin1Char('.') + def->quotedName(); }
};

template <typename RowT, typename CompanionT>
class TableDescriptor {
public:
    using Row = RowT;
    using Companion = CompanionT;

    const TableDef &def() const { return Row::tableDef(); }
    QString tableName() const { return QString::fromLatin1(def().sqlName); }
    // The name statements use: the table's own, or its alias.
    QString actualTableName() const { return alias_.isEmpty() ? tableName() : alias_; }
    std::vector<ColumnRef> columns() const {
        std::vector<ColumnRef> out;
        for (const ColumnDef &c : def().columns) out.push_back({&c, actualTableName()});
        return out;
    }
    ColumnRef primaryKey() const { return {&def().keyColumn(), actualTableName()}; }

    Row map(const SqlRowData &data, const QString &tablePrefix = {}) const {
        const QString prefix = tablePrefix.isEmpty() ? QString() : tablePrefix + QLatin1Char('.');
        std::vector<QString> keys;
        std::vector<int> columnOfField;
        for (const ColumnDef &c : def().columns) {
            keys.push_back(prefix + QString::fromLatin1(c.sqlName));
            columnOfField.push_back(int(keys.size()) - 1);
        }
        return records::readRow<Row>(columnOfField, [&](int i) { return data.value(keys[size_t(i)]); });
    }

    std::vector<IntegrityFailure> validateIntegrity(const Companion &record, bool isInserting = false) const {
        return records::validate(def(), record.toColumns(), isInserting);
    }

protected:
    explicit TableDescriptor(QString alias) : alias_(std::move(alias)) {}
    ColumnRef column(size_t i) const { return {&def().columns[i], actualTableName()}; }

private:
    QString alias_;
};

#define CORVELA_ROWID_Yes(...) __VA_ARGS__
#define CORVELA_ROWID_No(...)
#define CORVELA_ROW_FIELD(m, s, k, n, d, c) ::corvela::RowField<::corvela::ColumnKind::k, ::corvela::Nullability::n> m{};
#define CORVELA_COMPANION_FIELD(m, s, k, n, d, c) ::corvela::ColumnValue<::corvela::KindType<::corvela::ColumnKind::k>> m;
#define CORVELA_VISIT_FIELD(m, s, k, n, d, c) f(m);
#define CORVELA_DESCRIPTOR_MEMBER(m, s, k, n, d, c) ::corvela::ColumnRef m;

// Extra members of two change records.
#define CORVELA_EXTRA_OrdersCompanion
#define CORVELA_EXTRA_OrderItemsCompanion
#define CORVELA_EXTRA_CustomersCompanion
#define CORVELA_EXTRA_BranchesCompanion                                                           \
    /* `deleted` replaces the record's own only when given (a given absent value included). */    \
    BranchesCompanion copyWith(ColumnValue<bool> dirty,                                           \
                               std::optional<ColumnValue<bool>> deleted = std::nullopt) const;
#define CORVELA_EXTRA_StaffMembersCompanion StaffMembersCompanion copyWith(ColumnValue<bool> dirty) const;
#define CORVELA_EXTRA_AttendanceLogsCompanion
#define CORVELA_EXTRA_ShopProfileTableCompanion
#define CORVELA_EXTRA_OpLogCompanion
#define CORVELA_EXTRA_SyncStateCompanion

#define CORVELA_DECLARE_RECORDS(Row, Companion, Table, sqlName, key, COLS, ROWID)                 \
    struct Row {                                                                                  \
        COLS(CORVELA_ROW_FIELD)                                                                   \
        static constexpr const char *kRecordName = #Row;                                          \
        static const TableDef &tableDef();                                                        \
        template <class F> void forEachField(F &&f) const { COLS(CORVELA_VISIT_FIELD) }           \
        template <class F> void forEachField(F &&f) { COLS(CORVELA_VISIT_FIELD) }                 \
        bool operator==(const Row &) const = default;                                             \
        Json toJson() const { return records::rowToJson(*this); }                                 \
        QString toString() const { return records::rowToString(*this); }                          \
        size_t hashCode() const { return records::rowHash(*this); }                               \
    };                                                                                            \
    struct Companion {                                                                            \
        COLS(CORVELA_COMPANION_FIELD)                                                             \
        CORVELA_ROWID_##ROWID(::corvela::ColumnValue<qint64> rowid;)                              \
        using RowType = ::corvela::Row;                                                               \
        static constexpr const char *kRecordName = #Companion;                                    \
        template <class F> void forEachField(F &&f) const {                                       \
            COLS(CORVELA_VISIT_FIELD) CORVELA_ROWID_##ROWID(f(rowid);)                            \
        }                                                                                         \
        ColumnMap toColumns() const { return records::companionColumns(*this); }                  \
        QString toString() const { return records::companionToString(*this); }                    \
        bool operator==(const Companion &o) const { return toColumns() == o.toColumns(); }        \
        size_t hashCode() const { return records::columnMapHash(toColumns()); }                   \
        CORVELA_EXTRA_##Companion                                                                 \
    };                                                                                            \
    class Table : public TableDescriptor<Row, Companion> {                                         \
    public:                                                                                       \
        explicit Table(QString alias = {});                                                       \
        COLS(CORVELA_DESCRIPTOR_MEMBER)                                                           \
        /* A copy whose statements and columns use the alias. */                                  \
        Table createAlias(QString alias) const { return Table(std::move(alias)); }                \
    };

CORVELA_ALL_TABLES(CORVELA_DECLARE_RECORDS)

} // namespace corvela
