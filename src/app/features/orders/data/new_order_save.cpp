/*
 * Puts an order into the live data, waits for the flush, and only then books the payment made with
 * it. saveNewOrder awaits storeNewOrder first, so a store that throws leaves no payment recorded
 * and no drain requested. Both hand back the repository's copy and fall back to the one in hand
 * when it has none.
 */
#include "features/orders/data/new_order_save.h"

#include "core/data/app_data.h"
#include "core/errors.h"
#include "core/db/app_database.h"
#include "core/db/db_queries.h"
#include "core/sync/op_log_sync.h"
#include "features/orders/data/drift_orders_repository.h"

#include <exception>

namespace corvela {

namespace {

QCoro::Task<bool> isStored(QString orderId) {
    auto lookup = [orderId](DbConnection &c) { return queries::orderByPublicId(c, orderId).has_value(); };
    auto read = AppData::db().read(std::move(lookup));
    co_return co_await read;
}

} // namespace

QCoro::Task<Order> saveNewOrder(Order order, double paidNow) {
    auto storing = storeNewOrder(order);
    const Order stored = co_await storing;
    if (paidNow > 0) AppData::orders().recordPayment(stored.id, paidNow);
    OpLogSync::requestDrain();
    co_return AppData::orders().byId(stored.id).value_or(stored);
}

QCoro::Task<Order> storeNewOrder(Order order) {
    const AppData::Generation started = AppData::generation();
    std::exception_ptr failure;
    try {
        AppData::recordNewOrder(order);
        auto flushed = AppData::flush();
        co_await flushed;
    } catch (...) {
        // A handler may not contain co_await, so the exception is kept and the database lookup
        // runs after the block.
        failure = std::current_exception();
    }
    if (failure) {
        bool stored = false;
        if (AppData::isCurrent(started)) {
            try {
                auto check = isStored(order.id);
                stored = co_await check;
            } catch (...) {
                // A failed lookup counts as not stored: the caller gets the flush's failure, not
                // this one.
                stored = false;
            }
        }
        if (!stored) std::rethrow_exception(failure);
    }
    // Also reached after a good flush, since the shop can change during either wait; past this
    // point byId would search another generation's orders.
    if (!AppData::isCurrent(started)) throw StateError(QStringLiteral("The shop changed while the order was saved"));
    co_return AppData::orders().byId(order.id).value_or(order);
}

} // namespace corvela
