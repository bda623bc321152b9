/*
 * Supplies the expected side of a comparison: a test creates a fresh SQLite file, reads back what
 * SQLite stored and checks it against this list as plain strings. expectedSchema() builds the list
 * once and hands out a reference to it, with one ExpectedTable per table. The two text macros hold
 * the one default that is spelt differently in the two views of a table, and are dropped again at
 * the end. A new or renamed column has to be entered twice, in the CREATE text and as a row of its
 * own, or the comparison fails.
 */
#pragma once

// The version-8 schema written out by hand, column by column, as a reviewer reads it
// off the table declarations: the stored CREATE statement and PRAGMA table_info rows
// ("name|type|notnull|default|pk") of every table, in creation order.

#include <QString>
#include <QStringList>

#include <vector>

namespace corvela::test {

struct ExpectedTable {
    QString name;
    // Compared character for character with the sql column of sqlite_master, where SQLite keeps
    // the statement as it was written. Spaces, quotes, column order and an explicit NULL therefore
    // count even where they make no difference to the table: "public_id" TEXT NULL UNIQUE and
    // "public_id" TEXT UNIQUE behave alike but would not match. The same goes for the target in
    // REFERENCES orders (uuid), which has no quotes while the column names do. There is no closing
    // semicolon, since SQLite does not store it.
    QString createSql;
    // One row per column in declaration order. <null> stands for an SQL NULL, so
    // uuid|TEXT|1|<null>|1 is a NOT NULL column without a default that is the first key column,
    // while name|TEXT|1|''|0 has the empty string as its default. The default is the source text,
    // not its value: 'Pending' keeps its quotes and 0.0 is not shortened to 0. The 1 for notnull
    // on a key comes from the written NOT NULL; SQLite does not report it merely because the
    // column is a key.
    QStringList tableInfo;
};

// The default for a time column. CURRENT_TIMESTAMP is UTC text, strftime('%s') turns it into text
// holding the seconds since 1970, and the cast makes that a number: 1970-01-02 00:00:00 gives
// '86400' and then 86400. SQLite requires parentheses around an expression used as a default, so
// the outer pair belongs to the statement. As a macro it is a plain string literal, which the
// compiler joins with its neighbours inside a QStringLiteral; a constant could not be placed
// there.
#define NOW_DEFAULT "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))"
#define NOW_INFO "CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)"

// Inline, because several source files may include this header and each then holds the definition;
// they share one function and with it one list. The caller gets a const reference that stays valid
// until static objects are destroyed at exit, so it can be looped over twice, as the schema test
// does, without copying the strings.
inline const std::vector<ExpectedTable> &expectedSchema() {
    // The order is checked too: the names are compared as a list with sqlite_master sorted by
    // rowid. A table that another refers to comes before it, orders before order_items and
    // staff_members before attendance_logs. Copying a neighbour's entry needs care, as the tables
    // differ in their common columns: op_log declares its key inside the column, as AUTOINCREMENT
    // requires, and has no PRIMARY KEY clause at the end; shop_profile_table has dirty but no
    // deleted; sync_state has neither, nor a time. In customers two columns follow updated_at.
    static const std::vector<ExpectedTable> tables = {
        {QStringLiteral("orders"),
         QStringLiteral("CREATE TABLE \"orders\" (\"branch_id\" TEXT NOT NULL DEFAULT 'BR-MAIN', \"uuid\" TEXT NOT NULL, "
                        "\"public_id\" TEXT NULL UNIQUE, \"customer_uuid\" TEXT NULL, \"date_str\" TEXT NULL, "
                        "\"status\" TEXT NOT NULL DEFAULT 'Pending', \"amount\" REAL NOT NULL DEFAULT 0.0, "
                        "\"amount_paid\" REAL NOT NULL DEFAULT 0.0, \"created_by\" TEXT NULL, \"progress\" REAL NULL, "
                        "\"pickup_date\" TEXT NULL, \"pickup_time_slot\" TEXT NULL, \"notes\" TEXT NULL, "
                        "\"description\" TEXT NULL, "
                        "\"deleted\" INTEGER NOT NULL DEFAULT 0 CHECK (\"deleted\" IN (0, 1)), "
                        "\"dirty\" INTEGER NOT NULL DEFAULT 0 CHECK (\"dirty\" IN (0, 1)), "
                        "\"updated_at\" INTEGER NOT NULL DEFAULT " NOW_DEFAULT ", PRIMARY KEY (\"uuid\"))"),
         {QStringLiteral("branch_id|TEXT|1|'BR-MAIN'|0"), QStringLiteral("uuid|TEXT|1|<null>|1"),
          QStringLiteral("public_id|TEXT|0|<null>|0"), QStringLiteral("customer_uuid|TEXT|0|<null>|0"),
          QStringLiteral("date_str|TEXT|0|<null>|0"), QStringLiteral("status|TEXT|1|'Pending'|0"),
          QStringLiteral("amount|REAL|1|0.0|0"), QStringLiteral("amount_paid|REAL|1|0.0|0"),
          QStringLiteral("created_by|TEXT|0|<null>|0"), QStringLiteral("progress|REAL|0|<null>|0"),
          QStringLiteral("pickup_date|TEXT|0|<null>|0"), QStringLiteral("pickup_time_slot|TEXT|0|<null>|0"),
          QStringLiteral("notes|TEXT|0|<null>|0"), QStringLiteral("description|TEXT|0|<null>|0"),
          QStringLiteral("deleted|INTEGER|1|0|0"), QStringLiteral("dirty|INTEGER|1|0|0"),
          QStringLiteral("updated_at|INTEGER|1|" NOW_INFO "|0")}},
        {QStringLiteral("order_items"),
         QStringLiteral("CREATE TABLE \"order_items\" (\"uuid\" TEXT NOT NULL, "
                        "\"order_uuid\" TEXT NOT NULL REFERENCES orders (uuid), \"name\" TEXT NULL, "
                        "\"service\" TEXT NULL, \"price\" REAL NOT NULL DEFAULT 0.0, \"quantity_label\" TEXT NULL, "
                        "\"icon_code_point\" INTEGER NULL, \"image_urls_json\" TEXT NOT NULL DEFAULT '[]', "
                        "\"deleted\" INTEGER NOT NULL DEFAULT 0 CHECK (\"deleted\" IN (0, 1)), "
                        "\"dirty\" INTEGER NOT NULL DEFAULT 0 CHECK (\"dirty\" IN (0, 1)), "
                        "\"updated_at\" INTEGER NOT NULL DEFAULT " NOW_DEFAULT ", PRIMARY KEY (\"uuid\"))"),
         {QStringLiteral("uuid|TEXT|1|<null>|1"), QStringLiteral("order_uuid|TEXT|1|<null>|0"),
          QStringLiteral("name|TEXT|0|<null>|0"), QStringLiteral("service|TEXT|0|<null>|0"),
          QStringLiteral("price|REAL|1|0.0|0"), QStringLiteral("quantity_label|TEXT|0|<null>|0"),
          QStringLiteral("icon_code_point|INTEGER|0|<null>|0"), QStringLiteral("image_urls_json|TEXT|1|'[]'|0"),
          QStringLiteral("deleted|INTEGER|1|0|0"), QStringLiteral("dirty|INTEGER|1|0|0"),
          QStringLiteral("updated_at|INTEGER|1|" NOW_INFO "|0")}},
        {QStringLiteral("customers"),
         QStringLiteral("CREATE TABLE \"customers\" (\"uuid\" TEXT NOT NULL, \"public_id\" TEXT NULL UNIQUE, "
                        "\"name\" TEXT NOT NULL DEFAULT '', \"phone\" TEXT NOT NULL DEFAULT '', \"tier\" TEXT NULL, "
                        "\"address\" TEXT NULL, \"outstanding_balance\" REAL NULL, \"total_orders\" INTEGER NULL, "
                        "\"last_order_date\" TEXT NULL, "
                        "\"deleted\" INTEGER NOT NULL DEFAULT 0 CHECK (\"deleted\" IN (0, 1)), "
                        "\"dirty\" INTEGER NOT NULL DEFAULT 0 CHECK (\"dirty\" IN (0, 1)), "
                        "\"updated_at\" INTEGER NOT NULL DEFAULT " NOW_DEFAULT ", \"figures_heard_at\" INTEGER NULL, "
                        "\"figures_stale\" INTEGER NULL, PRIMARY KEY (\"uuid\"))"),
         {QStringLiteral("uuid|TEXT|1|<null>|1"), QStringLiteral("public_id|TEXT|0|<null>|0"),
          QStringLiteral("name|TEXT|1|''|0"), QStringLiteral("phone|TEXT|1|''|0"), QStringLiteral("tier|TEXT|0|<null>|0"),
          QStringLiteral("address|TEXT|0|<null>|0"), QStringLiteral("outstanding_balance|REAL|0|<null>|0"),
          QStringLiteral("total_orders|INTEGER|0|<null>|0"), QStringLiteral("last_order_date|TEXT|0|<null>|0"),
          QStringLiteral("deleted|INTEGER|1|0|0"), QStringLiteral("dirty|INTEGER|1|0|0"),
          QStringLiteral("updated_at|INTEGER|1|" NOW_INFO "|0"), QStringLiteral("figures_heard_at|INTEGER|0|<null>|0"),
          QStringLiteral("figures_stale|INTEGER|0|<null>|0")}},
        {QStringLiteral("branches"),
         QStringLiteral("CREATE TABLE \"branches\" (\"uuid\" TEXT NOT NULL, \"public_id\" TEXT NULL UNIQUE, "
                        "\"name\" TEXT NOT NULL DEFAULT '', \"address\" TEXT NOT NULL DEFAULT '', "
                        "\"phone\" TEXT NOT NULL DEFAULT '', \"manager\" TEXT NOT NULL DEFAULT '', "
                        "\"status\" TEXT NOT NULL DEFAULT 'pending', \"operating_hours\" TEXT NOT NULL DEFAULT '', "
                        "\"joined_date\" TEXT NOT NULL DEFAULT '', \"capacity\" INTEGER NOT NULL DEFAULT 0, "
                        "\"open_orders\" INTEGER NOT NULL DEFAULT 0, \"staff_count\" INTEGER NOT NULL DEFAULT 0, "
                        "\"revenue_today\" REAL NOT NULL DEFAULT 0.0, \"utilization\" INTEGER NULL, "
                        "\"deleted\" INTEGER NOT NULL DEFAULT 0 CHECK (\"deleted\" IN (0, 1)), "
                        "\"dirty\" INTEGER NOT NULL DEFAULT 0 CHECK (\"dirty\" IN (0, 1)), "
                        "\"updated_at\" INTEGER NOT NULL DEFAULT " NOW_DEFAULT ", PRIMARY KEY (\"uuid\"))"),
         {QStringLiteral("uuid|TEXT|1|<null>|1"), QStringLiteral("public_id|TEXT|0|<null>|0"),
          QStringLiteral("name|TEXT|1|''|0"), QStringLiteral("address|TEXT|1|''|0"), QStringLiteral("phone|TEXT|1|''|0"),
          QStringLiteral("manager|TEXT|1|''|0"), QStringLiteral("status|TEXT|1|'pending'|0"),
          QStringLiteral("operating_hours|TEXT|1|''|0"), QStringLiteral("joined_date|TEXT|1|''|0"),
          QStringLiteral("capacity|INTEGER|1|0|0"), QStringLiteral("open_orders|INTEGER|1|0|0"),
          QStringLiteral("staff_count|INTEGER|1|0|0"), QStringLiteral("revenue_today|REAL|1|0.0|0"),
          QStringLiteral("utilization|INTEGER|0|<null>|0"), QStringLiteral("deleted|INTEGER|1|0|0"),
          QStringLiteral("dirty|INTEGER|1|0|0"), QStringLiteral("updated_at|INTEGER|1|" NOW_INFO "|0")}},
        {QStringLiteral("staff_members"),
         QStringLiteral("CREATE TABLE \"staff_members\" (\"uuid\" TEXT NOT NULL, \"public_id\" TEXT NULL UNIQUE, "
                        "\"name\" TEXT NOT NULL DEFAULT '', \"role\" TEXT NOT NULL DEFAULT 'counter', "
                        "\"status\" TEXT NOT NULL DEFAULT 'active', \"email\" TEXT NOT NULL DEFAULT '', "
                        "\"phone\" TEXT NOT NULL DEFAULT '', \"work_location\" TEXT NOT NULL DEFAULT '', "
                        "\"branch_public_id\" TEXT NOT NULL DEFAULT 'BR-MAIN', \"joined_date\" TEXT NOT NULL DEFAULT '', "
                        "\"shift_note\" TEXT NOT NULL DEFAULT '', \"performance_rating\" REAL NOT NULL DEFAULT 0.0, "
                        "\"shift_reliability\" INTEGER NOT NULL DEFAULT 0, \"reliability_label\" TEXT NOT NULL DEFAULT '', "
                        "\"reliability_note\" TEXT NOT NULL DEFAULT '', \"metric1_label\" TEXT NOT NULL DEFAULT '', "
                        "\"metric1_value\" TEXT NOT NULL DEFAULT '', \"metric2_label\" TEXT NOT NULL DEFAULT '', "
                        "\"metric2_value\" TEXT NOT NULL DEFAULT '', "
                        "\"deactivated\" INTEGER NOT NULL DEFAULT 0 CHECK (\"deactivated\" IN (0, 1)), "
                        "\"deleted\" INTEGER NOT NULL DEFAULT 0 CHECK (\"deleted\" IN (0, 1)), "
                        "\"dirty\" INTEGER NOT NULL DEFAULT 0 CHECK (\"dirty\" IN (0, 1)), "
                        "\"updated_at\" INTEGER NOT NULL DEFAULT " NOW_DEFAULT ", PRIMARY KEY (\"uuid\"))"),
         {QStringLiteral("uuid|TEXT|1|<null>|1"), QStringLiteral("public_id|TEXT|0|<null>|0"),
          QStringLiteral("name|TEXT|1|''|0"), QStringLiteral("role|TEXT|1|'counter'|0"),
          QStringLiteral("status|TEXT|1|'active'|0"), QStringLiteral("email|TEXT|1|''|0"),
          QStringLiteral("phone|TEXT|1|''|0"), QStringLiteral("work_location|TEXT|1|''|0"),
          QStringLiteral("branch_public_id|TEXT|1|'BR-MAIN'|0"), QStringLiteral("joined_date|TEXT|1|''|0"),
          QStringLiteral("shift_note|TEXT|1|''|0"), QStringLiteral("performance_rating|REAL|1|0.0|0"),
          QStringLiteral("shift_reliability|INTEGER|1|0|0"), QStringLiteral("reliability_label|TEXT|1|''|0"),
          QStringLiteral("reliability_note|TEXT|1|''|0"), QStringLiteral("metric1_label|TEXT|1|''|0"),
          QStringLiteral("metric1_value|TEXT|1|''|0"), QStringLiteral("metric2_label|TEXT|1|''|0"),
          QStringLiteral("metric2_value|TEXT|1|''|0"), QStringLiteral("deactivated|INTEGER|1|0|0"),
          QStringLiteral("deleted|INTEGER|1|0|0"), QStringLiteral("dirty|INTEGER|1|0|0"),
          QStringLiteral("updated_at|INTEGER|1|" NOW_INFO "|0")}},
        {QStringLiteral("attendance_logs"),
         QStringLiteral("CREATE TABLE \"attendance_logs\" (\"session_json\" TEXT NOT NULL DEFAULT '{}', "
                        "\"uuid\" TEXT NOT NULL, \"staff_uuid\" TEXT NULL REFERENCES staff_members (uuid), "
                        "\"date_label\" TEXT NOT NULL DEFAULT '', \"shift_type\" TEXT NOT NULL DEFAULT '', "
                        "\"status\" TEXT NOT NULL DEFAULT 'active', \"check_in\" TEXT NOT NULL DEFAULT '', "
                        "\"check_out\" TEXT NULL, \"total_hours\" TEXT NOT NULL DEFAULT '', "
                        "\"overtime\" TEXT NOT NULL DEFAULT '0.0 hrs', "
                        "\"deleted\" INTEGER NOT NULL DEFAULT 0 CHECK (\"deleted\" IN (0, 1)), "
                        "\"dirty\" INTEGER NOT NULL DEFAULT 0 CHECK (\"dirty\" IN (0, 1)), "
                        "\"updated_at\" INTEGER NOT NULL DEFAULT " NOW_DEFAULT ", PRIMARY KEY (\"uuid\"))"),
         {QStringLiteral("session_json|TEXT|1|'{}'|0"), QStringLiteral("uuid|TEXT|1|<null>|1"),
          QStringLiteral("staff_uuid|TEXT|0|<null>|0"), QStringLiteral("date_label|TEXT|1|''|0"),
          QStringLiteral("shift_type|TEXT|1|''|0"), QStringLiteral("status|TEXT|1|'active'|0"),
          QStringLiteral("check_in|TEXT|1|''|0"), QStringLiteral("check_out|TEXT|0|<null>|0"),
          QStringLiteral("total_hours|TEXT|1|''|0"), QStringLiteral("overtime|TEXT|1|'0.0 hrs'|0"),
          QStringLiteral("deleted|INTEGER|1|0|0"), QStringLiteral("dirty|INTEGER|1|0|0"),
          QStringLiteral("updated_at|INTEGER|1|" NOW_INFO "|0")}},
        {QStringLiteral("shop_profile_table"),
         QStringLiteral("CREATE TABLE \"shop_profile_table\" (\"id\" INTEGER NOT NULL, "
                        "\"owner_name\" TEXT NOT NULL DEFAULT '', \"email\" TEXT NOT NULL DEFAULT '', "
                        "\"phone\" TEXT NOT NULL DEFAULT '', \"shop_name\" TEXT NOT NULL DEFAULT '', "
                        "\"location\" TEXT NOT NULL DEFAULT '', \"business_type\" TEXT NOT NULL DEFAULT '', "
                        "\"registration_number\" TEXT NOT NULL DEFAULT '', \"operating_hours\" TEXT NOT NULL DEFAULT '', "
                        "\"tax_rate\" REAL NOT NULL DEFAULT 0.0, "
                        "\"dirty\" INTEGER NOT NULL DEFAULT 0 CHECK (\"dirty\" IN (0, 1)), "
                        "\"updated_at\" INTEGER NOT NULL DEFAULT " NOW_DEFAULT ", PRIMARY KEY (\"id\"))"),
         {QStringLiteral("id|INTEGER|1|<null>|1"), QStringLiteral("owner_name|TEXT|1|''|0"),
          QStringLiteral("email|TEXT|1|''|0"), QStringLiteral("phone|TEXT|1|''|0"),
          QStringLiteral("shop_name|TEXT|1|''|0"), QStringLiteral("location|TEXT|1|''|0"),
          QStringLiteral("business_type|TEXT|1|''|0"), QStringLiteral("registration_number|TEXT|1|''|0"),
          QStringLiteral("operating_hours|TEXT|1|''|0"), QStringLiteral("tax_rate|REAL|1|0.0|0"),
          QStringLiteral("dirty|INTEGER|1|0|0"), QStringLiteral("updated_at|INTEGER|1|" NOW_INFO "|0")}},
        {QStringLiteral("op_log"),
         QStringLiteral("CREATE TABLE \"op_log\" (\"sequence\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
                        "\"op_id\" TEXT NOT NULL UNIQUE, \"domain\" TEXT NOT NULL, \"public_id\" TEXT NULL, "
                        "\"verb\" TEXT NOT NULL, \"payload_json\" TEXT NOT NULL DEFAULT '{}', "
                        "\"created_at\" INTEGER NOT NULL DEFAULT " NOW_DEFAULT ", "
                        "\"attempts\" INTEGER NOT NULL DEFAULT 0, \"last_error\" TEXT NULL, "
                        "\"last_attempt_at\" INTEGER NULL, \"state\" TEXT NOT NULL DEFAULT 'pending', "
                        "\"moves_json\" TEXT NULL)"),
         {QStringLiteral("sequence|INTEGER|1|<null>|1"), QStringLiteral("op_id|TEXT|1|<null>|0"),
          QStringLiteral("domain|TEXT|1|<null>|0"), QStringLiteral("public_id|TEXT|0|<null>|0"),
          QStringLiteral("verb|TEXT|1|<null>|0"), QStringLiteral("payload_json|TEXT|1|'{}'|0"),
          QStringLiteral("created_at|INTEGER|1|" NOW_INFO "|0"), QStringLiteral("attempts|INTEGER|1|0|0"),
          QStringLiteral("last_error|TEXT|0|<null>|0"), QStringLiteral("last_attempt_at|INTEGER|0|<null>|0"),
          QStringLiteral("state|TEXT|1|'pending'|0"), QStringLiteral("moves_json|TEXT|0|<null>|0")}},
        {QStringLiteral("sync_state"),
         QStringLiteral("CREATE TABLE \"sync_state\" (\"key\" TEXT NOT NULL, \"value\" TEXT NOT NULL DEFAULT '', "
                        "PRIMARY KEY (\"key\"))"),
         {QStringLiteral("key|TEXT|1|<null>|1"), QStringLiteral("value|TEXT|1|''|0")}},
    };
    // The list has nine entries, and the schema test for a partly filled file expects nine tables
    // as a literal number, so adding a table here means changing that count as well.
    return tables;
}

#undef NOW_DEFAULT
#undef NOW_INFO

} // namespace corvela::test
