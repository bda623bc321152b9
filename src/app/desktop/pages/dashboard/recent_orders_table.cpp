#include "desktop/pages/dashboard/recent_orders_table.h"

#include "core/formatters/formatters.h"
#include "desktop/controls/empty_state.h"
#include "desktop/controls/icons.h"
#include "desktop/controls/status_badge.h"
#include "desktop/pages/dashboard/compact_tree.h"
#include "desktop/pages/orders/order_filter.h"
#include "desktop/shell/shell_controller.h"
#include "ui/skeletons.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

namespace corvela::desk {

namespace {

constexpr int kRowHeight = 44;
enum Column { kOrder, kCustomer, kItems, kStatus, kTotal };

// Every way of pointing at a row opens it; the view never keeps a selection.
class OpeningTree : public QTreeWidget {
public:
    OpeningTree(std::function<void(int row)> open, QWidget *parent) : QTreeWidget(parent), open_(std::move(open)) {}

protected:
    void mousePressEvent(QMouseEvent *event) override {
        QTreeWidget::mousePressEvent(event);
        if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) openAt(event->position().toPoint());
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override { openAt(event->position().toPoint()); }
    void keyPressEvent(QKeyEvent *event) override {
        const int count = topLevelItemCount();
        const int row = currentItem() ? indexOfTopLevelItem(currentItem()) : -1;
        int target = -1;
        switch (event->key()) {
        case Qt::Key_Down: target = std::min(row + 1, count - 1); break;
        case Qt::Key_Up: target = std::max(row - 1, 0); break;
        case Qt::Key_Return:
        case Qt::Key_Enter: target = row; break;
        default: QTreeWidget::keyPressEvent(event); return;
        }
        event->accept();
        if (target < 0 || target >= count) return;
        setCurrentItem(topLevelItem(target));
        open_(target);
    }

private:
    void openAt(QPoint pos) {
        if (QTreeWidgetItem *item = itemAt(pos)) open_(indexOfTopLevelItem(item));
    }
    std::function<void(int)> open_;
};

} // namespace

RecentOrdersTable::RecentOrdersTable(OpenOrder open, QWidget *parent) : QStackedWidget(parent), open_(std::move(open)) {
    setObjectName(QStringLiteral("recentOrders"));
    auto *view = new OpeningTree(
        [this](int row) {
            if (row >= 0 && row < orders_.size() && open_) open_(orders_[row].id);
        },
        this);
    view_ = view;
    view_->setObjectName(QStringLiteral("recentOrdersView"));
    setUpCompactTree(view_, {QStringLiteral("Order"), QStringLiteral("Customer"), QStringLiteral("Items"),
                             QStringLiteral("Status"), QStringLiteral("Total")});
    view_->headerItem()->setTextAlignment(kTotal, Qt::AlignRight | Qt::AlignVCenter);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // six rows at most
    QHeaderView *header = view_->header();
    header->setSectionsClickable(false);
    header->setSectionResizeMode(kCustomer, QHeaderView::Stretch);
    header->setSectionResizeMode(kItems, QHeaderView::Stretch);
    header->resizeSection(kOrder, 130);
    header->resizeSection(kStatus, 120);
    header->resizeSection(kTotal, 120);
    addWidget(view_);

    skeleton_ = new SkeletonList(6);
    addWidget(skeleton_);

    auto *newOrder = new QPushButton(QStringLiteral("New order"));
    newOrder->setObjectName(QStringLiteral("emptyNewOrder"));
    connect(newOrder, &QPushButton::clicked, this, [this] {
        if (ShellController *shell = ShellScope::maybeOf(this)) shell->startNewOrder();
    });
    empty_ = new EmptyState(glyphs::kReceipt, QStringLiteral("No orders yet"),
                            QStringLiteral("Press Ctrl+N to take your first order."), newOrder);
    addWidget(empty_);
    showState();
}

void RecentOrdersTable::setOrders(const QList<Order> &orders) {
    if (orders == orders_ && view_->topLevelItemCount() == orders.size()) return;
    const QString current = view_->currentItem() ? view_->currentItem()->text(kOrder) : QString();
    orders_ = orders;
    view_->clear();
    for (const Order &order : orders_) {
        auto *item = new QTreeWidgetItem(view_);
        item->setText(kOrder, order.id);
        item->setText(kCustomer, order.customer->name);
        item->setText(kItems, itemsSummary(order));
        item->setText(kTotal, formatAmount(order.total()));
        item->setTextAlignment(kTotal, Qt::AlignRight | Qt::AlignVCenter);
        item->setSizeHint(kOrder, QSize(130, kRowHeight));
        auto *cell = new QWidget;
        auto *badge = new StatusBadge(order.status, cell);
        badge->move(8, (kRowHeight - badge->sizeHint().height()) / 2);
        view_->setItemWidget(item, kStatus, cell);
        if (order.id == current) view_->setCurrentItem(item);
    }
    showState();
}

void RecentOrdersTable::setLoading(bool loading) {
    loading_ = loading;
    showState();
}

bool RecentOrdersTable::isLoading() const { return currentWidget() == skeleton_; }
bool RecentOrdersTable::isEmptyShown() const { return currentWidget() == empty_; }

QStringList RecentOrdersTable::orderIds() const {
    QStringList ids;
    for (const Order &o : orders_) ids << o.id;
    return ids;
}

void RecentOrdersTable::showState() {
    setCurrentWidget(loading_ ? skeleton_ : orders_.isEmpty() ? empty_ : static_cast<QWidget *>(view_));
}

} // namespace corvela::desk
