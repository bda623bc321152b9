/*
 * Builds the detail pane for one staff member: contact and work fields, the latest shifts and, if
 * the caller allows editing, action buttons. The three text helpers read branches and attendance
 * from AppData, and buildStaffDetail() puts their results into widgets. The pane is a snapshot:
 * nothing here listens for changes, so the caller must build a new one to show newer data.
 */
#include "desktop/pages/staff/staff_detail.h"

#include "core/data/app_data.h"
#include "desktop/controls/detail_pane.h"
#include "desktop/controls/field_row.h"
#include "desktop/controls/icons.h"
#include "desktop/controls/section_label.h"
#include "desktop/desktop_colors.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/staff/data/drift_staff_repository.h"
#include "features/staff/models/shift_rules.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvela::desk {

// The branch is looked up by id, so a renamed branch shows its present name; the member's own
// workLocation text is used only when no branch is found.
QString staffBranchText(const StaffMember &member) {
    if (const auto branch = AppData::branches().byId(member.branchPublicId)) return branch->name;
    return member.workLocation;
}

QString staffStatusText(const StaffMember &member) {
    // Deactivation comes first, so a deactivated member is not shown as on shift even with an open
    // attendance entry.
    if (member.deactivated) return QStringLiteral("Deactivated");
    // onShiftNow() gets a list of just this member, so the answer concerns nobody else.
    return staffStatusLabel(shownStaffStatus(member, onShiftNow({member}, AppData::staff().attendance())));
}

// Pairs a day label with one line of times for up to eight shifts, in the order attendance()
// returns them. They are the most recent only if that order is newest first.
QList<std::pair<QString, QString>> recentShiftLines(const QString &staffId) {
    QList<std::pair<QString, QString>> lines;
    for (const AttendanceLog &log : AppData::staff().attendance()) {
        if (log.staffId != staffId) continue;
        // A shift without a check-out is still running and reads "now". Check-in "8:02", no
        // check-out and total "3h" give "8:02 – now · 3h".
        QString value = log.checkIn + QStringLiteral(" \u2013 ") + log.checkOut.value_or(QStringLiteral("now")) +
                        QStringLiteral(" \u00B7 ") + log.totalHours;
        if (log.earlyClockOut) value += QStringLiteral(" \u00B7 left early");
        lines.push_back({log.dateLabel, value});
        // Checked after adding, so only this member's shifts count towards the eight.
        if (lines.size() == 8) break;
    }
    return lines;
}

// Widgets are made without a parent and handed to the DetailPane, which is itself returned without
// one; the caller has to place it.
DetailPane *buildStaffDetail(const StaffMember &member, const StaffDetailActions &actions) {
    QList<QAbstractButton *> buttons;
    // The edit action alone decides whether all three buttons appear, so a caller that sets it
    // must supply toggleActive and remove as well. Without it the pane is read-only.
    if (actions.edit) {
        auto *edit = new QPushButton(glyphIcon(glyphs::kEdit, kTextPrimary, 16, 4), QStringLiteral("Edit or reset PIN"));
        edit->setObjectName(QStringLiteral("staffPaneEdit"));
        // The button is its own context object, so the connection ends when the button is
        // destroyed.
        QObject::connect(edit, &QPushButton::clicked, edit, actions.edit);
        auto *toggle = new QPushButton(member.deactivated ? QStringLiteral("Reactivate") : QStringLiteral("Deactivate"));
        toggle->setObjectName(QStringLiteral("staffPaneToggle"));
        QObject::connect(toggle, &QPushButton::clicked, toggle, actions.toggleActive);
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("staffPaneRemove"));
        remove->setProperty("role", QStringLiteral("icon"));
        remove->setIcon(glyphIcon(glyphs::kDelete, kCritical, 18));
        remove->setIconSize(QSize(18, 18));
        remove->setToolTip(QStringLiteral("Remove"));
        // The button shows only an icon, so screen readers need this name.
        remove->setAccessibleName(QStringLiteral("Remove"));
        QObject::connect(remove, &QToolButton::clicked, remove, actions.remove);
        buttons << edit << toggle << remove;
    }

    QList<QWidget *> body;
    body << new SectionLabel(QStringLiteral("Contact")) << new FieldRow(QStringLiteral("Phone"), member.phone)
         << new FieldRow(QStringLiteral("Email"), member.email) << new SectionLabel(QStringLiteral("Work"))
         << new FieldRow(QStringLiteral("Branch"), staffBranchText(member))
         << new FieldRow(QStringLiteral("Role"), staffRoleLabel(member.role))
         << new FieldRow(QStringLiteral("Joined"), member.joinedDate)
         << new FieldRow(QStringLiteral("Status"), staffStatusText(member))
         << new SectionLabel(QStringLiteral("Recent shifts"));
    // Fetched once, since both the rows and the empty message below depend on it.
    const auto shifts = recentShiftLines(member.id);
    // A date label does not fit the field rows' label column: the day sits above its times.
    for (const auto &[label, value] : shifts) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("staffShift"));
        auto *lines = new QVBoxLayout(row);
        lines->setContentsMargins(0, 4, 0, 4);
        lines->setSpacing(1);
        auto *day = new QLabel(label, row);
        day->setObjectName(QStringLiteral("staffShiftDay"));
        day->setProperty("role", QStringLiteral("caption"));
        auto *times = new QLabel(value, row);
        times->setObjectName(QStringLiteral("staffShiftTimes"));
        times->setWordWrap(true);
        lines->addWidget(day);
        lines->addWidget(times);
        body << row;
    }
    // Keeps the "Recent shifts" heading from standing over nothing.
    if (shifts.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("No shifts recorded yet."));
        none->setObjectName(QStringLiteral("staffNoShifts"));
        none->setProperty("role", QStringLiteral("secondary"));
        body << none;
    }
    auto *pane = new DetailPane(member.name, staffRoleLabel(member.role) + QStringLiteral(" \u00B7 ") + member.id,
                                actions.close, buttons, body);
    pane->setObjectName(QStringLiteral("staffDetail"));
    return pane;
}

} // namespace corvela::desk
