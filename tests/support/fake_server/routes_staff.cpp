/*
 * Keeps the staff members, the accounts they sign in with and their attendance. A create or
 * replace stores the record through `storedMember`, then `keepUser` carries its phone, role,
 * branch and PIN hash over to the `FakeUser` in `shop.users` with the same `staffId`. The two must
 * run in that order, because the account is filled from the stored record. Deleting a member
 * removes the account as well.
 */
#include "fake_routes.h"

namespace corvela::test::routes {

namespace {

// The client's member as kept here: a PIN only as its hash, salted and slow as the
// server keeps passwords.
Json storedMember(const Json &body, const QString &id, const Json &previous) {
    Json member = body;
    member["id"] = id.toStdString();
    member.erase("publicId");
    member.erase("tempPin");
    // Read from the body, since the copy has just lost the field.
    const QString pin = text(body, "tempPin");
    // A new PIN replaces the hash. Without one the previous hash is carried over, as the body
    // replaces the record and an edit of the name alone would otherwise drop it.
    if (!pin.isEmpty())
        member["pinHash"] = passwordHashOf(pin).toStdString();
    else if (previous.is_object() && previous.contains("pinHash"))
        member["pinHash"] = previous["pinHash"];
    return member;
}

FakeUser *userOf(FakeShop &shop, const QString &staffId) {
    // The pointer leads into `shop.users`, so it holds until that list is changed.
    for (FakeUser &user : shop.users)
        if (user.role == QLatin1String("ADMIN") && user.staffId == staffId) return &user;
    return nullptr;
}

// A member with a phone and a PIN is a user of the shop who signs in with them, while
// not deactivated; a new PIN or a deactivation ends the sessions they had.
void keepUser(FakeShop &shop, const Json &member, bool newPin) {
    const QString staffId = idOf(member);
    FakeUser *user = userOf(shop, staffId);
    const QString pinHash = text(member, "pinHash");
    if (!user) {
        // No PIN means no account is made, but an account that exists is still brought up to date
        // below.
        if (pinHash.isEmpty()) return;
        FakeUser added;
        added.id = newId(QStringLiteral("USR")).toStdString();
        added.role = QStringLiteral("ADMIN");
        added.staffId = staffId;
        shop.users << added;
        // Points at the copy inside the list; changes to `added` itself would no longer reach it.
        user = &shop.users.last();
    }
    user->phone = text(member, "phone");
    user->staffRole = text(member, "role");
    const QString branch = text(member, "branchPublicId");
    user->branchId = branch.isEmpty() ? QStringLiteral("BR-MAIN") : branch;
    // Taken before the flag is overwritten, so that the version goes up on the step from active to
    // inactive and not on every later save of a deactivated member.
    const bool wasActive = user->active;
    // Just a boolean true deactivates: a missing field or a text such as "yes" leaves the account
    // active.
    user->active = !(member.contains("deactivated") && member["deactivated"].is_boolean() &&
                     member["deactivated"].get<bool>());
    if (wasActive && !user->active) ++user->credentialsVersion;
    if (newPin) {
        user->passwordHash = pinHash;
        ++user->credentialsVersion;
    }
}

} // namespace

std::optional<Reply> staff(const Call &call) {
    FakeShop &shop = call.shop;
    const RecordedRequest &request = call.request;

    if (call.is("GET", {"shop", "staff"})) {
        Json shaped = Json::array();
        for (const Json &member : shop.staff) shaped.push_back(withServerId(member, shop));
        return ok(page(shaped, call, 20));
    }
    if (call.is("GET", {"shop", "staff", "*"})) {
        const int i = indexOf(shop.staff, call.at(2));
        return i < 0 ? notFound() : ok(withServerId(shop.staff[size_t(i)], shop));
    }
    if (call.is("POST", {"shop", "staff"})) {
        const Json body = request.json();
        if (text(body, "name").isEmpty()) return validation("name", QStringLiteral("This field is required"));
        // "publicId" comes first, then "id", then a new identifier.
        QString id = text(body, "publicId");
        if (id.isEmpty()) id = text(body, "id");
        if (id.isEmpty()) id = newId(QStringLiteral("ST"));
        if (indexOf(shop.staff, id) >= 0)
            return error(409, QStringLiteral("A staff member with this id already exists."));
        shop.staff.push_back(storedMember(body, id, nullptr));
        // Whether the PIN is new is asked of the body, because the stored member no longer has
        // "tempPin".
        keepUser(shop, shop.staff.back(), !text(body, "tempPin").isEmpty());
        return ok(withServerId(shop.staff.back(), shop), 201);
    }
    if (call.is("PUT", {"shop", "staff", "*"})) {
        const int i = indexOf(shop.staff, call.at(2));
        if (i < 0) return notFound();
        const Json body = request.json();
        if (text(body, "name").isEmpty()) return validation("name", QStringLiteral("This field is required"));
        Json &member = shop.staff[size_t(i)];
        // `member` is both the previous record and the target. The new record is complete before
        // it is assigned, so the old hash can still be read from it.
        member = storedMember(body, call.at(2), member);
        keepUser(shop, member, !text(body, "tempPin").isEmpty());
        return ok(withServerId(member, shop));
    }
    if (call.is("DELETE", {"shop", "staff", "*"})) {
        const int i = indexOf(shop.staff, call.at(2));
        if (i < 0) return notFound();
        shop.staff.erase(size_t(i));
        // Limited to ADMIN, the role `keepUser` sets, so an account with another role stays. The
        // member's attendance records stay too.
        shop.users.removeIf([&](const FakeUser &user) {
            return user.role == QLatin1String("ADMIN") && user.staffId == call.at(2);
        });
        return Reply{200, message(QStringLiteral("Staff member deleted."))};
    }
    if (call.is("POST", {"shop", "staff", "attendance"})) {
        // A free-form record: kept under its identifier when it has one.
        const Json body = request.json();
        if (!body.is_object()) return validation("attendance", QStringLiteral("A record is required"));
        const QString id = text(body, "id");
        if (!id.isEmpty()) {
            // Sending an identifier again replaces the whole record, so a clock-out sent under the
            // shift's identifier leaves one shift, not two; fields it omits are lost.
            const int i = indexOf(shop.attendance, id);
            if (i < 0)
                shop.attendance.push_back(body);
            else
                shop.attendance[size_t(i)] = body;
        }
        return ok(body, 201);
    }
    return std::nullopt;
}

} // namespace corvela::test::routes
