/*
 * Turns branch calls into requests to the shop's server and the JSON answers into branches. The
 * public methods mostly hand a copy of the client to free coroutines that own their arguments, so
 * a running request does not depend on the service object. Listing walks the pages in order,
 * creating and updating share one sender, and the two static converters handle the server's form
 * of a branch.
 */
#include "features/branch/data/remote_branches_service.h"

#include "core/network/api_error.h"
#include "core/network/api_path.h"
#include "core/network/api_payload.h"

namespace corvela {

const QString RemoteBranchesService::kSignInMessage = QStringLiteral("Sign in online to update branches.");

namespace {

const QString kBranches = QStringLiteral("/api/v1/shop/branches");

// The branch list ends on "last", an empty page, the page count when the server gives
// one, and otherwise on the first page that is not full.
bool lastBranchPage(const Json &data, const Json &content, std::int64_t pagesFetched) {
    if (api::isLastPage(data) || content.empty()) return true;
    if (const std::optional<std::int64_t> total = api::totalPages(data)) return pagesFetched >= *total;
    // With a page size of 20 and no page count, 45 branches arrive as 20, 20 and 5, and the short
    // third page ends the list. With 40, the second page is full, so a third request is made and
    // its empty page ends it.
    return content.size() < size_t(RemoteBranchesService::kPageSize);
}

QCoro::Task<QList<Branch>> listBranches(ApiClient api) {
    if (!co_await api.hasOnlineSession()) throw ApiError(401, RemoteBranchesService::kSignInMessage);
    QList<Branch> branches;
    api::PageGuard guard;
    for (std::int64_t page = 0;; ++page) {
        guard.beforePage(page);
        Json query = Json::object();
        query["page"] = page;
        query["size"] = RemoteBranchesService::kPageSize;
        RequestOptions options = api::queryOptions(std::move(query));
        const Json answer = co_await api.requestJson(QStringLiteral("GET"), kBranches, std::move(options));
        const Json &data = api::dataObject(answer);
        const Json &content = api::pageContent(data);
        // Leaving before the entries are added keeps a repeated page from putting its branches in
        // the list twice.
        if (guard.repeats(content)) break;
        for (const Json &entry : content)
            if (entry.is_object()) branches << RemoteBranchesService::fromBackend(entry);
        // Pages are numbered from 0, while the check takes the number fetched so far, hence the
        // added 1.
        if (lastBranchPage(data, content, page + 1)) break;
    }
    co_return branches;
}

QCoro::Task<Branch> getBranch(ApiClient api, QString id) {
    const QString path = kBranches + QLatin1Char('/') + pathId(id);
    const Json answer = co_await api.requestJson(QStringLiteral("GET"), path);
    co_return RemoteBranchesService::fromBackend(api::dataObject(answer));
}

// Creating posts to the collection; updating puts to the branch's own path. The result is built
// from the server's answer, so it can differ from the branch that was sent.
QCoro::Task<Branch> sendBranch(ApiClient api, QString method, bool toItself, Branch branch,
                               std::optional<QString> idempotencyKey) {
    const QString path = toItself ? kBranches + QLatin1Char('/') + pathId(branch.id) : kBranches;
    RequestOptions options = api::writeOptions(RemoteBranchesService::toBackend(branch), std::move(idempotencyKey));
    const Json answer = co_await api.requestJson(std::move(method), path, std::move(options));
    co_return RemoteBranchesService::fromBackend(api::dataObject(answer));
}

} // namespace

QCoro::Task<QList<Branch>> RemoteBranchesService::list() { return listBranches(client_); }

QCoro::Task<Branch> RemoteBranchesService::get(QString id) { return getBranch(client_, std::move(id)); }

QCoro::Task<Branch> RemoteBranchesService::create(Branch branch, std::optional<QString> idempotencyKey) {
    return sendBranch(client_, QStringLiteral("POST"), false, std::move(branch), std::move(idempotencyKey));
}

QCoro::Task<Branch> RemoteBranchesService::update(Branch branch, std::optional<QString> idempotencyKey) {
    return sendBranch(client_, QStringLiteral("PUT"), true, std::move(branch), std::move(idempotencyKey));
}

QCoro::Task<void> RemoteBranchesService::remove(QString id, std::optional<QString> idempotencyKey) {
    return api::deleteById(client_, kBranches, std::move(id), std::move(idempotencyKey));
}

Json RemoteBranchesService::toBackend(const Branch &branch) {
    Json json = branch.toJson();
    // The identifier goes out under both names, as toJson has already written it to "id".
    json["publicId"] = json::str(branch.id);
    return json;
}

Branch RemoteBranchesService::fromBackend(const Json &json) {
    json::requireObject(json, "branch");
    Json copy = json;
    // Works on a copy because "id" is overwritten before the shared parser reads it. An answer
    // with "id" 17 and "publicId" BR-001 becomes BR-001; with "id" 17 alone it becomes the text
    // 17.
    copy["id"] = json::str(json::anyToText(json::firstOf(json, {"publicId", "id"})));
    return Branch::fromJson(copy);
}

} // namespace corvela
