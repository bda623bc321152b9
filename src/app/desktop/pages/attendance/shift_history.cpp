/*
 * Lists attendance records in a table and gives the owner a drop-down that narrows them to one
 * person. The constructor builds the widgets and columns and then calls refresh(), which has to be
 * called again when the attendance or member data changes, since nothing here listens for that.
 * refresh() brings the drop-down up to date, filters the records through rows() and hands them to
 * the table. A choice in the drop-down only sets filter_ and calls refresh().
 */
#include "desktop/pages/attendance/shift_history.h"

#include "core/data/app_data.h"
#include "desktop/controls/empty_state.h"
#include "desktop/controls/icons.h"
#include "desktop/data/desktop_refresh.h"
#include "desktop/desktop_colors.h"
#include "desktop/desktop_theme.h"
#include "desktop/pages/attendance/people_combo.h"
#include "features/staff/data/drift_staff_repository.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvela::desk {

// Keeps the order of the attendance list. A record without a staff id matches no set filter and so
// appears only when there is none.
QList<AttendanceLog> ShiftHistory::rows(const std::optional<QString> &filter) {
    QList<AttendanceLog> out;
    for (const AttendanceLog &log : AppData::staff().attendance())
        if (!filter || log.staffId == filter) out.push_back(log);
    return out;
}

// The joined form is for records with an empty id. Two of those with the same staff id, check-in
// and date label get the same key.
QString ShiftHistory::rowKey(const AttendanceLog &log) {
    if (!log.id.isEmpty()) return log.id;
    return log.staffId.value_or(QString()) + QLatin1Char('-') + log.checkIn + QLatin1Char('-') + log.dateLabel;
}

QString ShiftHistory::compactDate(const QString &label) {
    // "Wednesday, Dec 9, 2026" as "Wed, Dec 9, 2026".
    const qsizetype comma = label.indexOf(QLatin1Char(','));
    // In "Wednesday, Dec 9, 2026" the comma is at 9, so "Wed" is joined to ", Dec 9, 2026". A
    // label without a comma gives -1 and stays whole, as does "Wed, Dec 9, 2026" with its comma at
    // 3.
    return comma > 3 ? label.left(3) + label.mid(comma) : label;
}

// The name stored in the record wins over the member list. The list is searched by id only when
// the record has no name, and a dash stands for a shift that neither can name.
QString ShiftHistory::staffText(const AttendanceLog &log) {
    if (log.staffName) return *log.staffName;
    if (log.staffId)
        for (const StaffMember &m : AppData::staff().members())
            if (m.id == *log.staffId) return m.name;
    return QStringLiteral("\u2014");
}

ShiftHistory::ShiftHistory(bool owner, QWidget *parent) : QWidget(parent), owner_(owner) {
    setObjectName(QStringLiteral("shiftHistory"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    auto *header = new QHBoxLayout;
    auto *heading = new QLabel(QStringLiteral("Shift history"), this);
    heading->setObjectName(QStringLiteral("shiftHistoryHeading"));
    heading->setFont(desktopTextStyles().subtitle.font());
    header->addWidget(heading, 1);
    if (owner_) {
        people_ = new QComboBox(this);
        people_->setObjectName(QStringLiteral("shiftHistoryFilter"));
        people_->setFixedWidth(220);
        // activated comes only from a user's choice, not from setCurrentIndex(), so refreshing the
        // drop-down cannot call back into this slot. Index 0 is "Everyone" and clears the filter.
        connect(people_, &QComboBox::activated, this, [this](int index) {
            const QString id = people_->itemData(index).toString();
            filter_ = index <= 0 ? std::nullopt : std::optional<QString>(id);
            refresh();
        });
        header->addWidget(people_);
    }
    col->addLayout(header);
    table_ = new DesktopTable<AttendanceLog>(this);
    table_->setObjectName(QStringLiteral("shiftHistoryTable"));
    buildTable();
    col->addWidget(table_, 1);
    // Comes last because refresh() uses table_ and its columns, and people_ when there is one.
    refresh();
}

void ShiftHistory::refreshFilter() {
    if (!people_) return;
    // "Everyone" has to stay first: the slot of the drop-down reads index 0 as no filter, and the
    // search below starts at 1.
    QList<std::pair<QString, QString>> items{{QString(), QStringLiteral("Everyone")}};
    for (const StaffMember &m : AppData::staff().members()) items.push_back({m.id, m.name});
    int at = 0;
    for (int i = 1; filter_ && i < items.size(); ++i)
        if (items[i].first == *filter_) at = i;
    syncPeopleCombo(people_, items, at);
}

void ShiftHistory::buildTable() {
    std::vector<TableColumn<AttendanceLog>> columns;
    columns.push_back({QStringLiteral("Date"),
                       [](const AttendanceLog &l) { return TableCell::plain(l.dateLabel).withCompact(compactDate(l.dateLabel)); }, 3,
                       std::nullopt, [](const AttendanceLog &l) -> TableSortKey {
                           // A record without a clock-in time sorts as the start of 2000 in local
                           // time, so in ascending order it comes before shifts of later years.
                           // The value is worked out once and kept.
                           static const qint64 undated =
                               QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
                           return l.clockInAt ? l.clockInAt->toMSecsSinceEpoch() : undated;
                       }});
    if (owner_)
        columns.push_back({QStringLiteral("Staff"), [](const AttendanceLog &l) { return TableCell::plain(staffText(l)); },
                           2, std::nullopt,
                           [](const AttendanceLog &l) -> TableSortKey { return l.staffName.value_or(QString()); },
                           false, 0, true});
    columns.push_back({QStringLiteral("In"), [](const AttendanceLog &l) { return TableCell::plain(l.checkIn); }, 1, 90,
                       nullptr});
    columns.push_back({QStringLiteral("Out"),
                       [](const AttendanceLog &l) { return TableCell::plain(l.checkOut.value_or(QStringLiteral("\u2014"))); },
                       1, 90, nullptr});
    // Where the room is short (beside the clock panel at 1280 px) the hours go first:
    // In and Out still tell them.
    columns.push_back({QStringLiteral("Hours"), [](const AttendanceLog &l) { return TableCell::plain(l.totalHours); }, 1,
                       90, nullptr, true, 1});
    columns.push_back({QStringLiteral("Status"),
                       [](const AttendanceLog &l) {
                           // The order of the tests decides the pill: a shift with a clock-in and
                           // no clock-out is "On shift" whatever its status says, and an early
                           // clock-out hides the plain status label.
                           if (l.clockInAt && !l.clockOutAt) return TableCell::pill(QStringLiteral("On shift"), kSuccess);
                           if (l.earlyClockOut) return TableCell::pill(QStringLiteral("Left early"), kCaution);
                           return TableCell::pill(attendanceStatusLabel(l.status), kTextSecondary);
                       },
                       1, 120, nullptr});
    columns.push_back({QStringLiteral("Reason"),
                       [](const AttendanceLog &l) { return TableCell::plain(l.earlyClockOutReason.value_or(QString())); },
                       3, std::nullopt, nullptr});
    table_->setColumns(std::move(columns));
    table_->setRowId(rowKey);
    table_->setRowHeight(44);
    table_->setInitialSort(std::nullopt);
    table_->setEmpty(new EmptyState(glyphs::kSchedule, QStringLiteral("No shifts yet"),
                                    QStringLiteral("Clock-ins and clock-outs appear here.")));
}

void ShiftHistory::refresh() {
    refreshFilter();
    QList<AttendanceLog> shown = rows(filter_);
    // Reads shown before the next line moves it away. Loading applies only while there are no rows
    // to show and the data is stale, so existing rows stay in view during a refresh.
    table_->setLoading(shown.isEmpty() && DesktopRefresh::instance().stale());
    table_->setRows(std::move(shown));
}

} // namespace corvela::desk
