#include "features/orders/models/shared_customer.h"

#include <atomic>

namespace corvela {

SharedCustomer::SharedCustomer(Customer customer) : ptr_(std::make_shared<Customer>(std::move(customer))) {}

Customer &SharedCustomer::edit() {
    // Once this handle is the only owner no other can appear without copying it,
    // so a count of one cannot be stale. The fence orders our writes after the reads
    // of a handle that another thread (a queued write) has just dropped.
    if (!ptr_)
        ptr_ = std::make_shared<Customer>();
    else if (ptr_.use_count() > 1)
        ptr_ = std::make_shared<Customer>(*ptr_);
    else
        std::atomic_thread_fence(std::memory_order_acquire);
    return *ptr_;
}

const Customer &SharedCustomer::empty() {
    static const Customer none;
    return none;
}

} // namespace corvela
