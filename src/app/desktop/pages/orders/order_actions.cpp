/*
 * Carries out what a user can do to an existing order: change its status, take a payment, produce
 * a receipt or delete it. The actions look the order up by its identifier and do nothing if it is
 * missing. Payment and deletion wait for the user, then check the order again before they change
 * it, and report success only after the write has been flushed. The page is held by a guarded
 * pointer there, because it can close during any wait.
 */
#include "desktop/pages/orders/order_actions.h"

#include "core/data/app_data.h"
#include "core/data/perms.h"
#include "core/formatters/formatters.h"
#include "core/sync/op_log_sync.h"
#include "desktop/controls/confirm.h"
#include "desktop/controls/toast.h"
#include "desktop/pages/orders/payment_dialog.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/receipts/receipts.h"

namespace corvela::desk {

namespace {

// A page that is hidden counts as gone: it gets no message, and an answer given in a dialog after
// that is not acted on.
bool shown(const QPointer<QWidget> &page) { return page && page->isVisible(); }

// Whether the queued writes reached the database; a failed one is reported and the
// facade has already reloaded what the database holds.
QCoro::Task<bool> stored() {
    try {
        co_await AppData::flush();
        co_return true;
    } catch (const std::exception &) {
        co_return false;
    }
}

} // namespace

void OrderActions::setStatus(QWidget *page, const QString &orderId, OrderStatus status) {
    std::optional<Order> order = AppData::orders().byId(orderId);
    // Setting the status an order already has writes nothing and shows no message.
    if (!order || order->status == status) return;
    if (!Perms::writesOrders()) return;
    setOrderStatus(*order, status);
    AppData::orders().update(*order);
    OpLogSync::requestDrain();
    showToast(page, QStringLiteral("%1 is now %2.").arg(orderId, orderStatusName(status)));
}

QCoro::Task<void> OrderActions::recordPayment(QPointer<QWidget> page, QString orderId) {
    if (!Perms::writesOrders()) co_return;
    const std::optional<Order> before = AppData::orders().byId(orderId);
    if (!before || !shown(page)) co_return;
    auto dialog = showPaymentDialog(page, *before);
    const std::optional<double> amount = co_await dialog;
    // No amount means the dialog was dismissed.
    if (!amount || !shown(page)) co_return;
    // The order may have changed while the dialog was open (a payment from elsewhere,
    // a refresh, a delete): check the amount against the balance as it is now.
    const std::optional<Order> now = AppData::orders().byId(orderId);
    if (!now) {
        showToast(page, QStringLiteral("%1 no longer exists. Nothing was recorded.").arg(orderId), ToastSeverity::Error);
        co_return;
    }
    // With 50 due when the dialog opened and 20 paid elsewhere meanwhile, an entry of 40 is
    // checked against 30.
    if (const auto error = paymentError(*amount, roundedBalanceDue(*now))) {
        showToast(page, *error + QStringLiteral(" Nothing was recorded."), ToastSeverity::Warning);
        co_return;
    }
    AppData::orders().recordPayment(orderId, *amount);
    // Asked for before the local flush is awaited, so it does not depend on the page still being
    // there.
    OpLogSync::requestDrain();
    auto write = stored();
    const bool ok = co_await write;
    if (!shown(page)) co_return;
    if (!ok) {
        showToast(page, QStringLiteral("The payment could not be saved. Please try again."), ToastSeverity::Error);
        co_return;
    }
    showToast(page, QStringLiteral("Payment of %1 recorded for %2.").arg(formatAmount(*amount), orderId));
}

QCoro::Task<void> OrderActions::receipt(QPointer<QWidget> page, QString orderId, bool print) {
    const std::optional<Order> order = AppData::orders().byId(orderId);
    if (!order) co_return;
    try {
        if (print) {
            auto printing = Receipts::printReceipt(*order);
            co_await printing;
        } else {
            auto saving = Receipts::share(*order);
            const QString message = co_await saving;
            // Only sharing returns a message to show; a print that succeeds stays silent, and a
            // failure of either is reported below.
            if (shown(page)) showToast(page, message);
        }
    } catch (const std::exception &) {
        if (shown(page))
            showToast(page, QStringLiteral("The receipt could not be created. Please try again."), ToastSeverity::Error);
    }
}

QCoro::Task<bool> OrderActions::deleteOrder(QPointer<QWidget> page, QString orderId) {
    const std::optional<Order> order = AppData::orders().byId(orderId);
    // The permission depends on who created the order, so the order has to be found first.
    if (!order || !Perms::canDeleteOrder(order->createdBy)) co_return false;
    auto question = confirm(page, QStringLiteral("Delete %1?").arg(orderId),
                            QStringLiteral("This removes the order for %1. You cannot undo this.").arg(order->customer->name),
                            QStringLiteral("Delete order"), true);
    const bool confirmed = co_await question;
    if (!confirmed || !shown(page)) co_return false;
    // Gone meanwhile (a refresh or another window): nothing to delete, nothing to report.
    if (!AppData::orders().byId(orderId)) co_return true;
    AppData::orders().deleteOrder(orderId);
    auto write = stored();
    const bool ok = co_await write;
    // The result still goes to the caller when the page has closed; only the message is left out.
    if (!shown(page)) co_return ok;
    if (!ok) {
        showToast(page, QStringLiteral("%1 could not be deleted. Please try again.").arg(orderId), ToastSeverity::Error);
        // The answer tells whether the order is gone, not whether the write succeeded. After a
        // failed write the order is looked up again, and true is returned only if it is no longer
        // there.
        co_return bool(!AppData::orders().byId(orderId));
    }
    showToast(page, QStringLiteral("%1 deleted.").arg(orderId));
    co_return true;
}

} // namespace corvela::desk
