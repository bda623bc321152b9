#pragma once

#include "features/orders/models/order_status.h"
#include "phone_widgets/bottom_sheet.h"

#include <optional>

namespace corvela {

// "Update order status": the five statuses, the current one bold with a check mark.
class StatusPickerSheet : public BottomSheet {
    Q_OBJECT
public:
    StatusPickerSheet(QWidget *place, OrderStatus current);
    // The chosen status, or none when the sheet was closed otherwise.
    static QCoro::Task<std::optional<OrderStatus>> ask(QWidget *place, OrderStatus current);
    QWidget *row(OrderStatus status) const;

private:
    QList<QWidget *> rows_;
};

} // namespace corvela
