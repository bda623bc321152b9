#pragma once

#include "features/orders/models/order.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QPointer>
#include <QWidget>

#include <optional>

class QPushButton;
class QScrollArea;

namespace corvela {

class IconButton;
class SubAppBar;

// One order in full: status changes (advance with Undo, picker with the revert
// question), payments in whole cents, receipts and delete. Every change is made to the
// repository's current copy of the order, and only when this device stores it; a status
// change only while that copy still has the status shown.
class OrderDetails : public QWidget {
    Q_OBJECT
public:
    static const QString kNotStoredMessage;
    static const QString kUndoTooLateMessage;
    static const QString kMovedOnMessage;

    explicit OrderDetails(std::optional<Order> order, QWidget *parent = nullptr);

    const std::optional<Order> &order() const { return order_; }
    SubAppBar *appBar() const { return bar_; }
    IconButton *printButton() const { return print_; }
    IconButton *shareButton() const { return share_; }
    // Null when this user may not delete the order.
    IconButton *menuButton() const { return menu_; }
    QPushButton *advanceButton() const { return advance_; }
    QWidget *content() const;

    void advanceStatus();
    QCoro::Task<void> showStatusPicker();
    QCoro::Task<void> recordPayment();
    QCoro::Task<void> receipt(bool print);
    QCoro::Task<void> confirmDelete();

private:
    void rebuild();
    // The stored copy of the shown order, or none with the message said.
    std::optional<Order> storedCopy();
    // Whether the stored copy's status has moved on from the one the user acted on; if so
    // the screen takes the stored copy and says so, and the caller writes nothing.
    bool tookMovedOn(const std::optional<Order> &stored, OrderStatus shown, std::optional<double> shownProgress);
    // What the advance's Undo puts back; its message outlives the screen.
    struct UndoStep;
    static void undo(const UndoStep &step);
    static QCoro::Task<void> runUndo(UndoStep step);
    // Whether the stored copy still holds what the move set; says why not when it does not.
    static std::optional<Order> stillMoved(const UndoStep &step);
    static QCoro::Task<void> runPicker(QPointer<OrderDetails> self);
    static QCoro::Task<void> runPayment(QPointer<OrderDetails> self);
    static QCoro::Task<void> runReceipt(QPointer<OrderDetails> self, bool print);
    static QCoro::Task<void> runDelete(QPointer<OrderDetails> self);

    std::optional<Order> order_;
    SubAppBar *bar_;
    IconButton *print_ = nullptr;
    IconButton *share_ = nullptr;
    IconButton *menu_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QPushButton *advance_ = nullptr;
};

} // namespace corvela
