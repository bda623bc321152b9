#pragma once

#include "features/analytics/models/local_analytics.h"
#include "features/orders/models/customer.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class QAction;
class QHBoxLayout;
class QLineEdit;

namespace corvela::desk {

class DesktopPage;
class DetailPane;
class PillToggleGroup;
template <typename T> class DesktopTable;


// The Customers section: the shop's customers with a search, an owes-money filter, a
// detail pane with the customer's orders, and the add, edit and delete flows.
class CustomersPage : public QWidget {
    Q_OBJECT
public:
    explicit CustomersPage(QWidget *parent = nullptr);
    ~CustomersPage() override;

    // The selected row key: a customer's identifier, or a walk-in's phone.
    const std::optional<QString> &selectedKey() const { return selected_; }
    DesktopTable<Customer> *table() const { return table_; }

private:
    void buildTable();
    void rebuild() { showCustomers(nullptr); }
    // With `changedIds`, only those customers changed: the order counts stay, and their
    // rows and the pane (when it shows one of them) alone are drawn again.
    void showCustomers(const QList<QString> *changedIds);
    // Only the named customers changed, none of them came or went: their rows, the
    // figures and the pane when it shows one of them. False when that cannot be.
    bool showNamed(const QList<QString> &named);
    void showFigures();
    void updateEmptyState(bool anyKnown);
    void rebuildPane(const std::optional<Customer> &shown);
    void select(const Customer &customer);
    void clearSelection();
    std::optional<Customer> selectedCustomer() const;
    void edit(std::optional<Customer> customer);
    void remove(const Customer &customer);
    static QCoro::Task<void> editFlow(QPointer<CustomersPage> page, std::optional<Customer> customer);
    static QCoro::Task<void> deleteFlow(QPointer<CustomersPage> page, Customer customer);

    DesktopPage *frame_ = nullptr;
    QAction *editCommand_ = nullptr;
    PillToggleGroup *filter_ = nullptr;
    QLineEdit *search_ = nullptr;
    DesktopTable<Customer> *table_ = nullptr;
    QHBoxLayout *bodyRow_ = nullptr;
    QPointer<DetailPane> pane_;
    QString paneState_;

    // Local order counts by customer identifier, counted at each rebuild and moved with
    // each changed order from the customer it had (kept by order identifier) to its own.
    QHash<QString, qint64> localOrders_;
    QHash<QString, QString> orderCustomer_;
    void countLocalOrders();
    // The figures over the known customers, kept up to date by each named change, and
    // where each identified customer's row stands in the table.
    qsizetype known_ = 0;
    qsizetype owing_ = 0;
    ExactSum owed_;
    QHash<QString, double> knownBalances_;
    QHash<QString, int> rowOf_;
    int emptyKind_ = -1;
    bool owesOnly_ = false;
    std::optional<QString> selected_;
};

} // namespace corvela::desk
