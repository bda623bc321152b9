#pragma once

#include "features/staff/models/staff_member.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QPointer>
#include <QWidget>

class QPushButton;
class QScrollArea;

namespace corvela {

// One member's details with the owner's edit, deactivation and removal. Shows the
// stored copy of the member, looked up again at every rebuild.
class StaffProfileView : public QWidget {
    Q_OBJECT
public:
    explicit StaffProfileView(StaffMember member, QWidget *parent = nullptr);

    // The stored member with the opened one's id, else the opened one.
    StaffMember shownMember() const;
    // The five stars of a rating: 'F' full, 'H' half, 'E' empty outline.
    static QString stars(double rating);
    void rebuild();
    QScrollArea *scrollArea() const { return scroll_; }

private:
    static QCoro::Task<void> edit(QPointer<StaffProfileView> self);
    static QCoro::Task<void> confirmDeactivate(QPointer<StaffProfileView> self);
    static QCoro::Task<void> confirmDelete(QPointer<StaffProfileView> self);
    QWidget *buildContent(const StaffMember &m);
    // Leaves with this message; nothing when the member is no longer stored.
    bool stillStored(const StaffMember &m);
    void leave(const QString &message);

    StaffMember opened_;
    QScrollArea *scroll_;
};

} // namespace corvela
