/*
 * Shows the orders as cards, narrowed by a status wheel and a search text, and asks the server for
 * more. Filters run at once over an index of the orders in AppData; server answers go into that
 * same store and reach the cards through change notices or catchUp(). The index must match the
 * store in size before rows are selected from it, so it is mended or rebuilt first. Both
 * coroutines may outlive the view and the session, so they check both after waiting.
 */
#include "features/orders/views/all_orders_view.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "core/data/data_change.h"
#include "core/network/api_error.h"
#include "features/home/views/custom_search_field.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/orders/data/remote_orders_service.h"
#include "features/orders/data/server_orders.h"
#include "features/orders/views/order_card_list.h"
#include "phone_widgets/empty_state_placeholder.h"
#include "phone_widgets/order_status_wheel.h"
#include "phone_widgets/phone_api.h"
#include "phone_widgets/phone_timings.h"
#include "phone_widgets/sub_app_bar.h"
#include "ui/skeletons.h"

#include <QLineEdit>
#include <QSet>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace corvela {

namespace {

constexpr char16_t kReceiptGlyph = 0xE8B0;
const QString kOrdersDomain = QStringLiteral("orders");

} // namespace

AllOrdersView::AllOrdersView(std::optional<OrderStatus> initialStatus, QWidget *parent)
    : QWidget(parent), firstLoad_(appdata::orders().isEmpty()) {
    setObjectName(QStringLiteral("AllOrdersView"));
    query_.status = initialStatus;
    // Keeps phone numbers out of the matching, in line with the hint text of the search field.
    query_.searchPhone = false;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    bar_ = new SubAppBar(QStringLiteral("All Orders"), this, true);
    column->addWidget(bar_);

    auto *content = new QWidget(this);
    content->setMaximumWidth(720);
    auto *inner = new QVBoxLayout(content);
    inner->setContentsMargins(16, 0, 16, 0);
    inner->setSpacing(12);
    search_ = new CustomSearchField(QStringLiteral("Search by name or order id"),
                                    [this](const QString &text) { filterChanged(text); }, content);
    inner->addWidget(search_);
    wheel_ = new OrderStatusWheel(query_.status, [this](std::optional<OrderStatus> s) { statusChosen(s); }, content);
    inner->addWidget(wheel_);
    auto *bodyBox = new QWidget(content);
    // The pages are known by their position: 0 the cards, 1 the skeleton, 2 the empty notice.
    // showBody() depends on the order in which they are added here.
    body_ = new QStackedLayout(bodyBox);
    list_ = new OrderCardList(bodyBox);
    body_->addWidget(list_);
    body_->addWidget(new SkeletonList(6, true, {}, false, bodyBox));
    auto *emptyBox = new QWidget(bodyBox);
    auto *emptyColumn = new QVBoxLayout(emptyBox);
    emptyColumn->setContentsMargins(0, 8, 0, 0);
    emptyColumn->addWidget(new EmptyStatePlaceholder(
        kReceiptGlyph, QStringLiteral("No orders found"),
        QStringLiteral("Try a different search or filter to find what you're looking for."), emptyBox));
    emptyColumn->addStretch(1);
    body_->addWidget(emptyBox);
    inner->addWidget(bodyBox, 1);
    auto *centre = new QHBoxLayout;
    centre->addWidget(content, 1);
    column->addLayout(centre, 1);

    debounce_.setSingleShot(true);
    // The query is read when the timer fires, so a status chosen during the wait is included in
    // the search.
    connect(&debounce_, &QTimer::timeout, this, [this] {
        fireAndForget(remoteSearch(this, searchGeneration_, query_.search, query_.status),
                      QStringLiteral("order search"));
    });
    // The cards point into the live list; a change there must not leave them pointing
    // at other orders.
    connect(AppData::notifier(), &AppDataNotifier::changed, this, &AllOrdersView::changed);
    // Shows the orders already at hand before the refresh below brings the server's.
    dataChanged();
    fireAndForget(refreshFromServer(this), QStringLiteral("orders refresh"));
}

int AllOrdersView::bodyIndex() const { return body_->currentIndex(); }

void AllOrdersView::dataChanged() {
    index_ = OrderListIndex(appdata::orders(), false);
    rebuild();
}

// Tries the cheap way first: the change is turned into an edit that mends the index and then the
// rows. When it cannot be expressed so, or the index does not accept it, everything is rebuilt
// from the store.
void AllOrdersView::changed(const DataChange &change) {
    if (!change.anyOrders()) return;
    const QList<Order> &orders = appdata::orders();
    const std::optional<OrderListEdit> edit = orderListEdit(change, orders, index_.size());
    if (!edit || !index_.mend(orders, edit->added, edit->changed)) {
        dataChanged();
        return;
    }
    if (list_->showEdit(index_, query_, *edit)) showBody();
}

// Compares sizes to find orders that the index has not seen: 43 in the store against 40 indexed
// means 3 were added, and these are mended in. A smaller store, or a failed mend, leads to a full
// rebuild. Equal sizes leave the rows alone, but the page is still chosen anew, as firstLoad_ may
// have changed.
void AllOrdersView::catchUp() {
    const QList<Order> &orders = appdata::orders();
    const qsizetype added = orders.size() - index_.size();
    if (added > 0 && index_.mend(orders, added, {})) list_->updateRows(index_.select(query_), int(added));
    else if (added != 0) dataChanged();
    showBody();
}

void AllOrdersView::showBody() {
    // While the first load runs, no rows means the skeleton, even when a filter caused it;
    // afterwards it means the empty notice.
    body_->setCurrentIndex(list_->orders()->rowCount() > 0 ? 0 : firstLoad_ ? 1 : 2);
}

void AllOrdersView::rebuild() {
    // Orders added since the last notice: the rows would point at the wrong ones.
    if (index_.size() != appdata::orders().size()) index_ = OrderListIndex(appdata::orders(), false);
    list_->setRows(index_.select(query_));
    showBody();
}

void AllOrdersView::filterChanged(const QString &text) {
    query_.search = text;
    rebuild();
    // Makes the answer of a search already under way stale, while restarting the timer puts off
    // the next request until typing pauses.
    ++searchGeneration_;
    debounce_.start(PhoneTimings::current().searchDebounce);
}

// The cards are filtered from local data at once; the refresh does nothing if another is still
// running.
void AllOrdersView::statusChosen(std::optional<OrderStatus> status) {
    query_.status = status;
    rebuild();
    fireAndForget(refreshFromServer(this), QStringLiteral("orders refresh"));
}

// The view is held by a QPointer, which turns null if the view is destroyed during a wait, so it
// is tested again before each later use.
QCoro::Task<void> AllOrdersView::refreshFromServer(QPointer<AllOrdersView> self) {
    if (!self || self->loading_) co_return;
    self->loading_ = true;
    const AppData::Generation started = AppData::generation();
    std::exception_ptr failure;
    try {
        // Taken before the request, so that takeServerOrders can tell from the count whether
        // orders were written locally in the meantime.
        const quint64 changesBefore = AppData::orders().localWrites();
        RemoteOrdersService remote(PhoneApi::makeClient());
        ServerOrdersRead read;
        // The stamp marks the sending, not the arrival, so it must be taken before the request
        // starts.
        read.sentAt = HeardAt::now();
        auto list = remote.list();
        read.orders = co_await list;
        // A full page may have more orders behind it, so only a shorter one counts as the complete
        // list.
        read.complete = read.orders.size() < RemoteOrdersService::kPageSize;
        // A sign-out or another shop's sign-in meanwhile: this answer is not theirs.
        if (self && AppData::isCurrent(started)) {
            std::function<ApiClient()> newClient = [] { return PhoneApi::makeClient(); };
            auto take = takeServerOrders(std::move(read), started, changesBefore, std::move(newClient));
            co_await take;
        }
    } catch (const ApiError &) {
    } catch (...) {
        // Kept until the flags are reset: leaving at once would keep loading_ set and block every
        // later refresh of this view. An ApiError is dropped instead, and the orders at hand stay
        // on screen.
        failure = std::current_exception();
    }
    if (self) {
        self->loading_ = false;
        self->firstLoad_ = false;
        self->catchUp();
    }
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> AllOrdersView::remoteSearch(QPointer<AllOrdersView> self, quint64 generation, QString text,
                                              std::optional<OrderStatus> status) {
    if (!self || self->searchGeneration_ != generation) co_return;
    text = text.trimmed();
    // Counted after trimming, so " ab " is too short to be sent; the local filter has already
    // handled it.
    if (text.size() < 3) co_return;
    const AppData::Generation started = AppData::generation();
    try {
        RemoteOrdersService remote(PhoneApi::makeClient());
        OrderListOptions options;
        options.search = text;
        options.status = status;
        const QList<Order> page = co_await remote.list(options);
        // The answer is dropped if the view is gone, the text has changed since, or the session is
        // another one.
        if (!self || self->searchGeneration_ != generation || !AppData::isCurrent(started)) co_return;
        // Oldest first to the head: the newest found ends up on top.
        for (auto it = page.crbegin(); it != page.crend(); ++it) {
            const bool may = co_await AppData::canApplyRemote(kOrdersDomain, it->id);
            // The session can change during each wait in this loop, so it is checked before every
            // write. The view is not, since the orders go into the store and not into the widget.
            if (!AppData::isCurrent(started)) break;
            // Adds only orders the store lacks; one already there keeps its local state.
            if (may && !AppData::orders().contains(it->id)) AppData::orders().addFirst(*it, false);
        }
        if (self) self->catchUp();
    } catch (const ApiError &) {
    }
}

} // namespace corvela
