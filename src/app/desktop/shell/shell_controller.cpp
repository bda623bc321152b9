/*
 * Keeps the selected section and the requests that pages leave for one another, and lets a widget
 * find its controller through its parents. A request is stored before the section changes, because
 * go() emits changed() and the shell may build the Orders page within that call.
 */
#include "desktop/shell/shell_controller.h"

#include "core/data/perms.h"
#include "core/errors.h"

#include <QVariant>
#include <QWidget>

namespace corvela::desk {

namespace {
constexpr const char *kScopeProperty = "corvelaShellController";
}

ShellController::ShellController(QObject *parent) : QObject(parent) {}

void ShellController::go(DesktopSection section)
{
    if (!sectionAllowed(section))
        return;
    section_ = section;
    emit changed();
}

void ShellController::startNewOrder()
{
    if (!Perms::writesOrders())
        return;
    newOrderPending_ = true;
    go(DesktopSection::orders);
    // The pending flag serves an Orders page built during go(); the tick serves one that was
    // already open. It rises with each request, so two in a row remain distinct.
    ++newOrderTick_;
    emit newOrderTickChanged(newOrderTick_);
}

void ShellController::openOrder(const QString &orderId)
{
    // Asking for the same order again emits no focus signal but still goes to Orders.
    if (focusOrder_ != orderId) {
        focusOrder_ = orderId;
        emit focusOrderChanged(focusOrder_);
    }
    go(DesktopSection::orders);
}

bool ShellController::takeNewOrderRequest()
{
    // Reading the request also clears it, so a page built later does not start the same order
    // again.
    const bool pending = newOrderPending_;
    newOrderPending_ = false;
    return pending;
}

void ShellController::clearFocusOrder()
{
    if (!focusOrder_)
        return;
    focusOrder_.reset();
    emit focusOrderChanged(focusOrder_);
}

void ShellController::setSearchFocus(QWidget *searchBox) { searchFocus_ = searchBox; }

void ShellController::focusSearch()
{
    if (searchFocus_ && searchFocus_->isVisible())
        searchFocus_->setFocus(Qt::ShortcutFocusReason);
}

void ShellScope::install(QWidget *root, ShellController *controller)
{
    root->setProperty(kScopeProperty, QVariant::fromValue<QObject *>(controller));
}

ShellController *ShellScope::maybeOf(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kScopeProperty);
        // The nearest ancestor carrying the property decides, and the search goes no further up
        // even if the cast gives null.
        if (v.isValid())
            return qobject_cast<ShellController *>(v.value<QObject *>());
    }
    return nullptr;
}

ShellController *ShellScope::of(const QWidget *widget)
{
    if (auto *controller = maybeOf(widget))
        return controller;
    throw StateError(QStringLiteral("ShellScope.of() called outside a desktop shell"));
}

} // namespace corvela::desk
