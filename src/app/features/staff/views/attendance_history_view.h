#pragma once

#include "features/staff/models/attendance_log.h"

#include <QList>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace corvela {

class LiveOpLog;

// Every shift given, or (live) every local shift the user may see, under a summary of
// their count and hours. Sales users see only a notice.
class AttendanceHistoryView : public QWidget {
    Q_OBJECT
public:
    AttendanceHistoryView(QList<AttendanceLog> logs = {}, QString title = QStringLiteral("Attendance History"),
                          bool live = false, QWidget *parent = nullptr);

    // The shifts shown now.
    QList<AttendanceLog> shifts() const;
    QString title() const { return title_; }
    bool live() const { return live_; }
    QScrollArea *scrollArea() const { return scroll_; }
    void rebuild();

private:
    QList<AttendanceLog> logs_;
    QString title_;
    bool live_;
    QScrollArea *scroll_ = nullptr;
    LiveOpLog *ops_ = nullptr;
    QList<AttendanceLog> shown_;
    bool built_ = false;
};

} // namespace corvela
