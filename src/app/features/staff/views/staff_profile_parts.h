#pragma once

// The pieces of the staff profile: cards, the contact grid, the rating and reliability
// contents and the attendance rows.

#include "features/staff/models/attendance_log.h"

#include <QFrame>
#include <QList>

class QBoxLayout;
class QGridLayout;

namespace corvela {

// A white card with a light border and 16 px corners.
class ProfileCard : public QFrame {
    Q_OBJECT
public:
    explicit ProfileCard(QWidget *parent = nullptr);
};

// Children side by side from `threshold` px wide, else one under the other.
class ResponsiveRow : public QWidget {
    Q_OBJECT
public:
    ResponsiveRow(int threshold, QWidget *parent = nullptr);
    void add(QWidget *child);
    bool sideBySide() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int threshold_;
    QBoxLayout *layout_;
};

struct ContactItem {
    QString label;
    QString value;
    char16_t icon;
};

// Four contact tiles, two by two from 520 px wide, else in one column.
class ContactGrid : public QWidget {
    Q_OBJECT
public:
    ContactGrid(const QList<ContactItem> &items, QWidget *parent = nullptr);
    int columns() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place(int columns);
    QGridLayout *grid_;
    QList<QWidget *> tiles_;
    int columns_ = 0;
};

class MetricCard : public ProfileCard {
    Q_OBJECT
public:
    MetricCard(const QString &title, QWidget *content, QWidget *parent = nullptr);
};

// The rating with one decimal, five stars ('F', 'H', 'E') and the review line.
class RatingContent : public QWidget {
    Q_OBJECT
public:
    RatingContent(double rating, const QString &stars, QWidget *parent = nullptr);
};

// A 64 px ring filled to the reliability, beside its label and note.
class ReliabilityContent : public QWidget {
    Q_OBJECT
public:
    ReliabilityContent(int percent, const QString &label, const QString &note, QWidget *parent = nullptr);
};

// One shift in the profile: date, status badge, in, out, hours, overtime.
class AttendanceRow : public QFrame {
    Q_OBJECT
public:
    explicit AttendanceRow(const AttendanceLog &record, QWidget *parent = nullptr);
};

} // namespace corvela
