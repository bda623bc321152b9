#include "features/settings/data/appearance_remote.h"

#include "core/network/api_payload.h"

namespace corvela {

namespace {

const QString kAppearancePath = QStringLiteral("/api/v1/shop/appearance");

// fromJson refuses unknown palettes and malformed colours.
ShopAppearance readAnswer(const Json &answer) { return ShopAppearance::fromJson(api::dataObject(answer)); }

QCoro::Task<ShopAppearance> getAppearance(ApiClient api) {
    const Json answer = co_await api.requestJson(QStringLiteral("GET"), kAppearancePath);
    co_return readAnswer(answer);
}

QCoro::Task<ShopAppearance> putAppearance(ApiClient api, Json payload, std::optional<QString> idempotencyKey) {
    RequestOptions options = api::writeOptions(std::move(payload), std::move(idempotencyKey));
    const Json answer = co_await api.requestJson(QStringLiteral("PUT"), kAppearancePath, std::move(options));
    co_return readAnswer(answer);
}

} // namespace

QCoro::Task<ShopAppearance> AppearanceRemote::fetch() { return getAppearance(client_); }

QCoro::Task<ShopAppearance> AppearanceRemote::save(Json payload, std::optional<QString> idempotencyKey) {
    return putAppearance(client_, std::move(payload), std::move(idempotencyKey));
}

} // namespace corvela
