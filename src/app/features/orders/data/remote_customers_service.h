#pragma once

#include "core/json/json_read.h"
#include "core/network/api_client.h"
#include "features/orders/models/customer.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace corvela {

// The customers service of the shop's server; stateless like the orders service.
class RemoteCustomersService {
public:
    static constexpr int kSearchSize = 20;

    explicit RemoteCustomersService(ApiClient client = ApiClient()) : client_(std::move(client)) {}

    // At most 20 matches; the text goes as given, also when empty.
    QCoro::Task<QList<Customer>> search(QString text);
    QCoro::Task<Customer> get(QString id);
    QCoro::Task<Customer> create(Customer customer, std::optional<QString> idempotencyKey = {});
    QCoro::Task<Customer> update(Customer customer, std::optional<QString> idempotencyKey = {});
    // The server refuses (409) while the customer still has orders.
    QCoro::Task<void> remove(QString id, std::optional<QString> idempotencyKey = {});

    // The server keys the identifier "publicId" and has no "id" of ours.
    static Json toBackend(const Customer &customer);
    // Accepts "id" for "publicId" and "phoneNumber" for "phone"; counts lose their fraction.
    static Customer fromBackend(const Json &json);

private:
    ApiClient client_;
};

} // namespace corvela
