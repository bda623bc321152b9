/*
 * Makes a client per call from a replaceable factory held in a function-local static, or a default
 * one.
 */
#include "features/staff/views/staff_screen_client.h"

namespace corvela {

namespace {
std::function<ApiClient()> &factory() {
    static std::function<ApiClient()> f;
    return f;
}
} // namespace

ApiClient staffScreenClient() { return factory() ? factory()() : ApiClient(); }

void setStaffScreenClientFactory(std::function<ApiClient()> f) { factory() = std::move(f); }

} // namespace corvela
