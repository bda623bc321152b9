/*
 * Expands the column lists into one static TableDef and one descriptor constructor per table, then
 * supplies the conversions that the generated records share. On a read, readValue turns a stored
 * SqlValue into a typed field and reports bad data through fail as a FormatError. On a write,
 * validate checks a change record's ColumnMap against its TableDef, and toSql turns a bound value
 * into its stored form. The text, JSON and hash helpers are overloaded by field type, so the
 * header's templates can walk a record without knowing its columns.
 */
#include "core/db/records.h"

#include "core/errors.h"

#include <QHashFunctions>
#include <QLocale>

#include <cmath>
#include <cstring>
#include <limits>

namespace corvela {

// The member name is stringified, so it doubles as the JSON key and the name shown in failures.
// Nullability collapses to a bool here, which validate tests.
#define CORVELA_COLUMN_DEF(m, s, k, n, d, c) \
    ColumnDef{s, #m, ColumnKind::k, Nullability::n == Nullability::Null, d, c},

// The TableDef is built once, on the first call, and stays at a fixed address; ColumnEntry and
// ColumnRef keep pointers into its columns, so it must not be rebuilt or copied for them. The key
// is found by member spelling: for orders, `uuid` is the second column, so primaryKey becomes 1. A
// key that matches no member would leave index 0.
#define CORVELA_DEFINE_RECORDS(Row, Companion, Table, sqlName, key, COLS, ROWID)            \
    const TableDef &Row::tableDef() {                                                        \
        static const TableDef def = [] {                                                     \
            TableDef t{sqlName, {COLS(CORVELA_COLUMN_DEF)}, 0};                              \
            for (size_t i = 0; i < t.columns.size(); ++i)                                    \
                if (std::strcmp(t.columns[i].member, #key) == 0) t.primaryKey = int(i);      \
            return t;                                                                        \
        }();                                                                                 \
        return def;                                                                          \
    }                                                                                        \
    Table::Table(QString alias) : TableDescriptor(std::move(alias)) {                        \
        size_t i = 0;                                                                        \
        COLS(CORVELA_ASSIGN_MEMBER)                                                          \
    }
// Must be defined before the expansion below, though after the macro that names it. The counter
// gives each member the column at its own list position, and the base constructor has already
// stored the alias that column() reads.
#define CORVELA_ASSIGN_MEMBER(m, s, k, n, d, c) m = column(i++);

CORVELA_ALL_TABLES(CORVELA_DEFINE_RECORDS)

BranchesCompanion BranchesCompanion::copyWith(ColumnValue<bool> newDirty,
                                              std::optional<ColumnValue<bool>> newDeleted) const {
    BranchesCompanion copy = *this;
    copy.dirty = std::move(newDirty);
    if (newDeleted) copy.deleted = std::move(*newDeleted);
    return copy;
}

StaffMembersCompanion StaffMembersCompanion::copyWith(ColumnValue<bool> newDirty) const {
    StaffMembersCompanion copy = *this;
    copy.dirty = std::move(newDirty);
    return copy;
}

// Booleans are stored as 1 or 0, which readValue turns back by testing for non-zero. The date
// division rounds toward zero, so -1500 ms becomes -1 second, not -2.
SqlValue toSql(const BoundValue &value) {
    struct Visitor {
        SqlValue operator()(std::monostate) const { return {}; }
        SqlValue operator()(const QString &v) const { return v; }
        SqlValue operator()(qint64 v) const { return v; }
        SqlValue operator()(double v) const { return v; }
        SqlValue operator()(bool v) const { return qint64(v ? 1 : 0); }
        // Whole seconds: the fraction is dropped.
        SqlValue operator()(const QDateTime &v) const { return qint64(v.toMSecsSinceEpoch() / 1000); }
    };
    return std::visit(Visitor{}, value);
}

QString boundValueText(const BoundValue &value) {
    struct Visitor {
        QString operator()(std::monostate) const { return QStringLiteral("null"); }
        QString operator()(const QString &v) const { return v; }
        QString operator()(qint64 v) const { return QString::number(v); }
        QString operator()(double v) const { return records::fieldText(v); }
        QString operator()(bool v) const { return records::fieldText(v); }
        QString operator()(const QDateTime &v) const { return records::fieldText(v); }
    };
    return std::visit(Visitor{}, value);
}

// Compares by SQL name rather than by pointer, which also covers the rowid entry with its null
// column. columnMapHash hashes the same name, so equal entries hash alike.
bool ColumnEntry::operator==(const ColumnEntry &o) const {
    return std::strcmp(sqlName(), o.sqlName()) == 0 && value == o.value;
}

namespace records {

namespace {
[[noreturn]] void fail(const ColumnDef &c, const QString &why) {
    throw FormatError(QStringLiteral("Column %1: %2").arg(QString::fromLatin1(c.sqlName), why));
}

void requireValue(const SqlValue &v, const ColumnDef &c) {
    if (std::holds_alternative<std::monostate>(v)) fail(c, QStringLiteral("null value in a required column"));
}

qint64 integerOf(const SqlValue &v, const ColumnDef &c) {
    requireValue(v, c);
    if (const auto *i = std::get_if<qint64>(&v)) return *i;
    if (const auto *d = std::get_if<double>(&v)) {
        // Casting a double outside the qint64 range is undefined behaviour, so the limit sits just
        // below 2^63, about 9.223e18. NaN and infinity stop here too.
        if (!std::isfinite(*d) || std::fabs(*d) >= 9.2e18) fail(c, QStringLiteral("number out of range"));
        return qint64(std::trunc(*d));
    }
    bool ok = false;
    const qint64 parsed = std::get<QString>(v).trimmed().toLongLong(&ok);
    if (!ok) fail(c, QStringLiteral("not an integer: ") + std::get<QString>(v));
    return parsed;
}
} // namespace

void readValue(const SqlValue &v, const ColumnDef &c, QString &out) {
    requireValue(v, c);
    if (const auto *s = std::get_if<QString>(&v)) out = *s;
    else if (const auto *i = std::get_if<qint64>(&v)) out = QString::number(*i);
    else out = QString::number(std::get<double>(v), 'g', QLocale::FloatingPointShortest);
}

void readValue(const SqlValue &v, const ColumnDef &c, qint64 &out) { out = integerOf(v, c); }

// Unlike integerOf, this does not parse text: a stored "12.5" throws. Integers beyond 2^53 may
// lose their last digits in the conversion.
void readValue(const SqlValue &v, const ColumnDef &c, double &out) {
    requireValue(v, c);
    if (const auto *i = std::get_if<qint64>(&v)) out = double(*i);
    else if (const auto *d = std::get_if<double>(&v)) out = *d;
    else fail(c, QStringLiteral("not a number: ") + std::get<QString>(v));
}

// Goes through integerOf first, so 2 reads as true, a real 0.5 is cut to 0 and reads as false, and
// the text "true" throws.
void readValue(const SqlValue &v, const ColumnDef &c, bool &out) { out = integerOf(v, c) != 0; }

void readValue(const SqlValue &v, const ColumnDef &c, QDateTime &out) {
    const qint64 secs = integerOf(v, c);
    if (secs > kMaxDateTimeSeconds || secs < -kMaxDateTimeSeconds) fail(c, QStringLiteral("date-time out of range"));
    // Held in UTC: a local-time conversion asks the C library for the zone under a lock,
    // and a full read holds hundreds of thousands of these. Whoever shows or compares a
    // date by the calendar converts it (fieldText does).
    out = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
}

Json fieldJson(const QString &v) { return v.toStdString(); }
Json fieldJson(qint64 v) { return v; }
Json fieldJson(double v) { return v; }
Json fieldJson(bool v) { return v; }
// JSON carries milliseconds while the database holds seconds: a stored 1700000000 comes out as
// 1700000000000.
Json fieldJson(const QDateTime &v) { return v.toMSecsSinceEpoch(); }

QString fieldText(const QString &v) { return v; }
QString fieldText(qint64 v) { return QString::number(v); }
QString fieldText(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }
QString fieldText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
QString fieldText(const QDateTime &v) { return v.toLocalTime().toString(Qt::ISODateWithMs); }

size_t fieldHash(const QString &v) { return qHash(v); }
size_t fieldHash(qint64 v) { return qHash(v); }
size_t fieldHash(double v) { return qHash(v); }
size_t fieldHash(bool v) { return v ? 1231u : 1237u; }
size_t fieldHash(const QDateTime &v) { return qHash(v.toMSecsSinceEpoch()); }

QString optionalValueText(bool present, const BoundValue &value) {
    return present ? QStringLiteral("present(") + boundValueText(value) + QLatin1Char(')') : QStringLiteral("absent");
}

// Depends on entry order, which companionColumns keeps equal to field order. The name is mixed in
// before the value, so the same value under another column normally gives another hash; a null
// adds 0.
size_t columnMapHash(const ColumnMap &map) {
    size_t seed = 17;
    for (const ColumnEntry &e : map) {
        seed = combineHash(seed, qHash(QByteArray(e.sqlName())));
        seed = combineHash(seed, std::visit(
                                     [](const auto &v) -> size_t {
                                         using V = std::decay_t<decltype(v)>;
                                         if constexpr (std::is_same_v<V, std::monostate>) return 0u;
                                         else return fieldHash(v);
                                     },
                                     e.value));
    }
    return seed;
}

std::vector<IntegrityFailure> validate(const TableDef &def, const ColumnMap &map, bool isInserting) {
    std::vector<IntegrityFailure> failures;
    for (size_t i = 0; i < def.columns.size(); ++i) {
        const ColumnDef &column = def.columns[i];
        const ColumnEntry *entry = nullptr;
        // Matches by address, so the map must be built from this same TableDef. A rowid entry has
        // a null column and matches nothing, which leaves it unchecked.
        for (const ColumnEntry &e : map)
            if (e.column == &column) entry = &e;
        if (entry) {
            // A present null in a required column fails for updates as well as inserts, whereas an
            // absent column matters just for inserts: an update may carry `dirty` alone.
            if (!column.nullable && std::holds_alternative<std::monostate>(entry->value))
                failures.push_back({QString::fromLatin1(column.member), kNotNullableMessage});
        } else if (isInserting && def.isRequired(int(i))) {
            failures.push_back({QString::fromLatin1(column.member), kRequiredMessage});
        }
    }
    return failures;
}

// Adds one bullet line per failure, in column order when the list comes from validate. An empty
// list still yields the opening sentence.
QString rejectionText(const QString &recordText, const std::vector<IntegrityFailure> &failures) {
    QString text = QStringLiteral("Sorry, ") + recordText + QStringLiteral(" cannot be used for that because: \n");
    for (const IntegrityFailure &f : failures)
        text += QStringLiteral("\u2022 ") + f.member + QStringLiteral(": ") + f.message + QLatin1Char('\n');
    return text;
}

} // namespace records
} // namespace corvela
