/*
 * Builds each client from one process-wide factory, created on first use, or default-constructs it
 * while that factory is empty.
 */
#include "phone_widgets/phone_api.h"

namespace corvela {

namespace {
std::function<ApiClient()> &factory() {
    static std::function<ApiClient()> f;
    return f;
}
} // namespace

ApiClient PhoneApi::makeClient() { return factory() ? factory()() : ApiClient(); }

void PhoneApi::setClientFactory(std::function<ApiClient()> f) { factory() = std::move(f); }

} // namespace corvela
