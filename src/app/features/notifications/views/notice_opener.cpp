/*
 * Runs the whole tap on a notice as one coroutine: mark it read, check for a login, find the
 * record by the notice's kind, then navigate or show a message. Each wait can outlive the page,
 * the centre or the open account, so the widgets are held by QPointer and the database serial is
 * compared before anything is shown. Lookup failures are stored first and reported only after that
 * comparison.
 */
#include "features/notifications/views/notice_opener.h"

#include "core/data/app_data.h"
#include "core/errors.h"
#include "core/navigations/route_request.h"
#include "core/network/api_error.h"
#include "core/network/auth_token_store.h"
#include "core/sync/op_log_sync.h"
#include "features/branch/data/drift_branches_repository.h"
#include "features/branch/data/remote_branches_service.h"
#include "features/notifications/data/notification_center.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/orders/data/remote_orders_service.h"
#include "features/staff/data/drift_staff_repository.h"
#include "features/staff/data/remote_staff_service.h"
#include "phone_widgets/phone_api.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/snack_bar.h"

#include <exception>

namespace corvela {

const QString NoticeOpener::kNoAccess = QStringLiteral("You no longer have access to this item.");
const QString NoticeOpener::kUnavailable = QStringLiteral("This item is unavailable. Connect and try again.");

namespace {

// Identifies the open database by its serial, with 0 for none, so that two calls around a wait
// reveal a switch.
quint64 openDatabase() { return AppData::hasDatabase() ? AppData::generation().databaseSerial : 0; }

// Turns a missing record into an exception, so that it takes the same path as a failed fetch and
// ends in kUnavailable.
template <typename T> T cached(const std::optional<T> &record) {
    if (!record) throw AppError(QStringLiteral("Not cached"));
    return *record;
}

// The stored record, replaced by the server's copy when a usable token is held.
template <typename T, typename Service>
QCoro::Task<T> recordFor(std::optional<T> stored, QString id, bool fromServer) {
    // With fromServer set, an exception from the service leaves this function even if a stored
    // copy exists; that copy serves only when the server is not asked.
    if (fromServer) {
        Service service(PhoneApi::makeClient());
        auto fetching = service.get(id);
        stored = co_await fetching;
    }
    co_return cached(stored);
}

} // namespace

QCoro::Task<void> NoticeOpener::open(QPointer<QWidget> place, NotificationCenter *center, ShopNotice notice) {
    // Guarded before the first wait, because the raw pointer could dangle after it. Without a
    // centre the marking is skipped and the notice still opens.
    QPointer<NotificationCenter> centre(center);
    if (centre) {
        QSet<QString> ids;
        ids.insert(notice.id);
        auto marking = centre->markRead(std::move(ids));
        co_await marking;
    }
    // Read before the token check and the fetches, for the comparison that follows them.
    const quint64 database = openDatabase();
    auto testing = AuthTokenStore().isLoggedIn();
    const bool fromServer = co_await testing;
    if (!place) co_return;

    const QString id = notice.entityId.value_or(QString());
    std::optional<RouteRequest> route;
    std::exception_ptr failure;
    try {
        switch (notice.kind) {
        case ShopNoticeKind::order: {
            auto finding = recordFor<Order, RemoteOrdersService>(AppData::orders().byId(id), id, fromServer);
            const Order found = co_await finding;
            route = RouteRequests::orderDetails(found);
            break;
        }
        case ShopNoticeKind::payment:
            // A payment opens its customer from the stored list alone; the server is not asked,
            // even with a token.
            route = RouteRequests::customerProfile(cached(AppData::customers().byId(id)));
            break;
        case ShopNoticeKind::branch: {
            auto finding = recordFor<Branch, RemoteBranchesService>(AppData::branches().byId(id), id, fromServer);
            const Branch found = co_await finding;
            route = RouteRequests::branchDetail(found);
            break;
        }
        case ShopNoticeKind::sync: {
            // No route is set here, so a successful sync ends without opening a page, while a
            // failed one shows a message like the other kinds.
            auto draining = OpLogSync::drainAll();
            co_await draining;
            break;
        }
        case ShopNoticeKind::system:
            // System notices of other types have nothing to open and are only marked read.
            if (notice.type == NotificationCenter::kStaffAccess) {
                auto finding = recordFor<StaffMember, RemoteStaffService>(AppData::staff().byId(id), id, fromServer);
                const StaffMember found = co_await finding;
                route = RouteRequests::staffProfile(found);
            }
            break;
        }
    } catch (...) {
        // Kept rather than reported here, so that an error belonging to a closed page or a
        // previous account stays silent.
        failure = std::current_exception();
    }
    if (!place || openDatabase() != database) co_return;
    if (failure) {
        bool denied = false;
        try {
            // Rethrown only to sort it by type: an ApiError with code 403 gives kNoAccess, while
            // any other code or exception, such as the one from cached, gives kUnavailable.
            std::rethrow_exception(failure);
        } catch (const ApiError &e) {
            denied = e.code() == 403;
        } catch (...) {
        }
        SnackBar::show(place, denied ? kNoAccess : kUnavailable);
        co_return;
    }
    if (!route) co_return;
    if (PhoneNavigator *nav = PhoneNavigator::of(place)) nav->open(*route);
}

} // namespace corvela
