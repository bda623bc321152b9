/*
 * Holds the schema as macro lists that expand to nothing until a caller passes in a macro X.
 * CORVELA_ALL_TABLES hands each table's list to a generator such as CORVELA_DEFINE_RECORDS, which
 * applies its own per-column macro to every entry. An entry's position is the index shared by the
 * TableDef, the record fields and the descriptor members, so all of them must come from the same
 * list. Renaming a member changes the C++ field and its JSON key; renaming the SQL name changes
 * what TableDescriptor::map looks up, and a required column not found there reads as NULL and
 * throws.
 */
#pragma once

// The one declaration of the nine tables. Each row is
//   X(member, "sql_name", kind, nullability, "default SQL", "constraint")
// in creation order. The DDL, the row records and their reading, the change records
// and their checks are all generated from these lists (see records.h).

#include "core/db/table_schema.h"

// The key is `uuid` at index 1, since `branchId` comes first; find it through primaryKey, not by
// assuming index 0. Default SQL is quoted twice: the outer quotes make the C++ string and the
// inner ones the SQL literal, so 'Pending' arrives as text while 0.0 arrives as a number.
// `publicId` is nullable and UNIQUE, and SQLite lets many rows hold NULL there while refusing a
// repeated value. `updatedAt` is stored in whole seconds, so two changes within one second can
// carry equal stamps.
#define CORVELA_ORDERS_COLUMNS(X)                                                       \
    X(branchId, "branch_id", Text, NotNull, "'BR-MAIN'", "")                            \
    X(uuid, "uuid", Text, NotNull, "", "")                                              \
    X(publicId, "public_id", Text, Null, "", "UNIQUE")                                  \
    X(customerUuid, "customer_uuid", Text, Null, "", "")                                \
    X(dateStr, "date_str", Text, Null, "", "")                                          \
    X(status, "status", Text, NotNull, "'Pending'", "")                                 \
    X(amount, "amount", Real, NotNull, "0.0", "")                                       \
    X(amountPaid, "amount_paid", Real, NotNull, "0.0", "")                              \
    X(createdBy, "created_by", Text, Null, "", "")                                      \
    X(progress, "progress", Real, Null, "", "")                                         \
    X(pickupDate, "pickup_date", Text, Null, "", "")                                    \
    X(pickupTimeSlot, "pickup_time_slot", Text, Null, "", "")                           \
    X(notes, "notes", Text, Null, "", "")                                               \
    X(description, "description", Text, Null, "", "")                                   \
    X(deleted, "deleted", Flag, NotNull, "0", "")                                       \
    X(dirty, "dirty", Flag, NotNull, "0", "")                                           \
    X(updatedAt, "updated_at", DateTime, NotNull, CORVELA_SQL_NOW, "")

// `orderUuid` points at the key of orders, which is why orders is created first. SQLite checks
// such references just on connections where foreign keys are switched on. `imageUrlsJson` is JSON
// kept as plain text: it is required and starts as '[]', an empty array, and toJson emits it as a
// string, not as a nested array, so a consumer has to parse it a second time.
#define CORVELA_ORDER_ITEMS_COLUMNS(X)                                                  \
    X(uuid, "uuid", Text, NotNull, "", "")                                              \
    X(orderUuid, "order_uuid", Text, NotNull, "", "REFERENCES orders (uuid)")           \
    X(name, "name", Text, Null, "", "")                                                 \
    X(service, "service", Text, Null, "", "")                                           \
    X(price, "price", Real, NotNull, "0.0", "")                                         \
    X(quantityLabel, "quantity_label", Text, Null, "", "")                              \
    X(iconCodePoint, "icon_code_point", Integer, Null, "", "")                          \
    X(imageUrlsJson, "image_urls_json", Text, NotNull, "'[]'", "")                      \
    X(deleted, "deleted", Flag, NotNull, "0", "")                                       \
    X(dirty, "dirty", Flag, NotNull, "0", "")                                           \
    X(updatedAt, "updated_at", DateTime, NotNull, CORVELA_SQL_NOW, "")

// The nullable figures keep "not known" apart from zero: a NULL `outstandingBalance` becomes null
// in JSON, while a stored 0.0 stays a number. `figuresHeardAt` is an Integer, not a DateTime, so
// it is read and written as the raw number, without the date range check or the cut to seconds.
// `figuresStale` is likewise an Integer and not a Flag, so NULL, 0 and other numbers remain
// distinct instead of folding into true or false.
#define CORVELA_CUSTOMERS_COLUMNS(X)                                                    \
    X(uuid, "uuid", Text, NotNull, "", "")                                              \
    X(publicId, "public_id", Text, Null, "", "UNIQUE")                                  \
    X(name, "name", Text, NotNull, "''", "")                                            \
    X(phone, "phone", Text, NotNull, "''", "")                                          \
    X(tier, "tier", Text, Null, "", "")                                                 \
    X(address, "address", Text, Null, "", "")                                           \
    X(outstandingBalance, "outstanding_balance", Real, Null, "", "")                    \
    X(totalOrders, "total_orders", Integer, Null, "", "")                               \
    X(lastOrderDate, "last_order_date", Text, Null, "", "")                             \
    X(deleted, "deleted", Flag, NotNull, "0", "")                                       \
    X(dirty, "dirty", Flag, NotNull, "0", "")                                           \
    X(updatedAt, "updated_at", DateTime, NotNull, CORVELA_SQL_NOW, "")                  \
    X(figuresHeardAt, "figures_heard_at", Integer, Null, "", "")                        \
    X(figuresStale, "figures_stale", Integer, Null, "", "")

// BranchesCompanion::copyWith names `dirty` and `deleted` directly, so renaming or removing either
// breaks that method. The default status is lower-case 'pending', whereas orders start as
// 'Pending'; SQLite compares text case-sensitively by default, so one spelling does not match the
// other. `utilization` is the one nullable number here: capacity and the counts fall back to 0,
// but a missing utilization stays NULL.
#define CORVELA_BRANCHES_COLUMNS(X)                                                     \
    X(uuid, "uuid", Text, NotNull, "", "")                                              \
    X(publicId, "public_id", Text, Null, "", "UNIQUE")                                  \
    X(name, "name", Text, NotNull, "''", "")                                            \
    X(address, "address", Text, NotNull, "''", "")                                      \
    X(phone, "phone", Text, NotNull, "''", "")                                          \
    X(manager, "manager", Text, NotNull, "''", "")                                      \
    X(status, "status", Text, NotNull, "'pending'", "")                                 \
    X(operatingHours, "operating_hours", Text, NotNull, "''", "")                       \
    X(joinedDate, "joined_date", Text, NotNull, "''", "")                               \
    X(capacity, "capacity", Integer, NotNull, "0", "")                                  \
    X(openOrders, "open_orders", Integer, NotNull, "0", "")                             \
    X(staffCount, "staff_count", Integer, NotNull, "0", "")                             \
    X(revenueToday, "revenue_today", Real, NotNull, "0.0", "")                          \
    X(utilization, "utilization", Integer, Null, "", "")                                \
    X(deleted, "deleted", Flag, NotNull, "0", "")                                       \
    X(dirty, "dirty", Flag, NotNull, "0", "")                                           \
    X(updatedAt, "updated_at", DateTime, NotNull, CORVELA_SQL_NOW, "")

// Apart from `publicId`, every column is required, so a NULL found in a stored row makes the whole
// read throw. `deactivated` and `deleted` are separate flags, and setting one leaves the other
// alone. `branchPublicId` shares the 'BR-MAIN' default with the orders' `branchId` but has no
// REFERENCES clause, so the database accepts a value that matches no branch. `shiftReliability` is
// an Integer: a stored real such as 87.6 is read as 87, while `performanceRating` keeps its
// fraction.
#define CORVELA_STAFF_MEMBERS_COLUMNS(X)                                                \
    X(uuid, "uuid", Text, NotNull, "", "")                                              \
    X(publicId, "public_id", Text, Null, "", "UNIQUE")                                  \
    X(name, "name", Text, NotNull, "''", "")                                            \
    X(role, "role", Text, NotNull, "'counter'", "")                                     \
    X(status, "status", Text, NotNull, "'active'", "")                                  \
    X(email, "email", Text, NotNull, "''", "")                                          \
    X(phone, "phone", Text, NotNull, "''", "")                                          \
    X(workLocation, "work_location", Text, NotNull, "''", "")                           \
    X(branchPublicId, "branch_public_id", Text, NotNull, "'BR-MAIN'", "")               \
    X(joinedDate, "joined_date", Text, NotNull, "''", "")                               \
    X(shiftNote, "shift_note", Text, NotNull, "''", "")                                 \
    X(performanceRating, "performance_rating", Real, NotNull, "0.0", "")                \
    X(shiftReliability, "shift_reliability", Integer, NotNull, "0", "")                 \
    X(reliabilityLabel, "reliability_label", Text, NotNull, "''", "")                   \
    X(reliabilityNote, "reliability_note", Text, NotNull, "''", "")                     \
    X(metric1Label, "metric1_label", Text, NotNull, "''", "")                           \
    X(metric1Value, "metric1_value", Text, NotNull, "''", "")                           \
    X(metric2Label, "metric2_label", Text, NotNull, "''", "")                           \
    X(metric2Value, "metric2_value", Text, NotNull, "''", "")                           \
    X(deactivated, "deactivated", Flag, NotNull, "0", "")                               \
    X(deleted, "deleted", Flag, NotNull, "0", "")                                       \
    X(dirty, "dirty", Flag, NotNull, "0", "")                                           \
    X(updatedAt, "updated_at", DateTime, NotNull, CORVELA_SQL_NOW, "")

// Created after staff_members because `staffUuid` refers to it. That column is nullable, and a
// NULL reference passes SQLite's foreign key check, so a log can exist without a staff member.
// `checkOut` may be NULL but `checkIn` may not. `totalHours` and `overtime` are text, and the
// overtime default '0.0 hrs' includes its unit, so convert them before doing arithmetic. As with
// orders, `uuid` is the key at index 1, here behind `sessionJson`.
#define CORVELA_ATTENDANCE_LOGS_COLUMNS(X)                                              \
    X(sessionJson, "session_json", Text, NotNull, "'{}'", "")                           \
    X(uuid, "uuid", Text, NotNull, "", "")                                              \
    X(staffUuid, "staff_uuid", Text, Null, "", "REFERENCES staff_members (uuid)")       \
    X(dateLabel, "date_label", Text, NotNull, "''", "")                                 \
    X(shiftType, "shift_type", Text, NotNull, "''", "")                                 \
    X(status, "status", Text, NotNull, "'active'", "")                                  \
    X(checkIn, "check_in", Text, NotNull, "''", "")                                     \
    X(checkOut, "check_out", Text, Null, "", "")                                        \
    X(totalHours, "total_hours", Text, NotNull, "''", "")                               \
    X(overtime, "overtime", Text, NotNull, "'0.0 hrs'", "")                             \
    X(deleted, "deleted", Flag, NotNull, "0", "")                                       \
    X(dirty, "dirty", Flag, NotNull, "0", "")                                           \
    X(updatedAt, "updated_at", DateTime, NotNull, CORVELA_SQL_NOW, "")

// Keyed by the integer `id`, and its change record is generated without a `rowid` field, so
// companionColumns can yield at most one entry per listed column. There is no `deleted` flag,
// unlike in orders or customers, so code that handles those tables generically cannot count on
// that member. `taxRate` is a Real, and a stored value of text type makes the read throw, even if
// it looks like a number.
#define CORVELA_SHOP_PROFILE_COLUMNS(X)                                                 \
    X(id, "id", Integer, NotNull, "", "")                                               \
    X(ownerName, "owner_name", Text, NotNull, "''", "")                                 \
    X(email, "email", Text, NotNull, "''", "")                                          \
    X(phone, "phone", Text, NotNull, "''", "")                                          \
    X(shopName, "shop_name", Text, NotNull, "''", "")                                   \
    X(location, "location", Text, NotNull, "''", "")                                    \
    X(businessType, "business_type", Text, NotNull, "''", "")                           \
    X(registrationNumber, "registration_number", Text, NotNull, "''", "")               \
    X(operatingHours, "operating_hours", Text, NotNull, "''", "")                       \
    X(taxRate, "tax_rate", Real, NotNull, "0.0", "")                                    \
    X(dirty, "dirty", Flag, NotNull, "0", "")                                           \
    X(updatedAt, "updated_at", DateTime, NotNull, CORVELA_SQL_NOW, "")

// AUTOINCREMENT makes SQLite hand out rising numbers and not reuse those of deleted rows, so
// ordering by `sequence` follows insertion order, though gaps can occur. To let SQLite choose the
// number, leave `sequence` absent: a present null is rejected by validate. `opId` is UNIQUE, so a
// plain insert of the same operation twice fails. A new row starts with 0 attempts and state
// 'pending', while `lastError` and `lastAttemptAt` can stay NULL.
#define CORVELA_OP_LOG_COLUMNS(X)                                                       \
    X(sequence, "sequence", Integer, NotNull, "", "PRIMARY KEY AUTOINCREMENT")          \
    X(opId, "op_id", Text, NotNull, "", "UNIQUE")                                       \
    X(domain, "domain", Text, NotNull, "", "")                                          \
    X(publicId, "public_id", Text, Null, "", "")                                        \
    X(verb, "verb", Text, NotNull, "", "")                                              \
    X(payloadJson, "payload_json", Text, NotNull, "'{}'", "")                           \
    X(createdAt, "created_at", DateTime, NotNull, CORVELA_SQL_NOW, "")                  \
    X(attempts, "attempts", Integer, NotNull, "0", "")                                  \
    X(lastError, "last_error", Text, Null, "", "")                                      \
    X(lastAttemptAt, "last_attempt_at", DateTime, Null, "", "")                         \
    X(state, "state", Text, NotNull, "'pending'", "")                                    \
    X(movesJson, "moves_json", Text, Null, "", "")

// One row per `key`, which is the primary key. Values are text whatever they represent, so a
// caller storing the number 42 writes "42" and converts it back after reading. Because the key is
// text, the table has a separate rowid in SQLite, and the change record can carry it:
// companionColumns then emits an entry with a null column, which is named "rowid".
#define CORVELA_SYNC_STATE_COLUMNS(X)                                                   \
    X(key, "key", Text, NotNull, "", "")                                                \
    X(value, "value", Text, NotNull, "''", "")

// The nine tables: X(RowRecord, ChangeRecord, Descriptor, "sql_name", key member,
// column list, whether the change record carries `rowid`), in creation order.
#define CORVELA_ALL_TABLES(X)                                                                          \
    X(OrderRow, OrdersCompanion, OrdersTable, "orders", uuid, CORVELA_ORDERS_COLUMNS, Yes)             \
    X(OrderItemRow, OrderItemsCompanion, OrderItemsTable, "order_items", uuid,                         \
      CORVELA_ORDER_ITEMS_COLUMNS, Yes)                                                                \
    X(CustomerRow, CustomersCompanion, CustomersTable, "customers", uuid, CORVELA_CUSTOMERS_COLUMNS,   \
      Yes)                                                                                             \
    X(BranchRow, BranchesCompanion, BranchesTable, "branches", uuid, CORVELA_BRANCHES_COLUMNS, Yes)    \
    X(StaffMemberRow, StaffMembersCompanion, StaffMembersTable, "staff_members", uuid,                 \
      CORVELA_STAFF_MEMBERS_COLUMNS, Yes)                                                              \
    X(AttendanceLogRow, AttendanceLogsCompanion, AttendanceLogsTable, "attendance_logs", uuid,         \
      CORVELA_ATTENDANCE_LOGS_COLUMNS, Yes)                                                            \
    X(ShopProfileRow, ShopProfileTableCompanion, ShopProfileTableTable, "shop_profile_table", id,      \
      CORVELA_SHOP_PROFILE_COLUMNS, No)                                                                \
    X(OpLogEntry, OpLogCompanion, OpLogTable, "op_log", sequence, CORVELA_OP_LOG_COLUMNS, No)          \
    X(SyncStateEntry, SyncStateCompanion, SyncStateTable, "sync_state", key, CORVELA_SYNC_STATE_COLUMNS, \
      Yes)
