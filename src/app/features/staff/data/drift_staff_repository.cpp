/*
 * Holds the staff and their shifts in memory and keeps them in step with the local database and
 * its operation log. Member edits change the lists at once and queue their write, so the caller
 * does not wait. Shift edits work the other way round: they check and write inside the queue, then
 * reload the lists from behind that write. readAll() builds the lists together with Keys, the maps
 * between member ids and row uuids, which queued writes share and extend. Coroutines watch life_
 * so that they do not touch a repository destroyed while they waited.
 */
#include "features/staff/data/drift_staff_repository.h"

#include "core/async/fire_and_forget.h"
#include "core/clock.h"
#include "core/db/app_database.h"
#include "core/db/db_queries.h"
#include "core/db/db_write_queue.h"
#include "core/db/keyed_list.h"
#include "core/db/reload_snapshot.h"
#include "core/db/staff_row_mappers.h"
#include "core/errors.h"
#include "core/formatters/formatters.h"
#include "core/json/iso_date_time.h"

#include <QLoggingCategory>

#include <algorithm>

namespace corvela {

Q_LOGGING_CATEGORY(lcStaffRepo, "corvela.db.staff")

namespace {

const QString kStaffDomain = QStringLiteral("staff");
const QString kAttendanceDomain = QStringLiteral("attendance");
constexpr int kMaxReasonLength = 500;

// The table descriptions are built on first use and then shared; the language makes that first use
// safe from several threads.
const StaffMembersTable &staffTable() {
    static const StaffMembersTable t;
    return t;
}
const AttendanceLogsTable &attendanceTable() {
    static const AttendanceLogsTable t;
    return t;
}
const OpLogTable &opLogTable() {
    static const OpLogTable t;
    return t;
}

// A record without a clock-in time is not open, even though it has no clock-out either.
bool isOpen(const AttendanceLog &log) { return log.clockInAt && !log.clockOutAt; }

// Compares the id that the mapper gives, which can differ from the uuid column, so the rows are
// mapped one by one until the first match.
std::optional<AttendanceLogRow> findRowById(DbConnection &c, const QString &id) {
    for (AttendanceLogRow &row : queries::allAttendance(c))
        if (AttendanceLogRowMapper::toModel(row).id == id) return std::move(row);
    return std::nullopt;
}

// Called inside queued actions before they write, so an unknown shift ends the action with nothing
// changed.
AttendanceLogRow requireRowById(DbConnection &c, const QString &id) {
    auto row = findRowById(c, id);
    if (!row) throw ArgumentError(QStringLiteral("Shift not found."));
    return std::move(*row);
}

// Returns operations in whatever state they are, oldest first, which lets addClockOutReason() find
// those that are no longer pending too.
std::vector<OpLogEntry> allOps(DbConnection &c) {
    return c.selectRows<OpLogEntry>(QStringLiteral("SELECT * FROM \"op_log\" ORDER BY \"sequence\""));
}

// The parser is told not to throw. Broken text, or valid JSON that is no object, such as a list,
// gives an empty object, and callers then simply find no keys.
Json parseObject(const QString &text) {
    Json parsed = Json::parse(text.toStdString(), nullptr, false);
    return parsed.is_object() ? parsed : Json::object();
}

// A missing key and a null value give the same empty result, so either one equals an unset
// optional in a comparison.
std::optional<QString> textAt(const Json &object, const char *key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    return json::anyToText(*it);
}

// Whether the row's session JSON names no identifier of its own.
bool lacksOwnId(const AttendanceLogRow &row) {
    const Json session = parseObject(row.sessionJson);
    const auto id = textAt(session, "id");
    // An id that merely repeats the row's uuid counts as none, because it was not given to the
    // shift itself.
    return !id || *id == row.uuid;
}

// The live shift rows of one page of server records: each row mapped once, found by
// record id, and updated in place as the page writes them.
class ShiftIndex {
public:
    // A row's position serves as its handle. Rows are replaced or appended but never removed, so a
    // position stays valid for the life of the index.
    explicit ShiftIndex(std::vector<AttendanceLogRow> rows) {
        for (AttendanceLogRow &row : rows) put(std::nullopt, std::move(row));
    }
    const AttendanceLogRow &row(qsizetype i) const { return rows_[size_t(i)]; }
    const AttendanceLog &record(qsizetype i) const { return records_[size_t(i)]; }

    // The first row whose record has this id.
    std::optional<qsizetype> byId(const QString &id) const {
        // The entry for an id can be left empty when its last row takes another id. Positions are
        // not sorted either: if row 5 has the id and row 2 takes it later, the entry holds 5, 2
        // and the answer is 2.
        const auto it = byId_.constFind(id);
        if (it == byId_.cend() || it->isEmpty()) return std::nullopt;
        return *std::min_element(it->cbegin(), it->cend());
    }

    // Looks only at rows without an id of their own, and compares the displayed texts exactly. An
    // empty staffKey matches only rows that belong to no member.
    std::optional<qsizetype> sameShiftWithoutId(const std::optional<QString> &staffKey, const AttendanceLog &s) const {
        for (size_t i = 0; i < rows_.size(); ++i) {
            const AttendanceLogRow &r = rows_[i];
            if (!lacksId_[i] || r.staffUuid != staffKey) continue;
            if (r.dateLabel == s.dateLabel && r.checkIn == s.checkIn && r.checkOut == s.checkOut &&
                r.totalHours == s.totalHours)
                return qsizetype(i);
        }
        return std::nullopt;
    }

    // Replaces row `at`, or appends a new one (a new row comes last in table order).
    void put(std::optional<qsizetype> at, AttendanceLogRow row) {
        // Both values are worked out while the row is still whole, as it is moved into the list
        // below.
        AttendanceLog record = AttendanceLogRowMapper::toModel(row);
        const bool lacks = lacksOwnId(row);
        qsizetype i = at.value_or(qsizetype(rows_.size()));
        if (at) {
            // The old id is read from records_, so this has to happen before the new record
            // replaces it; otherwise the position would stay listed under the old id.
            byId_[records_[size_t(i)].id].removeOne(i);
            rows_[size_t(i)] = std::move(row);
            records_[size_t(i)] = std::move(record);
            lacksId_[size_t(i)] = lacks;
        } else {
            rows_.push_back(std::move(row));
            records_.push_back(std::move(record));
            lacksId_.push_back(lacks);
        }
        byId_[records_[size_t(i)].id].append(i);
    }

private:
    std::vector<AttendanceLogRow> rows_;
    std::vector<AttendanceLog> records_;
    std::vector<bool> lacksId_;
    QHash<QString, QList<qsizetype>> byId_;
};

// After a member write: a PIN whose operation was never committed would stay in
// secure storage for ever.
QCoro::Task<void> finishPersist(QCoro::Task<void> written, std::shared_ptr<PendingPinStore> pins, QString opId,
                                bool withPin) {
    // C++ does not allow co_await inside a catch block, so the failure is carried out of it and
    // the PIN is removed afterwards.
    std::exception_ptr failure;
    try {
        co_await written;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && withPin) {
        try {
            auto removal = pins->deletePendingPin(opId);
            co_await removal;
        } catch (const std::exception &e) {
            // A failed removal is only logged, so that the caller still gets the failure of the
            // write itself.
            qCWarning(lcStaffRepo) << "Could not remove an orphaned staff PIN:" << e.what();
        }
    }
    // The write queue also keeps the failure for the next flush.
    if (failure) std::rethrow_exception(failure);
}

} // namespace

// Several members may lack an id, so an empty one is not entered as a key, where each would
// replace the last. The way back from row to id is kept for them as well.
void DriftStaffRepository::Keys::enter(const QString &id, const QString &rowKey) {
    if (!id.isEmpty()) rowKeyById.insert(id, rowKey);
    idByRowKey.insert(rowKey, id);
}

DriftStaffRepository::DriftStaffRepository(AppDatabase &database, DbWriteQueue &queue, ChangeCallback onChanged,
                                           std::shared_ptr<PendingPinStore> pins, std::shared_ptr<Keys> keys,
                                           Snapshot snapshot)
    : database_(&database), queue_(queue), onChanged_(std::move(onChanged)), pins_(std::move(pins)),
      keys_(std::move(keys)), members_(std::move(snapshot.members)), memberKeys_(std::move(snapshot.memberKeys)),
      attendance_(std::move(snapshot.attendance)) {}

// Reads members, their shifts and the overall shift list through one connection. The members and
// their row keys are appended in pairs, because the rest of the class finds a key by the member's
// position.
DriftStaffRepository::Snapshot DriftStaffRepository::readAll(DbConnection &c, Keys &keys) {
    Snapshot out;
    Keys fresh;
    for (const StaffMemberRow &row : queries::allStaff(c)) {
        fresh.enter(row.publicId.value_or(QString()), row.uuid);
        QList<AttendanceLog> records;
        for (const AttendanceLogRow &log : queries::logsForStaff(c, row.uuid))
            records.push_back(AttendanceLogRowMapper::toModel(log, row.publicId));
        out.members.push_back(StaffMemberRowMapper::toModel(row, std::move(records)));
        out.memberKeys.push_back(row.uuid);
    }
    for (const AttendanceLogRow &row : queries::allAttendance(c)) {
        std::optional<QString> staffId;
        if (row.staffUuid) {
            const auto it = fresh.idByRowKey.constFind(*row.staffUuid);
            // A shift whose member is not among those just read stays in the list, without a
            // member id.
            if (it != fresh.idByRowKey.constEnd()) staffId = it.value();
        }
        out.attendance.push_back(AttendanceLogRowMapper::toModel(row, staffId));
    }
    // Newest clock-in first. A shift without a clock-in counts as 0, the start of 1970, and so
    // falls to the end; the stable sort leaves such shifts in table order.
    const auto clockInKey = [](const AttendanceLog &log) { return log.clockInAt ? log.clockInAt->toMSecsSinceEpoch() : 0; };
    std::stable_sort(out.attendance.begin(), out.attendance.end(),
                     [&](const AttendanceLog &a, const AttendanceLog &b) { return clockInKey(a) > clockInKey(b); });
    // Replaced only after the reads have succeeded, so an error leaves the old maps whole. The
    // object itself stays the same, and queued writes that share it see the new content.
    keys = std::move(fresh);
    return out;
}

QCoro::Task<std::unique_ptr<DriftStaffRepository>> DriftStaffRepository::load(AppDatabase &database,
                                                                              DbWriteQueue &queue,
                                                                              ChangeCallback onChanged,
                                                                              std::shared_ptr<PendingPinStore> pins) {
    // The read fills this object and the repository then keeps it, so the first writes already
    // know the stored members.
    auto keys = std::make_shared<Keys>();
    auto read = [keys](DbConnection &c) { return readAll(c, *keys); };
    auto task = database.read(std::move(read));
    Snapshot snapshot = co_await task;
    co_return std::unique_ptr<DriftStaffRepository>(new DriftStaffRepository(
        database, queue, std::move(onChanged), std::move(pins), keys, std::move(snapshot)));
}

QCoro::Task<void> DriftStaffRepository::reload() {
    if (!database_) throw StateError(QStringLiteral("The database is closed."));
    // Captures the database and the keys themselves instead of this, so the read does not depend
    // on the repository.
    auto read = [database = database_, keys = keys_] {
        auto snapshot = [keys](DbConnection &c) { return readAll(c, *keys); };
        return database->read(std::move(snapshot));
    };
    auto swap = [this](Snapshot snapshot) { apply(std::move(snapshot)); };
    auto reloaded = reloadSnapshot(&queue_, replay_, life_, std::move(read), std::move(swap));
    if (co_await reloaded) changed();
}

QCoro::Task<DriftStaffRepository::Snapshot> DriftStaffRepository::readQueued(DbWriteQueue &queue,
                                                                           std::shared_ptr<Keys> keys) {
    // The queued action returns nothing, so the snapshot comes out through this shared holder. It
    // is filled by the time the wait ends without an error.
    auto snapshot = std::make_shared<std::optional<Snapshot>>();
    auto read = [keys, snapshot](DbConnection &c) { *snapshot = readAll(c, *keys); };
    auto task = queue.run(std::move(read));
    co_await task;
    co_return std::move(**snapshot);
}

QCoro::Task<void> DriftStaffRepository::reloadQueued() {
    // Read on the write queue itself, behind every write it holds.
    auto read = [queue = &queue_, keys = keys_] { return readQueued(*queue, keys); };
    auto swap = [this](Snapshot snapshot) { apply(std::move(snapshot)); };
    // No queue is passed here, unlike in reload(), because the read is itself an entry of that
    // queue.
    auto reloaded = reloadSnapshot(nullptr, replay_, life_, std::move(read), std::move(swap));
    if (co_await reloaded) changed();
}

// The members and their keys must change together, or a position in one list would name the wrong
// row in the other.
void DriftStaffRepository::apply(Snapshot snapshot) {
    members_ = std::move(snapshot.members);
    memberKeys_ = std::move(snapshot.memberKeys);
    attendance_ = std::move(snapshot.attendance);
}

// Looks for the row key first, as ids may be empty or shared. The id is tried only when the caller
// named no row, so an edit meant for one row cannot land on another with the same id. Without a
// match the list stays as it is.
void DriftStaffRepository::listUpdate(const StaffMember &member, const QString &key,
                                      const std::optional<QString> &rowKey) {
    qsizetype at = memberKeys_.indexOf(key);
    if (at < 0 && !rowKey) at = indexOf(member.id, std::nullopt);
    if (at >= 0) members_[at] = member;
}

// A given row key limits the removal to that one row, even when other members have the same id.
void DriftStaffRepository::listRemove(const QString &id, const std::optional<QString> &rowKey) {
    if (rowKey) removeListedAt(members_, memberKeys_, indexOf(id, rowKey));
    else removeListed(members_, memberKeys_, id);
}

std::optional<StaffMember> DriftStaffRepository::byId(const QString &id) const {
    for (const StaffMember &m : members_)
        if (m.id == id) return m;
    return std::nullopt;
}

// A row key that is given but empty means no row, not a search by id. Without a row key the first
// member with the id is returned.
qsizetype DriftStaffRepository::indexOf(const QString &id, const std::optional<QString> &rowKey) const {
    if (rowKey) return rowKey->isEmpty() ? -1 : memberKeys_.indexOf(*rowKey);
    for (qsizetype i = 0; i < members_.size(); ++i)
        if (members_[i].id == id) return i;
    return -1;
}

void DriftStaffRepository::add(StaffMember member, StaffWriteOptions options) {
    // The uuid is chosen here rather than by the write, so the member can be updated by key while
    // its insert is still waiting in the queue.
    const QString key = rowUuid();
    // The edit is passed as a function with its own copies and finds its place when it runs, so it
    // holds no position that a reload could make stale.
    replay_.apply([this, member, key] {
        members_.push_back(member);
        memberKeys_.push_back(key);
    });
    persistMember(member, QStringLiteral("create"), options, key);
    changed(member.id);
}

void DriftStaffRepository::update(StaffMember member, StaffWriteOptions options) {
    const qsizetype i = indexOf(member.id, options.rowKey);
    // An unknown member ends here without a write, an operation or a change notice.
    if (i < 0) return;
    const QString key = memberKeys_[i];
    replay_.apply([this, member, key, rowKey = options.rowKey] { listUpdate(member, key, rowKey); });
    persistMember(member, QStringLiteral("update"), options, key);
    changed(member.id);
}

void DriftStaffRepository::persistMember(const StaffMember &member, const QString &verb,
                                         const StaffWriteOptions &options, const QString &knownKey) {
    const bool enqueueSync = options.enqueueSync;
    const bool creating = verb == QLatin1String("create");
    std::optional<QString> pin;
    // A PIN is kept only when an operation will be queued to go with it; a server copy or an empty
    // PIN stores nothing.
    if (enqueueSync && options.tempPin && !options.tempPin->isEmpty()) pin = options.tempPin;
    // The id is made before the write because the PIN is stored under it first. The same id then
    // goes to logOp(), which ties the two together.
    const QString opId = newOperationId();
    const StaffMembersCompanion row = StaffMemberRowMapper::toCompanion(member, knownKey, Clock::now());
    const Json payload = member.toJson();

    auto write = [keys = keys_, row, payload, knownKey, creating, enqueueSync, opId, verb,
                  id = member.id](DbConnection &c) {
        QString key = knownKey;
        // The lookup waits until the action runs, since a create ahead of it in the queue enters
        // its key only then.
        if (!creating && key.isEmpty() && !id.isEmpty()) key = keys->rowKeyById.value(id);
        // An update that still finds no row becomes an insert, so the member is not lost, while
        // the logged verb stays "update".
        if (creating || key.isEmpty()) {
            if (key.isEmpty()) key = rowUuid();
            keys->enter(id, key);
            StaffMembersCompanion inserted = row;
            inserted.uuid = key;
            c.insert(staffTable(), inserted);
        } else {
            StaffMembersCompanion changed = row.copyWith(enqueueSync);
            changed.uuid = key;
            c.update(staffTable(), changed, QStringLiteral("\"uuid\" = ?"), {key});
        }
        // Logged in the same action as the row, so that the change and its operation are written
        // together.
        if (enqueueSync) logOp(c, kStaffDomain, payload, id, verb, opId);
    };
    // The PIN is stored before the transaction starts, so that the worker never waits
    // for secure storage; later writes wait behind this one in the queue.
    auto written = pin ? queue_.runAfter(pins_->writePendingPin(opId, *pin), std::move(write))
                       : queue_.run(std::move(write));
    // The caller does not wait for the write. A failure reaches fireAndForget() and, through the
    // queue, the next flush().
    fireAndForget(finishPersist(std::move(written), pins_, opId, pin.has_value()),
                  QStringLiteral("Saving a staff member"));
}

void DriftStaffRepository::remove(const QString &id, const std::optional<QString> &rowKey) {
    QList<QString> knownKeys;
    if (rowKey) {
        if (!rowKey->isEmpty()) knownKeys.push_back(*rowKey);
    } else if (id.isEmpty()) {
        // Members without an id cannot be found through rowKeyById, so their keys are collected
        // from the list now, before the removal below takes them out of it.
        for (qsizetype i = 0; i < members_.size(); ++i)
            if (members_[i].id.isEmpty()) knownKeys.push_back(memberKeys_[i]);
    }
    replay_.apply([this, id, rowKey] { listRemove(id, rowKey); });
    const QDateTime now = Clock::now();
    auto write = [keys = keys_, knownKeys, id, now](DbConnection &c) {
        QList<QString> targets = knownKeys;
        // Looked up when the action runs, so a member whose create was still queued at the time of
        // the call is found as well.
        if (targets.isEmpty() && !id.isEmpty() && keys->rowKeyById.contains(id))
            targets.push_back(keys->rowKeyById.value(id));
        for (const QString &key : targets) {
            StaffMembersCompanion row;
            // The row is marked and stays in the table. The mark and the operation are made once
            // for each row found, so an unknown id leaves neither behind.
            row.deleted = true;
            row.dirty = true;
            row.updatedAt = now;
            c.update(staffTable(), row, QStringLiteral("\"uuid\" = ?"), {key});
            Json payload = Json::object();
            payload["id"] = json::str(id);
            logOp(c, kStaffDomain, payload, id, QStringLiteral("delete"));
        }
    };
    queueWrite(queue_, std::move(write), QStringLiteral("Deleting a staff member"));
    changed(id);
}

// Inserts a shift or replaces the existing one. The member's row is taken from the first source
// that has it: the key given, the known keys, the row being replaced, and last the staff table. A
// shift can therefore keep its member when the new record names none.
QString DriftStaffRepository::writeAttendance(DbConnection &c, const Keys &keys, const AttendanceLog &record,
                                           const std::optional<AttendanceLogRow> &existing,
                                           const std::optional<QString> &staffRowKey, const QDateTime &now) {
    std::optional<QString> staffUuid = staffRowKey;
    const QString staffId = record.staffId.value_or(QString());
    if (!staffUuid && !staffId.isEmpty() && keys.rowKeyById.contains(staffId))
        staffUuid = keys.rowKeyById.value(staffId);
    if (!staffUuid && existing) staffUuid = existing->staffUuid;
    // The known keys cover only the members that readAll() or a write has entered, so the table
    // itself is asked before the shift is stored without a member.
    if (!staffUuid && !staffId.isEmpty()) {
        const auto found = c.scalar(QStringLiteral("SELECT \"uuid\" FROM \"staff_members\" WHERE \"public_id\" = ?"),
                                    {staffId});
        if (found && std::holds_alternative<QString>(*found)) staffUuid = std::get<QString>(*found);
    }
    AttendanceLogsCompanion row;
    // Reusing the uuid makes the upsert replace the row; a new uuid makes it add one.
    row.uuid = existing ? existing->uuid : rowUuid();
    row.staffUuid = staffUuid;
    // The whole record is stored as JSON beside the columns, so both must come from the same
    // record to agree.
    row.sessionJson = QString::fromStdString(record.toJson().dump());
    row.dateLabel = record.dateLabel;
    row.shiftType = record.shiftType;
    row.status = attendanceStatusName(record.status);
    row.checkIn = record.checkIn;
    row.checkOut = record.checkOut;
    row.totalHours = record.totalHours;
    row.overtime = record.overtime;
    row.updatedAt = now;
    c.upsert(attendanceTable(), row);
    // Lets the caller read back the row it has just written, whether that row is new or old.
    return *row.uuid.value();
}

QCoro::Task<AttendanceLog> DriftStaffRepository::clockIn(QString staffId, AttendanceSettings settings, QDateTime at) {
    // Only this weak pointer tells, after a wait, whether the repository still exists. What the
    // action needs is copied first for the same reason.
    std::weak_ptr<char> alive = life_;
    std::optional<StaffMember> member;
    QString memberKey;
    const qsizetype i = indexOf(staffId, std::nullopt);
    if (i >= 0) {
        member = members_[i];
        memberKey = memberKeys_[i];
    }
    const QDateTime now = Clock::now();
    auto result = std::make_shared<std::optional<AttendanceLog>>();
    auto check = [keys = keys_, member, memberKey, staffId, settings, at, now, result](DbConnection &c) {
        // The checks run in the queue, directly before the write. If two clock-ins for one member
        // arrive together, the second sees the shift opened by the first and is refused.
        if (!member || member->deactivated) throw ArgumentError(QStringLiteral("Choose an active staff member."));
        for (const AttendanceLogRow &row : queries::logsForStaff(c, memberKey))
            if (isOpen(AttendanceLogRowMapper::toModel(row, staffId)))
                throw ArgumentError(QStringLiteral("This staff member already has an active shift."));
        const AttendanceLog opened =
            AttendanceLog::start(at, newEntityId(QStringLiteral("AT")), settings, staffId, member->name);
        writeAttendance(c, *keys, opened, std::nullopt, memberKey, now);
        logOp(c, kAttendanceDomain, opened.toJson(), opened.id, QStringLiteral("clockIn"));
        *result = opened;
    };
    auto written = queue_.run(std::move(check));
    co_await written;
    // The reload needs the repository, but the result does not, so a caller still gets the stored
    // shift if the repository has gone meanwhile.
    if (!alive.expired()) {
        auto reloaded = reloadQueued();
        co_await reloaded;
    }
    co_return std::move(**result);
}

QCoro::Task<AttendanceLog> DriftStaffRepository::clockOut(QString id, QDateTime at, std::optional<QString> reason) {
    std::weak_ptr<char> alive = life_;
    const QDateTime now = Clock::now();
    auto result = std::make_shared<std::optional<AttendanceLog>>();
    auto check = [keys = keys_, id, at, reason, now, result](DbConnection &c) {
        const AttendanceLogRow row = requireRowById(c, id);
        const AttendanceLog record = AttendanceLogRowMapper::toModel(row);
        // A record that was never clocked in is refused with the same message, since it has no
        // start to finish from.
        if (!record.clockInAt || record.clockOutAt)
            throw ArgumentError(QStringLiteral("This shift is already completed."));
        const AttendanceLog closed = record.finish(at, reason);
        // No member key is passed, so writeAttendance() finds the member itself and can fall back
        // on the row being replaced.
        writeAttendance(c, *keys, closed, row, std::nullopt, now);
        logOp(c, kAttendanceDomain, closed.toJson(), id, QStringLiteral("clockOut"));
        *result = closed;
    };
    auto written = queue_.run(std::move(check));
    co_await written;
    if (!alive.expired()) {
        auto reloaded = reloadQueued();
        co_await reloaded;
    }
    co_return std::move(**result);
}

// Adds a reason to a finished shift while an operation for it is still in the log. The row and the
// matching operations are changed in one action, so what is stored here and what will be sent
// agree.
QCoro::Task<void> DriftStaffRepository::addClockOutReason(QString id, QString reason) {
    const QString trimmed = reason.trimmed();
    // The limit applies after trimming and counts UTF-16 units: 600 spaces around a three-letter
    // word pass as 3, while 500 emoji count as 1000 and fail.
    if (trimmed.isEmpty() || trimmed.size() > kMaxReasonLength)
        throw ArgumentError(QStringLiteral("Enter a reason of 1 to 500 characters."));
    std::weak_ptr<char> alive = life_;
    const QDateTime now = Clock::now();
    auto check = [keys = keys_, id, trimmed, now](DbConnection &c) {
        const AttendanceLogRow row = requireRowById(c, id);
        std::optional<QString> staffId;
        if (row.staffUuid && keys->idByRowKey.contains(*row.staffUuid)) staffId = keys->idByRowKey.value(*row.staffUuid);
        AttendanceLog record = AttendanceLogRowMapper::toModel(row, staffId);
        if (isOpen(record)) throw ArgumentError(QStringLiteral("Clock out before adding a reason."));

        std::vector<OpLogEntry> kept;
        for (OpLogEntry &op : allOps(c)) {
            // The clock-in operation is left alone, because the reason belongs to the end of the
            // shift.
            if (op.domain != kAttendanceDomain || op.verb == QLatin1String("clockIn")) continue;
            bool matches = op.publicId == id;
            // An operation without an id is recognised by its content instead: the member, the day
            // and both times must be equal as text. A check-out missing on both sides counts as
            // equal.
            if (!op.publicId) {
                const Json p = parseObject(op.payloadJson);
                matches = textAt(p, "staffId") == record.staffId &&
                          textAt(p, "dateLabel") == std::optional<QString>(record.dateLabel) &&
                          textAt(p, "checkIn") == std::optional<QString>(record.checkIn) &&
                          textAt(p, "checkOut") == record.checkOut;
            }
            if (matches) kept.push_back(std::move(op));
        }
        // With no operation left there is nothing to carry the reason to the server, so the call
        // fails before the row is changed.
        if (kept.empty()) throw ArgumentError(QStringLiteral("This shift has already synced."));

        record.earlyClockOutReason = trimmed;
        writeAttendance(c, *keys, record, row, std::nullopt, now);
        for (const OpLogEntry &op : kept) {
            Json payload = parseObject(op.payloadJson);
            payload["earlyClockOutReason"] = json::str(trimmed);
            OpLogCompanion change;
            change.payloadJson = QString::fromStdString(payload.dump());
            // Whatever state the operation was in, it waits to be sent again, now with the reason
            // in its payload.
            change.state = QStringLiteral("pending");
            c.update(opLogTable(), change, QStringLiteral("\"sequence\" = ?"), {op.sequence});
        }
    };
    auto written = queue_.run(std::move(check));
    co_await written;
    if (!alive.expired()) {
        auto reloaded = reloadQueued();
        co_await reloaded;
    }
}

// Merges one page of server shifts into the table as a single entry of the queue, so that no other
// queued write comes between its records. Local work that is still waiting to be sent takes
// precedence over the server's copy.
QCoro::Task<void> DriftStaffRepository::saveAttendanceRemote(QList<AttendanceLog> logs,
                                                             std::optional<QString> acknowledgedOperation) {
    std::weak_ptr<char> alive = life_;
    const QDateTime now = Clock::now();
    auto store = [keys = keys_, logs, acknowledgedOperation, now](DbConnection &c) {
        std::vector<OpLogEntry> queued;
        // The acknowledged operation no longer protects its shift. When none is given, the empty
        // optional differs from each opId and the whole list counts.
        for (OpLogEntry &op : queries::opsOfDomain(c, kAttendanceDomain))
            if (op.opId != acknowledgedOperation) queued.push_back(std::move(op));

        // The stored shifts, read and mapped once for the whole page and kept current
        // as records are written.
        ShiftIndex shifts(queries::allAttendance(c));
        // Taken by value because the record may be replaced by a merged one further down.
        for (AttendanceLog server : logs) {
            std::optional<qsizetype> at = shifts.byId(server.id);
            if (!at) {
                // A local record that never got an identifier of its own: the same
                // member's shift with the same times.
                const QString serverStaffId = server.staffId.value_or(QString());
                // Stays empty when the server names no member or one not known here, and the
                // search below then accepts only rows without a member.
                std::optional<QString> staffKey;
                if (!serverStaffId.isEmpty() && keys->rowKeyById.contains(serverStaffId))
                    staffKey = keys->rowKeyById.value(serverStaffId);
                at = shifts.sameShiftWithoutId(staffKey, server);
            }
            std::optional<AttendanceLogRow> match;
            if (at) match = shifts.row(*at);
            if (match) {
                // Refers into the index, so it may be used only until put() changes that row at
                // the end of the pass.
                const AttendanceLog &local = shifts.record(*at);
                // An operation without an id could belong to any shift, so while one is queued it
                // protects each row that the page matches.
                const bool protectedRow = std::any_of(queued.begin(), queued.end(), [&](const OpLogEntry &op) {
                    return !op.publicId || *op.publicId == server.id;
                });
                if (protectedRow) {
                    if (!server.clockInAt) continue;
                    // Only one protected case goes on: the local shift is closed and the server's
                    // is open. If the local one is still open, or both are closed, the local row
                    // stays untouched.
                    if (!local.clockOutAt || server.clockOutAt) continue;
                    // The local clock-out is newer than the server's copy: keep it, and
                    // take the server's zone, expected end and reason rule.
                    Json merged = server.toJson();
                    const Json localJson = local.toJson();
                    // The local values replace the server's wholesale, so what should come from
                    // the server has to be put back after this loop.
                    for (auto it = localJson.begin(); it != localJson.end(); ++it) merged[it.key()] = it.value();
                    // A missing expected end is written as null on purpose; leaving it out would
                    // keep the local value that was just copied in.
                    merged["expectedEndAt"] =
                        server.expectedEndAt ? json::str(formatIsoUtc(*server.expectedEndAt)) : Json(nullptr);
                    merged["reasonRequired"] = server.reasonRequired;
                    merged["timeZone"] = json::str(server.timeZone);
                    merged["checkIn"] = json::str(server.checkIn);
                    // Serves only to format the time in the server's zone. A clock-out at 16:30
                    // UTC reads as half past five in a zone one hour ahead, whatever the local
                    // text said.
                    AttendanceSettings zone;
                    zone.timeZone = server.timeZone;
                    merged["checkOut"] = json::str(zone.formatTime(*local.clockOutAt));
                    // Judged by the server's expected end: with an end of 17:00, a clock-out at
                    // 16:30 is early and one at exactly 17:00 is not. Without an expected end it
                    // is never early.
                    merged["earlyClockOut"] = server.expectedEndAt && *local.clockOutAt < *server.expectedEndAt;
                    server = AttendanceLog::fromJson(merged);
                }
                // A finished local shift is never replaced by an open server copy.
                if (local.clockOutAt && !server.clockOutAt) continue;
            }
            // Passing the matched row keeps its uuid, so a local shift that had no id takes over
            // the server's instead of appearing twice.
            const QString uuid = writeAttendance(c, *keys, server, match, std::nullopt, now);
            // Keeps the index current within the page. If the same id comes twice, the second
            // record finds the row written for the first and updates it.
            if (auto written = queries::attendanceByUuid(c, uuid)) shifts.put(at, std::move(*written));
        }
    };
    auto written = queue_.run(std::move(store));
    co_await written;
    if (!alive.expired()) {
        auto reloaded = reloadQueued();
        co_await reloaded;
    }
}

// Member edits return before they are stored, so this is where their caller can wait for them and
// learn of a failed write.
QCoro::Task<void> DriftStaffRepository::flush() { return queue_.flush(); }

void DriftStaffRepository::changed(const QString &id) const {
    // Calling an empty std::function throws, so a repository made without a callback is tested for
    // here.
    if (onChanged_) onChanged_(id);
}

} // namespace corvela
