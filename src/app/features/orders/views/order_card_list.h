#pragma once

#include "features/orders/models/order.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <vector>

namespace corvela {

class OrderListIndex;
struct OrderListEdit;
struct OrderQuery;

// Rows of an order list: positions in the orders repository's list.
class OrderListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // The list the rows point into; the orders repository's when none is given.
    void setSource(const QList<Order> *source) { source_ = source; }

    // `listed`: the length of the list the rows were taken from, when not the list's now.
    void setRows(std::vector<int> rows, qsizetype listed = -1);
    // The list gained `shift` orders at its head and `rows`, ascending like the rows now,
    // are to show: the rows that differ are removed and inserted where they stand. False
    // when no row came or went.
    bool updateRows(std::vector<int> rows, int shift);
    const std::vector<int> &rows() const { return rows_; }
    // The orders these rows show changed: the rows are drawn again.
    void redrawRows(const std::vector<int> &rows);
    int rowCount(const QModelIndex &parent = {}) const override;
    // The view asks for every row's index on each layout of the list.
    QModelIndex index(int row, int column = 0, const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // The order a row shows, or null when the list moved under it.
    const Order *orderAt(int row) const;

private:
    const QList<Order> &sourceList() const;

    std::vector<int> rows_;
    const QList<Order> *source_ = nullptr;
    qsizetype listed_ = 0; // the list's length when the rows were given
};

// Paints one order card per row, as the order card control looks, without a widget.
class OrderCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kCardHeight = 156;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The scrolling list of order cards: only the visible rows are painted; a tap opens the
// order's details.
class OrderCardList : public QListView {
    Q_OBJECT
public:
    explicit OrderCardList(QWidget *parent = nullptr);

    OrderListModel *orders() const { return model_; }
    // New rows, keeping the scroll position.
    void setRows(std::vector<int> rows, qsizetype listed = -1);
    // New rows in the list's order after `shift` orders came at its head, changed in
    // place; the first visible card that stays keeps its place on screen, unless the
    // list is at its top, where new cards show.
    void updateRows(std::vector<int> rows, int shift);
    // The rows of `index` (in the list's order) for `query` once `edit` was mended into
    // it: rows that came or went are told to the list and changed ones drawn again, the
    // rest stay as they are. Whether any row came or went.
    bool showEdit(const OrderListIndex &index, const OrderQuery &query, const OrderListEdit &edit);
    // Room below the last card that a floating bar covers.
    void setBottomReserve(int pixels) { setViewportMargins(0, 0, 0, pixels); }
    // Where row sits in the viewport.
    QRect cardRect(int row) const;

private:
    void open(const QModelIndex &index);
    OrderListModel *model_;
};

} // namespace corvela
