#pragma once

#include "features/analytics/models/analytics_figures.h"
#include "features/staff/models/staff_member.h"

#include <QWidget>

namespace corvela {

// Staff on shift, average rating and reliability, and the best-rated staff on duty.
class TeamSnapshotCard : public QWidget {
    Q_OBJECT
public:
    // onDuty: the members on shift now, in the staff list's order.
    TeamSnapshotCard(TeamSnapshot team, QList<StaffMember> onDuty, QWidget *parent = nullptr);

    // "2/5", "4.3", "80%"
    QStringList tileValues() const;
    // On shift, best rated first; equal ratings keep the list's order.
    const QList<StaffMember> &onDuty() const { return onDuty_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TeamSnapshot team_;
    QList<StaffMember> onDuty_;
};

} // namespace corvela
