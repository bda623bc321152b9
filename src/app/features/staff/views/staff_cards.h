#pragma once

#include "features/staff/models/staff_member.h"
#include "phone_widgets/dashed_invite_card.h"

#include <QFrame>

#include <functional>

namespace corvela {

class ElidedLabel;
class PhoneButton;
class StaffStatusPill;

// One member in the staff grid: avatar, name, role, status (as shownStaffStatus gives
// it), two metric tiles and "View Schedule". A tap elsewhere on the card opens the member.
class StaffCard : public QFrame {
    Q_OBJECT
public:
    StaffCard(const StaffMember &member, StaffStatus status, std::function<void()> onOpen,
              std::function<void()> onSchedule, QWidget *parent = nullptr);
    const QString &memberId() const { return id_; }
    PhoneButton *scheduleButton() const { return schedule_; }
    StaffStatusPill *pill() const { return pill_; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString id_;
    std::function<void()> onOpen_;
    PhoneButton *schedule_;
    StaffStatusPill *pill_;
};

// The owner's last grid item: a dashed outline inviting a new hire.
class HireStaffCard : public DashedInviteCard {
    Q_OBJECT
public:
    explicit HireStaffCard(std::function<void()> onTap, QWidget *parent = nullptr);
};

} // namespace corvela
