#pragma once

#include "features/orders/models/customer.h"
#include "features/orders/models/date_chip.h"
#include "features/orders/models/order.h"
#include "features/orders/models/order_item.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif
#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QLabel;
class QPlainTextEdit;
class QAbstractButton;

namespace corvela {

class PhoneButton;
class PhoneDropDown;

// The last step of a phone order: the summary with the shop's tax, the pickup day and
// slot, the notes, and the save that ends the flow at home.
class NewOrderReviewSave : public QWidget {
    Q_OBJECT
public:
    NewOrderReviewSave(std::optional<Customer> customer, QList<OrderItem> items, QWidget *parent = nullptr);

    // The shop profile's tax rate, 0 without a profile.
    static double taxRate();
    // The order a save stores now, with this identifier.
    Order buildOrder(const QString &id) const;

    const QList<DateChip> &dates() const { return dates_; }
    int selectedDate() const { return selected_; }
    QString timeSlot() const;
    bool saving() const { return saving_; }
    // The identifier a retry will use after a failed save.
    const std::optional<QString> &pendingOrderId() const { return pendingId_; }
    QAbstractButton *dateButton(int index) const { return dateButtons_.value(index); }
    PhoneDropDown *slotBox() const { return slot_; }
    QPlainTextEdit *notesField() const { return notes_; }
    PhoneButton *saveButton() const { return save_; }
    PhoneButton *backButton() const { return back_; }
    QString summaryText() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void selectDate(int index);
    void saveOrder();
    void redraw();
    static QCoro::Task<void> pickCustomDate(QPointer<NewOrderReviewSave> self);
    static QCoro::Task<void> runSave(QPointer<NewOrderReviewSave> self, Order order);

    std::optional<Customer> customer_;
    QList<OrderItem> items_;
    QDate today_;
    QList<DateChip> dates_;
    int selected_ = 0;
    std::optional<QDate> customDate_;
    bool saving_ = false;
    // Kept after a failed save whose order could not be found stored, so that a retry
    // cannot store the same order twice.
    std::optional<QString> pendingId_;

    QBoxLayout *columns_;
    QWidget *summary_;
    QList<QAbstractButton *> dateButtons_;
    PhoneDropDown *slot_;
    QPlainTextEdit *notes_;
    PhoneButton *save_;
    PhoneButton *back_;
};

} // namespace corvela
