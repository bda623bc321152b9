#pragma once

#include "features/orders/views/order_list_filter.h"

#include <QWidget>

class QLabel;
class QMenu;
class QPushButton;
class QStackedLayout;

namespace corvela {

struct DataChange;

class CustomSearchField;
class DashboardAppBar;
class EmptyStatePlaceholder;
class OrderCardList;
class OrderStatusWheel;

// The Orders tab: the local orders with an instant search, a status filter and five
// sorts; it follows every change of the local data.
class OrderView : public QWidget {
    Q_OBJECT
public:
    explicit OrderView(QWidget *parent = nullptr);

    CustomSearchField *search() const { return search_; }
    OrderStatusWheel *wheel() const { return wheel_; }
    OrderCardList *list() const { return list_; }
    QPushButton *sortChip() const { return sortChip_; }
    QMenu *sortMenu() const { return sortMenu_; }
    QString countText() const;
    bool showsEmpty() const;
    const OrderQuery &query() const { return query_; }

private:
    void dataChanged();
    // A turn's changes: the index mended in place; a reload or a removal builds it again.
    void changed(const DataChange &change);
    void refilter();
    void setSort(OrderSort sort);

    OrderQuery query_;
    OrderListIndex index_;
    DashboardAppBar *bar_;
    CustomSearchField *search_;
    OrderStatusWheel *wheel_;
    QLabel *count_;
    QPushButton *sortChip_;
    QMenu *sortMenu_;
    QStackedLayout *body_;
    OrderCardList *list_;
    EmptyStatePlaceholder *empty_;
};

} // namespace corvela
