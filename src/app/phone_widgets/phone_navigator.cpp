/*
 * Keeps a stack of pages as child widgets and shows the top one. For a route request, makeEntry()
 * follows redirects and builds the page, or an error page in its place; pushEntry() or go() then
 * puts it on the stack, tells the observer and brings it in. Each entry carries a pending result,
 * which pop() resolves with its value and go() and the destructor with an empty one. Changes to
 * the stack first finish a slide that is still running.
 */
#include "phone_widgets/phone_navigator.h"

#include "phone_widgets/app_transitions.h"
#include "phone_widgets/router_error_page.h"

#include "features/auth/data/auth_state.h"

#include <QResizeEvent>

namespace corvela {

PhoneNavigator::PhoneNavigator(PhoneRouterConfig config, QWidget *parent)
    : QWidget(parent), config_(std::move(config)), transition_(new AppTransitions(this)) {
    setObjectName(QStringLiteral("phoneNavigator"));
    observer_ = std::make_unique<NavigationObserver>(config_.logger ? *config_.logger : AppLogger::instance());
    if (config_.refreshSource)
        connect(config_.refreshSource, &AuthState::changed, this, &PhoneNavigator::refresh);
    // Observer and transition must exist before this call, which uses both to put the first page
    // on the stack.
    go(RouteRequest::to(config_.startLocation));
}

PhoneNavigator::~PhoneNavigator() {
    // The slide ends first, while its pages still exist; then each task still awaiting a route
    // gets an empty result instead of waiting for ever.
    transition_->finishNow();
    for (auto &entry : stack_) entry->result.resolve({});
}

PhoneNavigator *PhoneNavigator::of(const QWidget *place) {
    for (QWidget *w = const_cast<QWidget *>(place); w; w = w->parentWidget())
        if (auto *navigator = qobject_cast<PhoneNavigator *>(w)) return navigator;
    return nullptr;
}

RouteInfo PhoneNavigator::info(const Entry &entry) { return RouteInfo{entry.path, QStringLiteral("PageRoute")}; }

QString PhoneNavigator::resolve(const RouteRequest &request, std::optional<RouteRequest> &resolved,
                                std::optional<QString> &error) const {
    // Follows at most redirectLimit redirects. With a limit of 2, A to B to C is followed, and a
    // further target D gives the error with C as the location. A target equal to the current
    // location ends the chain. On error, resolved stays empty.
    RouteRequest current = request;
    for (int redirects = 0;; ++redirects) {
        const std::optional<QString> target = config_.redirect ? config_.redirect(current.location()) : std::nullopt;
        if (!target || *target == current.location()) break;
        if (redirects >= config_.redirectLimit) {
            error = QStringLiteral("Too many redirects");
            return current.location();
        }
        // A redirect leads to another route, which the extra was not meant for.
        current = RouteRequest::to(*target);
    }
    resolved = current;
    return current.location();
}

QWidget *PhoneNavigator::errorPage(const QString &location, const QString &reason) {
    auto *page = new RouterErrorPage(location, reason, this);
    return page;
}

std::unique_ptr<PhoneNavigator::Entry> PhoneNavigator::makeEntry(const RouteRequest &request) {
    std::optional<RouteRequest> resolved;
    std::optional<QString> error;
    const QString location = resolve(request, resolved, error);
    auto entry = std::make_unique<Entry>();
    entry->location = location;
    entry->path = locationPath(location);
    if (error) {
        entry->page = errorPage(location, *error);
    } else {
        std::optional<PageBuild> build = config_.buildPage ? config_.buildPage(*resolved) : std::nullopt;
        if (!build) {
            entry->page = errorPage(location, QStringLiteral("Page not found"));
        } else if (build->failure || !build->page) {
            // A failed build may still have brought a page; deleting a null pointer does nothing.
            delete build->page;
            AppLogger &logger = config_.logger ? *config_.logger : AppLogger::instance();
            logger.w(QStringLiteral("Page build failed for %1: %2")
                         .arg(entry->path, build->failure.value_or(QStringLiteral("no page"))),
                     QStringLiteral("NAV"));
            entry->page = errorPage(location, QStringLiteral("Page could not be built"));
        } else {
            entry->page = build->page;
        }
    }
    place(entry->page);
    return entry;
}

void PhoneNavigator::place(QWidget *page) {
    page->setParent(this);
    page->setGeometry(rect());
    page->hide();
}

void PhoneNavigator::animateIn(QWidget *incoming, QWidget *covered, std::function<void()> done) {
    if (!covered || !isVisible()) {
        incoming->show();
        incoming->raise();
        if (covered) covered->hide();
        done();
        return;
    }
    // A picture of the laid-out page moves; the page itself appears when it has arrived.
    incoming->setGeometry(rect());
    incoming->show();
    const QPixmap picture = incoming->grab();
    incoming->hide();
    // Either page may be deleted while the slide runs, so the callback holds guarded pointers.
    QPointer<QWidget> in(incoming), under(covered);
    transition_->slideTransition(picture, true, [in, under, done] {
        if (in) {
            in->show();
            in->raise();
        }
        if (under) under->hide();
        done();
    });
}

void PhoneNavigator::pushEntry(std::unique_ptr<Entry> entry) {
    // A running slide is completed before the stack changes: its callback raises one page and
    // hides another, and coming later it could cover the new top page.
    transition_->finishNow();
    QWidget *covered = currentPage();
    QWidget *incoming = entry->page;
    const RouteInfo route = info(*entry);
    std::optional<RouteInfo> previous;
    if (!stack_.empty()) previous = info(*stack_.back());
    stack_.push_back(std::move(entry));
    observer_->didPush(route, previous ? &*previous : nullptr);
    animateIn(incoming, covered, [] {});
    emit stackChanged();
}

void PhoneNavigator::go(const RouteRequest &request) {
    transition_->finishNow();
    // From A, B, C a go to D removes C, then B, and replaces A, leaving only D. Tasks that still
    // await the removed routes get an empty result.
    std::unique_ptr<Entry> entry = makeEntry(request);
    if (stack_.empty()) {
        pushEntry(std::move(entry));
        return;
    }
    // The routes above the bottom go first, then the bottom one is replaced.
    while (stack_.size() > 1) {
        std::unique_ptr<Entry> removed = std::move(stack_.back());
        stack_.pop_back();
        const RouteInfo below = info(*stack_.back());
        observer_->didRemove(info(*removed), &below);
        removed->result.resolve({});
        // Deleted later from the event loop, as the call may come from a handler of this very
        // page.
        if (removed->page) removed->page->deleteLater();
    }
    std::unique_ptr<Entry> old = std::move(stack_.back());
    stack_.pop_back();
    const RouteInfo oldInfo = info(*old);
    const RouteInfo newInfo = info(*entry);
    QWidget *incoming = entry->page;
    stack_.push_back(std::move(entry));
    observer_->didReplace(&newInfo, &oldInfo);
    old->result.resolve({});
    QPointer<QWidget> oldPage(old->page);
    animateIn(incoming, oldPage, [oldPage] {
        if (oldPage) oldPage->deleteLater();
    });
    emit stackChanged();
}

QCoro::Task<std::any> PhoneNavigator::push(RouteRequest request) {
    if (stack_.empty()) {
        go(request);
        co_return std::any{};
    }
    std::unique_ptr<Entry> entry = makeEntry(request);
    // Taken before the entry moves into the stack, since the entry is destroyed on removal. The
    // copy shares its state and receives the value given to pop(), or an empty one when go() drops
    // the route.
    PendingResult<std::any> result = entry->result;
    pushEntry(std::move(entry));
    co_return co_await result;
}

// Takes the page over, deleting it if there is no route for it to lie on. The page has no location
// of its own and repeats that of the route below, so refresh() judges it by that route and
// stackPaths() lists the path twice.
QCoro::Task<std::any> PhoneNavigator::pushPage(QWidget *page) {
    if (stack_.empty()) {
        delete page;
        co_return std::any{};
    }
    auto entry = std::make_unique<Entry>();
    entry->location = currentLocation();
    entry->path = currentPath();
    entry->page = page;
    place(page);
    PendingResult<std::any> result = entry->result;
    pushEntry(std::move(entry));
    co_return co_await result;
}

void PhoneNavigator::open(const RouteRequest &request) {
    if (stack_.empty()) {
        go(request);
        return;
    }
    pushEntry(makeEntry(request));
}

bool PhoneNavigator::pop(std::any result) {
    if (stack_.empty()) return false;
    transition_->finishNow();
    std::unique_ptr<Entry> popped = std::move(stack_.back());
    stack_.pop_back();
    // Popping the last route leaves an empty stack, after which go(), push() or open() places a
    // new bottom route.
    if (stack_.empty()) {
        observer_->didPop(info(*popped), nullptr);
        popped->result.resolve(std::move(result));
        if (popped->page) popped->page->deleteLater();
        emit stackChanged();
        emit lastRoutePopped();
        return true;
    }
    const RouteInfo below = info(*stack_.back());
    observer_->didPop(info(*popped), &below);
    QWidget *uncovered = currentPage();
    QPointer<QWidget> leaving(popped->page);
    // The waiting task resumes from the event loop, so it finds the pop completed.
    popped->result.resolve(std::move(result));
    if (uncovered) {
        uncovered->setGeometry(rect());
        uncovered->show();
    }
    // The picture is taken while the leaving page still shows; a page out of sight is removed
    // without a slide.
    if (leaving && isVisible() && leaving->isVisible()) {
        const QPixmap picture = leaving->grab();
        leaving->hide();
        transition_->slideTransition(picture, false, [leaving] {
            if (leaving) leaving->deleteLater();
        });
    } else if (leaving) {
        leaving->hide();
        leaving->deleteLater();
    }
    emit stackChanged();
    return true;
}

QString PhoneNavigator::currentLocation() const { return stack_.empty() ? QString() : stack_.back()->location; }
QString PhoneNavigator::currentPath() const { return stack_.empty() ? QString() : stack_.back()->path; }

QStringList PhoneNavigator::stackPaths() const {
    QStringList out;
    for (const auto &entry : stack_) out << entry->path;
    return out;
}

QWidget *PhoneNavigator::currentPage() const { return stack_.empty() ? nullptr : stack_.back()->page.data(); }

QWidget *PhoneNavigator::pageAt(int index) const {
    return index >= 0 && index < int(stack_.size()) ? stack_[size_t(index)]->page.data() : nullptr;
}

void PhoneNavigator::refresh() {
    if (stack_.empty() || !config_.redirect) return;
    // Only the top route is asked about. Without a target the stack stays; with one, go() replaces
    // it whole.
    if (const std::optional<QString> target = config_.redirect(currentLocation())) go(RouteRequest::to(*target));
}

void PhoneNavigator::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Covered pages follow the size too, ready for when a pop uncovers them.
    for (const auto &entry : stack_)
        if (entry->page) entry->page->setGeometry(rect());
    if (transition_->isVisible()) transition_->setGeometry(rect());
}

} // namespace corvela
