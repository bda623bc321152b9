#pragma once

#include "desktop/pages/orders/order_filter.h"
#include "desktop/pages/orders/orders_table.h"

#include <QPointer>
#include <QWidget>

#include <QList>
#include <QSet>

#include <memory>
#include <optional>
#include <unordered_map>

class QAction;
class QLabel;
class QLineEdit;
class QStackedLayout;

namespace corvela {
struct DataChange;
}

namespace corvela::desk {

class DesktopPage;
class OrderDetailPane;
class PillToggleGroup;
class ShellController;

// The orders section: filters with counts, search, the sortable list, the detail pane
// of the selected order, and the new-order form in place of the list while an order
// is taken. Other pages reach it only through the shell's new-order and focus-order
// requests. It keeps only filter, search, selection and whether the form shows.
class OrdersPage : public QWidget {
    Q_OBJECT
public:
    explicit OrdersPage(QWidget *parent = nullptr);
    ~OrdersPage() override;

    OrderFilter filter() const { return filter_; }
    void setFilter(OrderFilter filter);
    const std::optional<QString> &selectedId() const { return selectedId_; }
    void select(const std::optional<QString> &orderId);
    bool formShowing() const { return form_ != nullptr; }
    QWidget *form() const { return form_; }

    OrdersTable *table() const { return table_; }
    QLineEdit *searchBox() const { return search_; }
    PillToggleGroup *filterBar() const { return filters_; }
    OrderDetailPane *detailPane() const { return pane_; }
    DesktopPage *listPage() const { return listPage_; }

    // The page's copy of one order, where a table row points.
    struct Record;

protected:
    bool event(QEvent *event) override;

private:
    void attachController();
    void onNewOrder();
    void onFocusOrder();
    void showForm();
    void closeForm();
    void formSaved(const Order &order);

    // The whole list again (first show, a reload of the orders).
    void reloadAll();
    // A burst of changes: only the rows they touch.
    void applyChange(const DataChange &change);
    void applyOrderChange(const DataChange &change);
    // The filter or the search changed: the rows again.
    void refilter();
    // The table's rows less `gone`, with `arrived` in their places and `changed` redrawn.
    void editRows(const QSet<const Order *> &gone, const QSet<const Order *> &changed, QList<Record *> arrived);
    bool shows(const Record &record, const QString &needle) const;
    QString needle() const;
    void ensureSearchTexts();
    void updateCounts();
    void updateLoading();
    // Selection, commands and detail pane, from the current records.
    void updateSelection();
    void updateCommands(const std::optional<Order> &selected);
    void updatePane(const std::optional<Order> &selected);
    void updateEmptyState(bool anyOrders);
    std::vector<TableMenuEntry> menuFor(const Order &order);

    void advance();
    void payment(const QString &orderId);
    void receipt(const QString &orderId, bool print);
    void remove(const QString &orderId);

    OrderFilter filter_ = OrderFilter::all;
    std::optional<QString> selectedId_;
    QPointer<ShellController> controller_;
    QList<QMetaObject::Connection> controllerLinks_;

    // The page's own record of each order, mended by each change: the table's rows point
    // into them, so that the repository's list is never shared (and so never copied
    // whole when it next changes). In the repository's order by `seq`.
    std::unordered_map<QString, std::unique_ptr<Record>> records_;
    QList<Record *> sequence_;
    qint64 firstSeq_ = 0;
    bool searchTexts_ = false; // built at the first search, then kept up
    OrderCounts counts_;
    int emptyKind_ = -1;

    QStackedLayout *stack_ = nullptr;
    DesktopPage *listPage_ = nullptr;
    PillToggleGroup *filters_ = nullptr;
    QLineEdit *search_ = nullptr;
    OrdersTable *table_ = nullptr;
    QWidget *paneSlot_ = nullptr;
    OrderDetailPane *pane_ = nullptr;
    bool paneStale_ = false; // what it shows besides its order changed
    QPointer<QWidget> form_;

    QAction *newOrder_ = nullptr;
    QAction *advance_ = nullptr;
    QAction *payment_ = nullptr;
    QAction *delete_ = nullptr;
    QAction *refresh_ = nullptr;
};

} // namespace corvela::desk
