#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <variant>

namespace corvela {

// What SQLite hands back for one result column.
using SqlValue = std::variant<std::monostate, qint64, double, QString>;

// A parameter as a change record carries it, typed by its column. Binding writes flags
// as 1/0 and date-times as whole Unix seconds.
using BoundValue = std::variant<std::monostate, QString, qint64, double, bool, QDateTime>;

enum class ColumnKind { Text, Integer, Real, Flag, DateTime };
enum class Nullability { Null, NotNull };

template <ColumnKind K> struct KindTypeOf;
template <> struct KindTypeOf<ColumnKind::Text> { using type = QString; };
template <> struct KindTypeOf<ColumnKind::Integer> { using type = qint64; };
template <> struct KindTypeOf<ColumnKind::Real> { using type = double; };
template <> struct KindTypeOf<ColumnKind::Flag> { using type = bool; };
template <> struct KindTypeOf<ColumnKind::DateTime> { using type = QDateTime; };
template <ColumnKind K> using KindType = typename KindTypeOf<K>::type;

// A row record's field: optional exactly when its column allows NULL.
template <ColumnKind K, Nullability N>
using RowField = std::conditional_t<N == Nullability::Null, std::optional<KindType<K>>, KindType<K>>;

// The storage form of a bound value.
SqlValue toSql(const BoundValue &value);

// The text of a bound value inside a record's text form.
QString boundValueText(const BoundValue &value);

} // namespace corvela
