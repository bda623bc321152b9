#include "desktop/pages/reports/top_customers_list.h"

#include "core/formatters/formatters.h"
#include "desktop/controls/empty_state.h"
#include "desktop/controls/icons.h"
#include "desktop/pages/dashboard/compact_tree.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace corvela::desk {

namespace {

enum Column { kName, kOrders, kSpent };
constexpr int kSortRole = Qt::UserRole + 1;

// Sorts on the value kept beside the text, so that amounts sort as numbers.
class SpendItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override {
        const int column = treeWidget() ? treeWidget()->sortColumn() : kSpent;
        const QVariant a = data(column, kSortRole), b = other.data(column, kSortRole);
        if (column == kName) return a.toString().localeAwareCompare(b.toString()) < 0;
        return a.toDouble() < b.toDouble();
    }
};

} // namespace

TopCustomersList::TopCustomersList(QWidget *parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("topCustomers"));
    view_ = new QTreeWidget(this);
    view_->setObjectName(QStringLiteral("topCustomersView"));
    setUpCompactTree(view_, {QStringLiteral("Customer"), QStringLiteral("Orders"), QStringLiteral("Spent")});
    view_->headerItem()->setTextAlignment(kOrders, Qt::AlignRight | Qt::AlignVCenter);
    view_->headerItem()->setTextAlignment(kSpent, Qt::AlignRight | Qt::AlignVCenter);
    view_->setFocusPolicy(Qt::NoFocus);
    QHeaderView *header = view_->header();
    header->setSectionResizeMode(kName, QHeaderView::Stretch);
    header->resizeSection(kOrders, 80);
    header->resizeSection(kSpent, 120);
    view_->setSortingEnabled(true);
    view_->sortByColumn(kSpent, Qt::DescendingOrder);
    addWidget(view_);
    empty_ = new EmptyState(glyphs::kPeople, QStringLiteral("No spending yet"));
    addWidget(empty_);
    setCurrentWidget(empty_);
}

void TopCustomersList::setCustomers(const QList<CustomerSpend> &customers) {
    if (filled_ && customers == customers_) return; // keeps the user's sort as it is
    filled_ = true;
    customers_ = customers;
    view_->clear();
    for (const CustomerSpend &c : customers_) {
        auto *item = new SpendItem(view_);
        item->setData(0, Qt::UserRole, c.name + QLatin1Char('-') + c.phone);
        item->setText(kName, c.name);
        item->setData(kName, kSortRole, c.name);
        item->setText(kOrders, QString::number(c.orderCount));
        item->setData(kOrders, kSortRole, double(c.orderCount));
        item->setTextAlignment(kOrders, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(kSpent, formatAmount(c.spend));
        item->setData(kSpent, kSortRole, c.spend);
        item->setTextAlignment(kSpent, Qt::AlignRight | Qt::AlignVCenter);
        item->setSizeHint(kName, QSize(0, 44));
    }
    setCurrentWidget(customers_.isEmpty() ? empty_ : static_cast<QWidget *>(view_));
}

bool TopCustomersList::isEmptyShown() const { return currentWidget() == empty_; }

QStringList TopCustomersList::names() const {
    QStringList out;
    for (int i = 0; i < view_->topLevelItemCount(); ++i) out << view_->topLevelItem(i)->text(kName);
    return out;
}

} // namespace corvela::desk
