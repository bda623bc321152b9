#pragma once

#include "features/orders/models/customer.h"

#include <memory>

namespace corvela {

// An order's customer. A full read hands every order of one customer the same
// object, so copying an order copies a pointer and 100k orders do not carry 100k
// copies of a few thousand customers. The object is never changed while shared:
// edit() takes a private copy first, so editing one order leaves the others alone.
class SharedCustomer {
public:
    // The empty customer, shared by every default handle without an allocation.
    SharedCustomer() noexcept = default;
    SharedCustomer(Customer customer); // NOLINT(google-explicit-constructor): orders assign customers

    const Customer &operator*() const { return ptr_ ? *ptr_ : empty(); }
    const Customer *operator->() const { return &**this; }
    operator const Customer &() const { return **this; } // NOLINT(google-explicit-constructor)

    // The customer of this handle alone, copied first when other handles share it.
    Customer &edit();

    // By value: two handles of equal customers are equal wherever they point.
    friend bool operator==(const SharedCustomer &a, const SharedCustomer &b) {
        return a.ptr_ == b.ptr_ || *a == *b;
    }
    friend bool operator==(const SharedCustomer &a, const Customer &b) { return *a == b; }

private:
    static const Customer &empty();

    // Mutable only through edit(), and only while this handle is the one owner.
    std::shared_ptr<Customer> ptr_;
};

} // namespace corvela
