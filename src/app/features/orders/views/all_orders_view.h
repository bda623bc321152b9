#pragma once

#include "features/orders/models/order.h"
#include "features/orders/views/order_list_filter.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class QStackedLayout;

namespace corvela {

struct DataChange;

class CustomSearchField;
class OrderCardList;
class OrderStatusWheel;
class SubAppBar;

// "All Orders": the local orders refreshed from the server's first page on opening and
// after each status choice, with a search that also asks the server from three
// characters on and adds what the device does not hold.
class AllOrdersView : public QWidget {
    Q_OBJECT
public:
    explicit AllOrdersView(std::optional<OrderStatus> initialStatus, QWidget *parent = nullptr);

    CustomSearchField *search() const { return search_; }
    OrderStatusWheel *wheel() const { return wheel_; }
    OrderCardList *list() const { return list_; }
    bool loading() const { return loading_; }
    bool firstLoad() const { return firstLoad_; }
    std::optional<OrderStatus> selectedStatus() const { return query_.status; }
    // 0 list, 1 loading placeholder, 2 empty message.
    int bodyIndex() const;

private:
    void dataChanged();
    // A burst of changes: the index mended where it can be, rows that come or go
    // inserted or removed where they stand and changed ones redrawn; a reload or a
    // removal builds it all again.
    void changed(const DataChange &change);
    void rebuild();
    // The orders added in this turn, shown now rather than when their notice comes;
    // edits of others still come through `changed`.
    void catchUp();
    // The list, the loading placeholder or the empty message, by the rows shown.
    void showBody();
    void filterChanged(const QString &text);
    void statusChosen(std::optional<OrderStatus> status);
    static QCoro::Task<void> refreshFromServer(QPointer<AllOrdersView> self);
    static QCoro::Task<void> remoteSearch(QPointer<AllOrdersView> self, quint64 generation, QString text,
                                          std::optional<OrderStatus> status);

    OrderQuery query_;
    OrderListIndex index_;
    bool loading_ = false;
    bool firstLoad_;
    quint64 searchGeneration_ = 0;
    QTimer debounce_;
    SubAppBar *bar_;
    CustomSearchField *search_;
    OrderStatusWheel *wheel_;
    QStackedLayout *body_;
    OrderCardList *list_;
};

} // namespace corvela
