/*
 * Fetches and sends the shop's colours through one endpoint and brings the server's version into
 * the local repository. Each answer, also the one to a PUT, goes through fromJson before it is
 * used. A refresh notes the database generation and the session at its start and compares both
 * after the fetch and again just before saving, because the shop or sign-in can change during a
 * wait.
 */
#include "features/settings/data/appearance_remote.h"

#include "core/data/app_data.h"
#include "core/db/state_keys.h"
#include "core/network/api_payload.h"
#include "core/network/auth_token_store.h"
#include "features/settings/data/appearance_repository.h"

namespace corvela {

namespace {

const QString kAppearancePath = QStringLiteral("/api/v1/shop/appearance");

// fromJson refuses unknown palettes and malformed colours.
ShopAppearance readAnswer(const Json &answer) { return ShopAppearance::fromJson(api::dataObject(answer)); }

// The client is passed by value so that the request keeps its own copy, even if the
// AppearanceRemote that started it is destroyed meanwhile.
QCoro::Task<ShopAppearance> getAppearance(ApiClient api) {
    const Json answer = co_await api.requestJson(QStringLiteral("GET"), kAppearancePath);
    co_return readAnswer(answer);
}

QCoro::Task<ShopAppearance> putAppearance(ApiClient api, Json payload, std::optional<QString> idempotencyKey) {
    RequestOptions options = api::writeOptions(std::move(payload), std::move(idempotencyKey));
    const Json answer = co_await api.requestJson(QStringLiteral("PUT"), kAppearancePath, std::move(options));
    co_return readAnswer(answer);
}

QCoro::Task<bool> refreshAppearance(ApiClient api) {
    const AppData::Generation started = AppData::generation();
    AppearanceRepository *repository = &AppData::appearance();
    const int session = AuthTokenStore::sessionChanged().value();
    if (!started.cacheOwner) co_return false;
    // Asked before fetching, so that a queued edit spares the request.
    auto queuedBefore = AppData::canApplyRemote(AppearanceRepository::kDomain, state_keys::kShopAppearance);
    if (!co_await queuedBefore) co_return false;
    auto fetched = getAppearance(api);
    const ShopAppearance server = co_await fetched;
    if (!AppData::isCurrent(started) || AuthTokenStore::sessionChanged().value() != session) co_return false;
    // Asked again because the user may have changed a colour while the request was under way.
    auto queuedAfter = AppData::canApplyRemote(AppearanceRepository::kDomain, state_keys::kShopAppearance);
    const bool free = co_await queuedAfter;
    // The repository noted at the start is the open database's as long as the
    // generation holds.
    if (!free || !AppData::isCurrent(started) || AuthTokenStore::sessionChanged().value() != session) co_return false;
    // The false marks these as the server's colours, so they are not logged as an edit to send
    // back. The repository may still decline them: with revision 5 stored, an answer at revision 4
    // changes nothing, and the result is true all the same.
    auto save = repository->save(server, false);
    co_await save;
    co_return true;
}

} // namespace

QCoro::Task<bool> AppearanceRemote::refresh() { return refreshAppearance(client_); }

QCoro::Task<ShopAppearance> AppearanceRemote::fetch() { return getAppearance(client_); }

QCoro::Task<ShopAppearance> AppearanceRemote::save(Json payload, std::optional<QString> idempotencyKey) {
    return putAppearance(client_, std::move(payload), std::move(idempotencyKey));
}

} // namespace corvela
