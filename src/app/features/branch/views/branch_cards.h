#pragma once

#include "features/branch/models/branch.h"
#include "phone_widgets/dashed_invite_card.h"

#include <QFrame>

#include <functional>

class QLabel;

namespace corvela {

class BranchStatusPill;
class IconButton;

// A square tile in the primary colour at 10 % with an icon in the primary colour.
QLabel *primaryIconTile(char16_t icon, int size, int iconSize, int radius, QWidget *parent);

// One branch in the branch grid: name, manager, open orders, staff, status and address.
// The main branch shows a house; every other one a delete button. A tap elsewhere opens it.
class BranchCard : public QFrame {
    Q_OBJECT
public:
    BranchCard(const Branch &branch, std::function<void()> onOpen, std::function<void()> onDelete,
               QWidget *parent = nullptr);
    const QString &branchId() const { return id_; }
    // Null on the main branch.
    IconButton *deleteButton() const { return delete_; }
    BranchStatusPill *pill() const { return pill_; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString id_;
    std::function<void()> onOpen_;
    IconButton *delete_ = nullptr;
    BranchStatusPill *pill_;
};

// The grid's last tile, inviting a new branch.
class NewBranchCard : public DashedInviteCard {
    Q_OBJECT
public:
    explicit NewBranchCard(std::function<void()> onTap, QWidget *parent = nullptr);
};

} // namespace corvela
