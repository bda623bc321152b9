#pragma once

#include "features/branch/models/branch.h"
#include "features/staff/models/staff_member.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QPointer>
#include <QWidget>

class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace corvela {

class BranchMetricCard;
class BranchSummaryCard;
class PhoneButton;

// One branch: its summary, approval while pending (owner only), four figures and the
// staff who work there. The branch shown is looked up again at every rebuild.
class BranchDetailView : public QWidget {
    Q_OBJECT
public:
    explicit BranchDetailView(Branch branch, QWidget *parent = nullptr);

    // The stored branch with the passed one's id, else the passed one.
    Branch shownBranch() const;
    // Local staff whose work location is the branch name exactly, in list order.
    static QList<StaffMember> staffAt(const QString &branchName);

    BranchSummaryCard *summary() const { return summary_; }
    PhoneButton *approveButton() const { return approve_; }
    // Null unless staff management is open to this session.
    PhoneButton *manageButton() const { return manage_; }
    const QList<BranchMetricCard *> &metrics() const { return metrics_; }
    // True when the figures stand in one row of four.
    bool metricsInOneRow() const { return oneRow_; }
    QStringList staffShown() const;
    void rebuild();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QCoro::Task<void> approve(QPointer<BranchDetailView> self);
    static QCoro::Task<void> edit(QPointer<BranchDetailView> self);
    void placeMetrics();
    // The staff tiles; with `named`, only the tiles of those members may change while
    // the same members show in the same order.
    void showStaff(const QString &branchName, const QList<QString> *named);
    void showTile(qsizetype i, const StaffMember &member);

    Branch passed_;
    BranchSummaryCard *summary_;
    PhoneButton *approve_;
    PhoneButton *manage_ = nullptr;
    QWidget *metricBox_;
    QGridLayout *metricGrid_;
    QList<BranchMetricCard *> metrics_;
    QVBoxLayout *staffList_;
    QWidget *noStaff_;
    QList<QWidget *> staffTiles_;
    QList<StaffMember> tileMembers_; // what each tile shows
    QStringList staffIds_;
    bool oneRow_ = false;
    bool placed_ = false;
    bool approving_ = false;
};

} // namespace corvela
