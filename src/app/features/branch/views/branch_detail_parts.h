#pragma once

#include "features/branch/models/branch.h"
#include "features/staff/models/staff_member.h"

#include <QFrame>

#include <functional>

class QLabel;

namespace corvela {

class BranchStatusPill;
class IconButton;

// The head of the branch details: name, status, id, the edit button (owner only) and
// the contact and opening lines. `setBranch` updates it in place.
class BranchSummaryCard : public QFrame {
    Q_OBJECT
public:
    BranchSummaryCard(std::function<void()> onEdit, QWidget *parent = nullptr);
    void setBranch(const Branch &branch);
    BranchStatusPill *pill() const { return pill_; }
    // Null outside an owner session.
    IconButton *editButton() const { return edit_; }
    // The five info lines as shown.
    QStringList infoLines() const;

private:
    QLabel *name_;
    BranchStatusPill *pill_;
    QLabel *mainLine_;
    QLabel *id_;
    IconButton *edit_ = nullptr;
    QList<QLabel *> info_;
};

// One figure of the branch: icon, value (shrunk to fit) and label.
class BranchMetricCard : public QFrame {
    Q_OBJECT
public:
    BranchMetricCard(const QString &label, char16_t icon, QWidget *parent = nullptr);
    void setValue(const QString &value);
    QString value() const;
    QString label() const;

private:
    QWidget *value_;
    QLabel *label_;
};

// A staff member at the branch: avatar, name, role and status. No tap action.
class BranchStaffTile : public QFrame {
    Q_OBJECT
public:
    explicit BranchStaffTile(const StaffMember &member, QWidget *parent = nullptr);
    const QString &memberId() const { return id_; }

private:
    QString id_;
};

} // namespace corvela
