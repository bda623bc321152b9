/*
 * Lists, reads, creates, replaces and deletes the branches of a shop, held as a JSON array. Bodies
 * pass through storedBranch before they are kept, and answers carrying a branch go through
 * withServerId, so the stored and the sent shapes differ. An unmatched request yields nullopt.
 */
#include "fake_routes.h"

namespace corvela::test::routes {

namespace {

// The id argument wins over the one in the body, and publicId is dropped, so a stored branch
// carries its identity in "id" alone.
Json storedBranch(const Json &body, const QString &id) {
    Json branch = body;
    branch["id"] = id.toStdString();
    branch.erase("publicId");
    return branch;
}

} // namespace

std::optional<Reply> branches(const Call &call) {
    FakeShop &shop = call.shop;
    const RecordedRequest &request = call.request;

    if (call.is("GET", {"shop", "branches"})) {
        Json shaped = Json::array();
        for (const Json &branch : shop.branches) shaped.push_back(withServerId(branch, shop));
        return ok(page(shaped, call, 20));
    }
    if (call.is("GET", {"shop", "branches", "*"})) {
        const int i = indexOf(shop.branches, call.at(2));
        return i < 0 ? notFound() : ok(withServerId(shop.branches[size_t(i)], shop));
    }
    if (call.is("POST", {"shop", "branches"})) {
        const Json body = request.json();
        if (text(body, "name").isEmpty()) return validation("name", QStringLiteral("This field is required"));
        // publicId comes first, then id, then a new one: a body with publicId "B7" and id "5" is
        // stored as "B7".
        QString id = text(body, "publicId");
        if (id.isEmpty()) id = text(body, "id");
        if (id.isEmpty()) id = newId(QStringLiteral("BR"));
        if (indexOf(shop.branches, id) >= 0)
            return error(409, QStringLiteral("A branch with this id already exists."));
        shop.branches.push_back(storedBranch(body, id));
        return ok(withServerId(shop.branches.back(), shop), 201);
    }
    if (call.is("PUT", {"shop", "branches", "*"})) {
        const int i = indexOf(shop.branches, call.at(2));
        if (i < 0) return notFound();
        const Json body = request.json();
        if (text(body, "name").isEmpty()) return validation("name", QStringLiteral("This field is required"));
        // A full replacement under the id from the path; fields absent from the body are not
        // carried over.
        shop.branches[size_t(i)] = storedBranch(body, call.at(2));
        return ok(withServerId(shop.branches[size_t(i)], shop));
    }
    if (call.is("DELETE", {"shop", "branches", "*"})) {
        const int i = indexOf(shop.branches, call.at(2));
        if (i < 0) return notFound();
        shop.branches.erase(size_t(i));
        return Reply{200, message(QStringLiteral("Branch deleted."))};
    }
    return std::nullopt;
}

} // namespace corvela::test::routes
