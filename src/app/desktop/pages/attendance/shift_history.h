#pragma once

#include "desktop/controls/desktop_table.h"
#include "desktop/controls/menu_flyout.h" // desktop_table_base.h holds a QPointer to it
#include "features/staff/models/attendance_log.h"

#include <QList>
#include <QWidget>

#include <optional>

class QComboBox;

namespace corvela::desk {

// The shop's recorded shifts, newest clock-in first; the owner filters them by person
// and sees whose shift each is.
class ShiftHistory : public QWidget {
    Q_OBJECT
public:
    explicit ShiftHistory(bool owner, QWidget *parent = nullptr);

    // The records of the attendance list that the filter lets through.
    static QList<AttendanceLog> rows(const std::optional<QString> &filter);
    // The row key: the record's id, or its staff id, check-in and date label joined.
    static QString rowKey(const AttendanceLog &log);
    // Who the shift belongs to as the Staff column shows it.
    static QString staffText(const AttendanceLog &log);
    // The date label with its weekday cut to three letters, for a narrow Date column.
    static QString compactDate(const QString &label);

    const std::optional<QString> &filter() const { return filter_; }
    DesktopTable<AttendanceLog> *table() const { return table_; }
    void refresh();

private:
    void refreshFilter();
    void buildTable();
    bool owner_;
    DesktopTable<AttendanceLog> *table_;
    QComboBox *people_ = nullptr;
    std::optional<QString> filter_;
};

} // namespace corvela::desk
