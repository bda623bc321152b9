/*
 * Arranges shop branches as JSON records on the fake server, opens the branch list through its
 * route, and reads back what came of it: visible cards, logged operations, recorded requests and
 * the snack bar text. A test has to place its branches with serverBranches before it calls
 * openList, because openList waits for the list's loading to end and the cards are compared after
 * that. The lookups walk the live widget tree and logs on each call, so a result describes that
 * moment only.
 */
#pragma once

// The owner on a phone window against the fake shop server, with the shop's branches
// kept on the server (the list mirrors it when it opens) and helpers for the branch screens.

#include "staff_fixture.h"

#include "features/branch/views/add_branch_view.h"
#include "features/branch/views/branch_cards.h"
#include "features/branch/views/branch_detail_view.h"
#include "features/branch/views/branch_management_view.h"
#include "features/branch/views/branch_status_pill.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_text_field.h"

namespace corvela::test {

class BranchTest : public StaffScreenTest {
protected:
    static Branch branch(const QString &id, const QString &name, const QString &manager = QStringLiteral("Ama Owusu"),
                         const QString &address = QStringLiteral("12 Ring Road, Accra"),
                         BranchStatus status = BranchStatus::active) {
        Branch b;
        b.id = id;
        b.name = name;
        b.manager = manager;
        b.address = address;
        b.phone = QStringLiteral("0302000111");
        b.status = status;
        b.operatingHours = QStringLiteral("07:00 \u2013 19:00");
        b.joinedDate = QStringLiteral("March 5, 2026");
        return b;
    }
    void serverBranch(const Branch &b) { shop().branches.push_back(b.toJson()); }
    // Empties the server's array first, so records from an earlier call do not linger;
    // serverBranch on its own appends.
    void serverBranches(const QList<Branch> &list) {
        shop().branches = Json::array();
        for (const Branch &b : list) serverBranch(b);
    }

    // The list, opened by route, once its first refresh has ended.
    BranchManagementView *openList() {
        auto *view = openRoute<BranchManagementView>(RouteRequests::branchManagement());
        // A null view is passed back without waiting, so callers assert on it before use.
        if (view) waitUntil([&] { return !view->loading(); });
        return view;
    }
    static QStringList cardIds(QWidget *view) {
        QStringList ids;
        for (auto *card : view->findChildren<BranchCard *>())
            if (card->isVisibleTo(view)) ids << card->branchId();
        return ids;
    }
    // Hidden cards are still children of the view, so both card lookups check visibility as well;
    // null means that no visible card carries the id.
    static BranchCard *card(QWidget *view, const QString &id) {
        for (auto *c : view->findChildren<BranchCard *>())
            if (c->isVisibleTo(view) && c->branchId() == id) return c;
        return nullptr;
    }
    static bool newCardShown(QWidget *view) {
        for (auto *c : view->findChildren<NewBranchCard *>())
            if (c->isVisibleTo(view)) return true;
        return false;
    }
    static void type(PhoneTextField *field, const QString &text) {
        // Clearing first makes the text replace what a prefilled form already holds.
        field->edit()->clear();
        typeText(field->edit(), text);
    }
    static int opsOf(const QString &domain, const QString &verb) {
        int n = 0;
        // The comparison is a bool that adds 1 or 0: create, update, create in one domain gives 2
        // for create.
        for (const OpLogEntry &op : ops()) n += op.domain == domain && op.verb == verb;
        return n;
    }
    int requestsTo(const QString &method, const QString &pathStart) const {
        int n = 0;
        // The path is matched by its start, so a request to a single branch below the collection
        // path counts too.
        for (const RecordedRequest &r : server.requests()) n += r.method == method && r.path.startsWith(pathStart);
        return n;
    }
    QString snack() const {
        SnackBar *bar = SnackBar::current(nav());
        return bar ? bar->message() : QString();
    }
};

} // namespace corvela::test
