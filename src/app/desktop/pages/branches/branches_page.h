#pragma once

#include "core/data/data_change.h"
#include "features/branch/models/branch.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class QAction;
class QHBoxLayout;

namespace corvela::desk {

class DesktopPage;
class DetailPane;
template <typename T> class DesktopTable;

// The Branches section (owner sessions only): every branch with its open orders and
// active staff counted on this computer, a detail pane, and the add, edit and remove
// flows. The main branch is never removed.
class BranchesPage : public QWidget {
    Q_OBJECT
public:
    explicit BranchesPage(QWidget *parent = nullptr);
    ~BranchesPage() override;

    const std::optional<QString> &selectedId() const { return selected_; }
    DesktopTable<Branch> *table() const { return table_; }

private:
    void buildTable();
    void rebuild();
    // Only these branches or staff members changed: the open-order counts stay, and only
    // the rows whose branch or staff count changed are drawn again.
    void updateBranches(const DataChange &change);
    void rebuildPane(const std::optional<Branch> &shown);
    void select(const Branch &branch);
    void clearSelection();
    std::optional<Branch> selectedBranch() const;
    void edit(std::optional<Branch> branch);
    void remove(const Branch &branch);
    static QCoro::Task<void> editFlow(QPointer<BranchesPage> page, std::optional<Branch> branch);
    static QCoro::Task<void> removeFlow(QPointer<BranchesPage> page, Branch branch);

    DesktopPage *frame_ = nullptr;
    QAction *editCommand_ = nullptr;
    QAction *removeCommand_ = nullptr;
    DesktopTable<Branch> *table_ = nullptr;
    // Counted on this computer at each rebuild, by branch identifier.
    QHash<QString, qsizetype> openOrders_;
    QHash<QString, qsizetype> staff_;
    QHBoxLayout *bodyRow_ = nullptr;
    QPointer<DetailPane> pane_;
    QString paneState_;

    std::optional<QString> selected_;
};

} // namespace corvela::desk
