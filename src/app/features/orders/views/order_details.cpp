#include "features/orders/views/order_details.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/data/perms.h"
#include "core/formatters/formatters.h"
#include "core/formatters/payment_amount.h"
#include "core/navigations/route_request.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/orders/data/remote_orders_service.h"
#include "features/orders/models/status_pill_colors.h"
#include "features/orders/views/order_detail_cards.h"
#include "features/orders/views/payment_sheet.h"
#include "features/orders/views/status_picker_sheet.h"
#include "features/receipts/receipts.h"
#include "features/settings/models/shop_appearance.h"
#include "phone_widgets/icon_button.h"
#include "phone_widgets/phone_api.h"
#include "phone_widgets/phone_alert_dialog.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_platform.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/scroll_column.h"
#include "phone_widgets/snack_bar.h"
#include "phone_widgets/sub_app_bar.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace corvela {

const QString OrderDetails::kNotStoredMessage =
    QStringLiteral("This order is not saved on this device yet. Refresh the orders and try again.");
const QString OrderDetails::kUndoTooLateMessage =
    QStringLiteral("This order has changed since, so this change can no longer be undone.");
const QString OrderDetails::kMovedOnMessage = QStringLiteral("This order has changed since, so this change was not made.");

namespace {

constexpr char16_t kPrintGlyph = 0xE8AD;
constexpr char16_t kShareGlyph = 0xE80D;
constexpr char16_t kDeleteGlyph = 0xE872;
const QColor kDeleteRed{0xBA, 0x1A, 0x1A};
constexpr char16_t kMoreGlyph = 0xE5D4;

const auto kNeverCloses = std::make_optional(std::optional<std::chrono::milliseconds>());

int statusRank(OrderStatus status) { return int(status); }

} // namespace

struct OrderDetails::UndoStep {
    QPointer<OrderDetails> screen;
    QPointer<QWidget> place;
    AppData::Generation started;
    QString orderId;
    OrderStatus status;
    std::optional<double> progress;
    // What the move set: Undo acts only while the order still holds it.
    OrderStatus movedTo;
    std::optional<double> movedProgress;
};

OrderDetails::OrderDetails(std::optional<Order> order, QWidget *parent) : QWidget(parent), order_(std::move(order)) {
    setObjectName(QStringLiteral("OrderDetails"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QList<QWidget *> actions;
    if (order_) {
        print_ = new IconButton(kPrintGlyph, QStringLiteral("Print receipt"));
        share_ = new IconButton(kShareGlyph, QStringLiteral("Share receipt"));
        connect(print_, &IconButton::clicked, this, [this] { fireAndForget(receipt(true), QStringLiteral("print")); });
        connect(share_, &IconButton::clicked, this, [this] { fireAndForget(receipt(false), QStringLiteral("share")); });
        actions << print_ << share_;
        if (Perms::canDeleteOrder(order_->createdBy)) {
            menu_ = new IconButton(kMoreGlyph, QStringLiteral("More"));
            auto *menu = new QMenu(menu_);
            menu->setObjectName(QStringLiteral("orderMenu"));
            QAction *remove = menu->addAction(glyphIcon(kDeleteGlyph, kDeleteRed, 18), QStringLiteral("Delete Order"));
            remove->setObjectName(QStringLiteral("deleteOrder"));
            // The item rule of the application's menus would win over a colour on the menu.
            menu->setStyleSheet(QStringLiteral("QMenu::item, QMenu::item:selected { color: %1; }")
                                    .arg(kDeleteRed.name()));
            connect(remove, &QAction::triggered, this,
                    [this] { fireAndForget(confirmDelete(), QStringLiteral("delete order")); });
            // Under the button, its right edge on the button's: inside the window, as the
            // orders list's sort menu.
            connect(menu_, &IconButton::clicked, this, [this, menu] {
                menu->ensurePolished();
                menu->popup(menu_->mapToGlobal(QPoint(menu_->width() - menu->sizeHint().width(), menu_->height())));
            });
            actions << menu_;
        }
    }
    bar_ = new SubAppBar(QStringLiteral("Order Details"), this, true, actions);
    column->addWidget(bar_);
    if (!order_) {
        auto *missing = new QLabel(QStringLiteral("Order not found"), this);
        missing->setObjectName(QStringLiteral("orderNotFound"));
        missing->setAlignment(Qt::AlignCenter);
        missing->setFont(phoneFont(16, 700));
        column->addWidget(missing, 1);
        return;
    }
    scroll_ = makeScrollColumn(QStringLiteral("detailsColumn"), this);
    column->addWidget(scroll_, 1);
    advance_ = new QPushButton(this);
    advance_->setObjectName(QStringLiteral("advanceButton"));
    advance_->setCursor(Qt::PointingHandCursor);
    advance_->setFont(phoneFont(16, 800));
    advance_->setMinimumHeight(54);
    connect(advance_, &QPushButton::clicked, this, &OrderDetails::advanceStatus);
    SnackBar::floatAbove(advance_);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 8, 16, 16);
    bottom->addWidget(advance_);
    column->addLayout(bottom);
    rebuild();
}

QWidget *OrderDetails::content() const { return scroll_ ? scroll_->widget() : nullptr; }

void OrderDetails::rebuild() {
    if (!order_) return;
    const int scrolled = scroll_->verticalScrollBar()->value();
    QWidget *inner = centredContent(scroll_, 560, {16, 8, 16, 16});
    auto *cards = new QVBoxLayout(inner);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(12);
    const bool writes = Perms::writesOrders();
    cards->addWidget(orderDetailCards::header(
        *order_, writes, [this] { fireAndForget(showStatusPicker(), QStringLiteral("status picker")); },
        [this] {
            if (auto *navigator = PhoneNavigator::of(this)) navigator->open(RouteRequests::customerProfile(order_->customer));
        },
        inner));
    cards->addWidget(orderDetailCards::items(*order_, inner));
    if (QWidget *pickup = orderDetailCards::pickup(*order_, inner)) cards->addWidget(pickup);
    if (QWidget *notes = orderDetailCards::notes(*order_, inner)) cards->addWidget(notes);
    cards->addWidget(orderDetailCards::summary(
        *order_, writes, [this] { fireAndForget(recordPayment(), QStringLiteral("record payment")); }, inner));
    cards->addStretch(1);
    scroll_->verticalScrollBar()->setValue(scrolled);

    const std::optional<OrderStatus> next = nextOrderStatus(order_->status);
    advance_->setVisible(next && writes);
    if (next) {
        const QColor color = orderStatusColor(*next);
        advance_->setText(QStringLiteral("Mark as ") + orderStatusName(*next) + QStringLiteral("  ") +
                          QChar(0x2192));
        advance_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                                               "border-radius: 16px; padding: 0 16px; }")
                                    .arg(color.name(), ShopAppearance::foreground(color).name()));
    }
}

std::optional<Order> OrderDetails::storedCopy() {
    std::optional<Order> stored = order_ ? AppData::orders().byId(order_->id) : std::nullopt;
    if (!stored) SnackBar::show(this, kNotStoredMessage);
    return stored;
}

bool OrderDetails::tookMovedOn(const std::optional<Order> &stored, OrderStatus shown,
                               std::optional<double> shownProgress) {
    if (!stored || (stored->status == shown && stored->progress == shownProgress)) return false;
    // Another device moved the order on and this one has pulled it: a step worked out from
    // the older status could skip ahead or go back without a word.
    order_ = stored;
    rebuild();
    SnackBar::show(this, kMovedOnMessage);
    return true;
}

void OrderDetails::advanceStatus() {
    if (!order_ || !nextOrderStatus(order_->status)) return;
    std::optional<Order> stored = storedCopy();
    if (!stored || tookMovedOn(stored, order_->status, order_->progress)) return;
    // The stored copy may hold changes made since the screen opened (a payment at another
    // counter); the status change must not put the older copy back.
    const OrderStatus previous = stored->status;
    const std::optional<double> previousProgress = stored->progress;
    advanceOrderStatus(*stored);
    AppData::orders().update(*stored);
    order_ = stored;
    PhonePlatform::instance().lightHaptic();
    rebuild();
    // The navigator outlives this screen and shows messages where this one would.
    QWidget *place = PhoneNavigator::of(this);
    UndoStep step{this, place ? place : window(), AppData::generation(), stored->id, previous, previousProgress,
                  stored->status, stored->progress};
    SnackBar::show(this, QStringLiteral("Order marked as ") + orderStatusName(stored->status),
                   SnackBar::Action{QStringLiteral("Undo"), [step] { undo(step); }}, kNeverCloses);
}

void OrderDetails::undo(const UndoStep &step) { fireAndForget(runUndo(step), QStringLiteral("undo a status move")); }

std::optional<Order> OrderDetails::stillMoved(const UndoStep &step) {
    std::optional<Order> stored = AppData::orders().byId(step.orderId);
    if (!stored) {
        if (step.place) SnackBar::show(step.place, kNotStoredMessage);
        return std::nullopt;
    }
    // A later move (here, at another counter, pulled from the server) must not be
    // overwritten by the older status.
    if (stored->status != step.movedTo || stored->progress != step.movedProgress) {
        if (step.place) SnackBar::show(step.place, kUndoTooLateMessage);
        return std::nullopt;
    }
    return stored;
}

QCoro::Task<void> OrderDetails::runUndo(UndoStep step) {
    // The message stays until it is used, on whatever screen the user has gone to since:
    // Undo must then still put the order back, not only while these details are shown.
    if (!AppData::isCurrent(step.started) || !stillMoved(step)) co_return;
    // Another device may have moved the order on without this one knowing yet. The
    // server's copy tells once this device's own writes of the order have reached it;
    // while one waits, or without the server, the stored copy alone decides.
    bool movedElsewhere = false;
    try {
        auto checking = AppData::canApplyRemote(QStringLiteral("orders"), step.orderId);
        if (co_await checking) {
            auto reading = RemoteOrdersService(PhoneApi::makeClient()).get(step.orderId);
            const Order onServer = co_await reading;
            movedElsewhere = onServer.status != step.movedTo || onServer.progress != step.movedProgress;
        }
    } catch (...) {
        // No answer to go by: offline, or the order unknown to the server.
    }
    if (!AppData::isCurrent(step.started)) co_return;
    if (movedElsewhere) {
        if (step.place) SnackBar::show(step.place, kUndoTooLateMessage);
        co_return;
    }
    std::optional<Order> stored = stillMoved(step);
    if (!stored) co_return;
    stored->status = step.status;
    stored->progress = step.progress;
    AppData::orders().update(*stored);
    if (OrderDetails *screen = step.screen; screen && screen->order_ && screen->order_->id == step.orderId) {
        screen->order_ = stored;
        screen->rebuild();
    }
}

QCoro::Task<void> OrderDetails::showStatusPicker() { return runPicker(this); }

QCoro::Task<void> OrderDetails::runPicker(QPointer<OrderDetails> self) {
    if (!self || !self->order_) co_return;
    const OrderStatus current = self->order_->status;
    const std::optional<double> currentProgress = self->order_->progress;
    const std::optional<OrderStatus> chosen = co_await StatusPickerSheet::ask(self, current);
    if (!chosen || *chosen == current || !self || !self->order_) co_return;
    // The choice was made against the status shown; the revert question would be about it too.
    if (self->tookMovedOn(AppData::orders().byId(self->order_->id), current, currentProgress)) co_return;
    if (statusRank(*chosen) < statusRank(current)) {
        const QString title = QStringLiteral("Revert to ") + orderStatusName(*chosen) + QStringLiteral("?");
        const QString message = QStringLiteral("This moves the order back from ") + orderStatusName(current) +
                                QStringLiteral(" to ") + orderStatusName(*chosen) +
                                QStringLiteral(". You can change it again anytime.");
        const bool confirmed = co_await PhoneAlertDialog::ask(self, title, message, QStringLiteral("Revert"), true);
        if (!confirmed || !self) co_return;
    }
    std::optional<Order> stored = self->storedCopy();
    if (!stored || self->tookMovedOn(stored, current, currentProgress)) co_return;
    setOrderStatus(*stored, *chosen);
    AppData::orders().update(*stored);
    self->order_ = stored;
    PhonePlatform::instance().lightHaptic();
    self->rebuild();
    SnackBar::show(self, QStringLiteral("Status changed to ") + orderStatusName(*chosen));
}

QCoro::Task<void> OrderDetails::recordPayment() { return runPayment(this); }

QCoro::Task<void> OrderDetails::runPayment(QPointer<OrderDetails> self) {
    if (!self || !self->order_ || self->order_->balanceDue() < 0.005) co_return;
    const double highest = roundedBalance(self->order_->balanceDue());
    const std::optional<double> amount = co_await PaymentSheet::ask(self, highest);
    if (!amount || !self) co_return;
    const QString id = self->order_->id;
    if (!self->storedCopy()) co_return;
    AppData::orders().recordPayment(id, *amount);
    PhonePlatform::instance().lightHaptic();
    if (std::optional<Order> now = AppData::orders().byId(id)) self->order_ = now;
    self->rebuild();
    SnackBar::show(self, QStringLiteral("Payment of ") + formatAmount(*amount) + QStringLiteral(" recorded"));
}

QCoro::Task<void> OrderDetails::receipt(bool print) { return runReceipt(this, print); }

QCoro::Task<void> OrderDetails::runReceipt(QPointer<OrderDetails> self, bool print) {
    if (!self || !self->order_) co_return;
    const Order order = *self->order_;
    std::optional<QString> message;
    try {
        if (print) {
            co_await Receipts::printReceipt(order);
        } else {
            message = co_await Receipts::share(order);
        }
    } catch (...) {
        message = QStringLiteral("The receipt could not be created. Please try again.");
    }
    if (self && message) SnackBar::show(self, *message);
}

QCoro::Task<void> OrderDetails::confirmDelete() { return runDelete(this); }

QCoro::Task<void> OrderDetails::runDelete(QPointer<OrderDetails> self) {
    if (!self || !self->order_) co_return;
    const bool confirmed = co_await PhoneAlertDialog::ask(self, QStringLiteral("Delete this order?"),
                                                          QStringLiteral("This will permanently remove the order and its history."),
                                                          QStringLiteral("Delete"), true);
    if (!confirmed || !self) co_return;
    if (!self->storedCopy()) co_return;
    AppData::orders().deleteOrder(self->order_->id);
    SnackBar::show(self, QStringLiteral("Order deleted"));
    if (auto *navigator = PhoneNavigator::of(self)) navigator->pop();
}

} // namespace corvela
