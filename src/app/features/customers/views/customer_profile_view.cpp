/*
 * Shows one customer's summary, figures and order history, and lets permitted users edit, delete
 * or start an order. The constructor builds the fixed widgets with empty texts; redraw() fills
 * them from customer_ and ends in updateHistory(), which makes the cards. Later data changes
 * arrive in changed(), which picks the smallest update that fits. history_ holds all the
 * customer's orders, newest entries of the order list first, while historyCards_ and cardOrders_
 * cover only its first wanted_ entries and must stay the same length. Scrolling near the end
 * raises wanted_.
 */
#include "features/customers/views/customer_profile_view.h"

#include "core/async/fire_and_forget.h"
#include "core/data/app_data.h"
#include "core/data/app_data_notifier.h"
#include "core/data/data_change.h"
#include "core/data/perms.h"
#include "core/formatters/formatters.h"
#include "core/formatters/initials.h"
#include "core/navigations/route_request.h"
#include "core/network/api_error.h"
#include "features/customers/data/customer_edits.h"
#include "features/customers/views/customer_edit_sheet.h"
#include "features/customers/views/sheet_parts.h"
#include "features/orders/data/drift_customers_repository.h"
#include "features/orders/data/drift_orders_repository.h"
#include "features/orders/models/order_status.h"
#include "phone_widgets/icon_button.h"
#include "phone_widgets/phone_alert_dialog.h"
#include "phone_widgets/phone_button.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_style.h"
#include "phone_widgets/snack_bar.h"
#include "ui/main_app_colors.h"

#include <QAbstractButton>

#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace corvela {

namespace {

using namespace flowGlyphs;
constexpr char16_t kPlaceGlyph = 0xE55F;
constexpr char16_t kVerified = 0xE8E8;

// Made without text, which the caller sets later. The fill is written with its alpha, as some
// callers pass a translucent colour.
QLabel *badge(QColor ink, QColor fill, QWidget *parent) {
    auto *label = styledText(QString(), 11, 800, ink, parent);
    label->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 9px; padding: 2px 8px;")
                             .arg(ink.name(), fill.name(QColor::HexArgb)));
    return label;
}

// A card that opens something on a tap.
class TapCard : public QWidget {
public:
    TapCard(std::function<void()> onTap, QWidget *parent) : QWidget(parent), onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        // A plain QWidget subclass does not paint a style sheet's background by itself; without
        // this attribute the card would have no fill or border.
        setAttribute(Qt::WA_StyledBackground, true);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        // A release outside the card does nothing, so a press can be called off by sliding away.
        if (rect().contains(event->position().toPoint())) onTap_();
    }

private:
    std::function<void()> onTap_;
};

} // namespace

// An order belongs to the customer if the identifier or the phone number is equal. Each is
// compared only when the order has one, so that orders lacking an identifier do not all match a
// customer who lacks one too. Prepending reverses the list: orders A, B, C come out as C, B, A.
QList<Order> CustomerProfileView::orderHistory(const Customer &customer, const QList<Order> &orders) {
    QList<Order> kept;
    for (const Order &o : orders)
        if ((!o.customer->id.isEmpty() && o.customer->id == customer.id) ||
            (!o.customer->phone.isEmpty() && o.customer->phone == customer.phone))
            kept.prepend(o);
    return kept;
}

CustomerProfileView::CustomerProfileView(Customer customer, QWidget *parent)
    : QWidget(parent), customer_(std::move(customer)) {
    setObjectName(QStringLiteral("CustomerProfileView"));
    setRole(this, "screen");
    const LaundryColors colors = MainAppColors::of(parent);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    header->setFixedHeight(64);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(8, 0, 12, 0);
    auto *back = new IconButton(phoneGlyphs::kBack, QStringLiteral("Back"), header);
    back->setObjectName(QStringLiteral("backButton"));
    back->setGlyphColor(colors.primary());
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (auto *navigator = PhoneNavigator::of(this)) navigator->pop();
    });
    headerRow->addWidget(back);
    auto *title = styledText(QStringLiteral("Customer Profile"), 18, 800, colors.kTextColor(), header);
    title->setAlignment(Qt::AlignCenter);
    headerRow->addWidget(title, 1);
    delete_ = new IconButton(kDelete, QStringLiteral("Delete customer"), header);
    delete_->setObjectName(QStringLiteral("deleteCustomer"));
    delete_->setGlyphColor(QColor(0xBA, 0x1A, 0x1A));
    headerRow->addWidget(delete_);
    edit_ = new PhoneButton(QStringLiteral("Edit"), PhoneButton::Kind::Text, header);
    edit_->setObjectName(QStringLiteral("editCustomer"));
    headerRow->addWidget(edit_);
    column->addWidget(header);

    QScrollArea *scroll = scroll_ = screenScroll(this, QStringLiteral("profileScroll"));
    QWidget *content = scroll->widget();
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(16, 4, 16, 24);
    body->setSpacing(14);
    column->addWidget(scroll, 1);

    // The summary.
    auto *summary = whiteCard(content, QStringLiteral("profileSummary"));
    auto *summaryColumn = new QVBoxLayout(summary);
    summaryColumn->setContentsMargins(16, 18, 16, 18);
    summaryColumn->setSpacing(6);
    summaryColumn->setAlignment(Qt::AlignHCenter);
    // The initials and the check mark overlap, so they are placed by hand and not by a layout. The
    // circle takes 2 to 78 with radius 38, and the mark takes 58 to 82, over its lower right edge
    // and still inside the 84 pixels.
    auto *avatarBox = new QWidget(summary);
    avatarBox->setFixedSize(84, 84);
    initials_ = styledText(QString(), 26, 800, colors.primary(), avatarBox);
    initials_->setObjectName(QStringLiteral("profileInitials"));
    initials_->setGeometry(2, 2, 76, 76);
    initials_->setAlignment(Qt::AlignCenter);
    initials_->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 2px solid %1; border-radius: 38px;")
                                 .arg(colors.primary().name(), withAlpha(colors.primary(), 0.10).name(QColor::HexArgb)));
    auto *check = styledText(glyph(kVerified), 16, 400, Qt::white, avatarBox);
    check->setFont(phoneIconFont(14));
    check->setAlignment(Qt::AlignCenter);
    check->setGeometry(58, 58, 24, 24);
    check->setStyleSheet(QStringLiteral("color: white; background: #2E7D32; border: 2px solid white; border-radius: 12px;"));
    summaryColumn->addWidget(avatarBox, 0, Qt::AlignHCenter);
    name_ = styledText(QString(), 20, 800, colors.kTextColor(), summary);
    name_->setObjectName(QStringLiteral("profileName"));
    name_->setAlignment(Qt::AlignCenter);
    name_->setWordWrap(true);
    summaryColumn->addWidget(name_);
    // Puts the new label into the member passed by reference and returns the whole row, so that a
    // caller can hide the icon together with the text.
    auto detailRow = [&](char16_t code, QLabel *&value, const QString &objectName) {
        auto *row = new QWidget(summary);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        layout->addStretch(1);
        auto *iconLabel = new QLabel(glyph(code), row);
        iconLabel->setFont(phoneIconFont(16));
        iconLabel->setStyleSheet(QStringLiteral("color: %1;").arg(kMutedGrey.name()));
        layout->addWidget(iconLabel);
        value = styledText(QString(), 14, 500, kMutedGrey, row);
        value->setObjectName(objectName);
        layout->addWidget(value);
        layout->addStretch(1);
        summaryColumn->addWidget(row);
        return row;
    };
    detailRow(kPhone, phone_, QStringLiteral("profilePhone"));
    addressRow_ = detailRow(kPlaceGlyph, address_, QStringLiteral("profileAddress"));
    body->addWidget(summary);

    start_ = new PhoneButton(QStringLiteral("Start New Order"), PhoneButton::Kind::Filled, content);
    start_->setObjectName(QStringLiteral("startNewOrder"));
    start_->setIcon(glyphIcon(kAdd, colors.onPrimary()));
    body->addWidget(start_);

    // The two figures.
    auto *figures = new QHBoxLayout;
    figures->setSpacing(12);
    // Sets two members through its references: the large figure and the badge under it. Both stay
    // empty until redraw() fills them, and the equal stretch gives the cards the same width.
    auto statCard = [&](const QString &label, QLabel *&figure, QLabel *&figureBadge, QColor figureColor, QColor ink,
                        QColor fill, const QString &objectName) {
        auto *card = whiteCard(content, objectName);
        auto *cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(14, 12, 14, 12);
        cardColumn->setSpacing(4);
        cardColumn->addWidget(styledText(label.toUpper(), 11, 800, kMutedGrey, card));
        figure = styledText(QString(), 20, 800, figureColor, card);
        figure->setObjectName(objectName + QStringLiteral("Figure"));
        cardColumn->addWidget(figure);
        figureBadge = badge(ink, fill, card);
        figureBadge->setObjectName(objectName + QStringLiteral("Badge"));
        cardColumn->addWidget(figureBadge, 0, Qt::AlignLeft);
        cardColumn->addStretch(1);
        figures->addWidget(card, 1);
    };
    statCard(QStringLiteral("Outstanding Balance"), outstanding_, pastDue_, QColor(0xBA, 0x1A, 0x1A), QColor(0x93, 0x00, 0x0A),
             withAlpha(QColor(0xFF, 0xDA, 0xD6), 0.6), QStringLiteral("outstanding"));
    // The badge on this card shows the customer's tier, not anything about the orders.
    statCard(QStringLiteral("Total Orders"), totalOrders_, tier_, colors.kTextColor(), QColor(0x00, 0x64, 0x43),
             withAlpha(colors.primary(), 0.08), QStringLiteral("totalOrders"));
    body->addLayout(figures);

    body->addWidget(styledText(QStringLiteral("Order History"), 17, 800, colors.kTextColor(), content));
    // A layout of its own for the cards, so they can be added, replaced and removed without
    // disturbing the widgets above and below.
    historyBox_ = new QVBoxLayout;
    historyBox_->setSpacing(8);
    body->addLayout(historyBox_);
    noHistory_ = styledText(QString(), 14, 500, kMutedGrey, content);
    noHistory_->setObjectName(QStringLiteral("noHistory"));
    noHistory_->setAlignment(Qt::AlignCenter);
    noHistory_->setWordWrap(true);
    body->addWidget(noHistory_);
    body->addStretch(1);

    // customer_ is read at the moment of the click, so the order starts with the customer as last
    // updated, not as first opened.
    connect(start_, &QPushButton::clicked, this, [this] {
        if (auto *navigator = PhoneNavigator::of(this)) navigator->open(RouteRequests::newOrderItems(customer_));
    });
    connect(edit_, &QPushButton::clicked, this, [this] {
        // The task can outlast this view, so it gets a guarded pointer that turns null when the
        // view is destroyed.
        fireAndForget(editProfile(QPointer<CustomerProfileView>(this)), QStringLiteral("Editing a customer"));
    });
    connect(delete_, &QAbstractButton::clicked, this, [this] {
        fireAndForget(confirmDelete(QPointer<CustomerProfileView>(this)), QStringLiteral("Deleting a customer"));
    });
    connect(AppData::notifier(), &AppDataNotifier::changed, this, &CustomerProfileView::changed);
    // Near the end of the cards made so far, the next ones are made, once the cards made
    // last are laid out.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // Scrolling sends many values in a row; the flag lets one growth step wait at a time.
        // Nothing is queued once every order has its card.
        if (growPending_ || historyCards_.size() >= history_.size()) return;
        growPending_ = true;
        // Waiting for the event loop gives the layout time to update the bar's maximum, which is
        // tested next. With `this` as context, the call is dropped if the view is destroyed first.
        QTimer::singleShot(0, this, [this] {
            growPending_ = false;
            QScrollBar *bar = scroll_->verticalScrollBar();
            // The maximum is the furthest scroll position. With a viewport 600 high and a maximum
            // of 3000, cards are added from position 1800 on, which is two screens before the end.
            if (bar->value() + 2 * scroll_->viewport()->height() < bar->maximum()) return;
            wanted_ += kCardBatch;
            // The orders themselves have not changed, so the history is not read again; only the
            // missing cards are made.
            updateHistory(false);
        });
    });
    redraw();
}

bool CustomerProfileView::editable() const {
    // A customer without an identifier, or one no longer in the repository, cannot be changed. The
    // order of the tests matters: the repository is asked only once a database is known to exist.
    return !customer_.id.isEmpty() && AppData::hasDatabase() && AppData::customers().byId(customer_.id).has_value();
}

QString CustomerProfileView::outstandingText() const { return outstanding_->text(); }
QString CustomerProfileView::totalOrdersText() const { return totalOrders_->text(); }
// isVisibleTo() tells whether the badge would show if this view were shown, so the answer is right
// even before the view is on screen. The getters below rely on the same.
QString CustomerProfileView::tierBadgeText() const { return tier_->isVisibleTo(this) ? tier_->text() : QString(); }
bool CustomerProfileView::pastDueShown() const { return pastDue_->isVisibleTo(this); }
QString CustomerProfileView::addressText() const { return addressRow_->isVisibleTo(this) ? address_->text() : QString(); }
QString CustomerProfileView::emptyHistoryText() const {
    return noHistory_->isVisibleTo(this) ? noHistory_->text() : QString();
}

void CustomerProfileView::redraw() {
    // Looked up once for both buttons. Each button also needs its own right: deleting is for the
    // owner, editing for those allowed to edit customers.
    const bool changeable = editable();
    delete_->setVisible(AppData::isOwner() && changeable);
    edit_->setVisible(Perms::editsCustomers() && changeable);
    start_->setVisible(Perms::writesOrders());

    initials_->setText(personInitials(customer_.name));
    name_->setText(customer_.name);
    phone_->setText(customer_.phone);
    addressRow_->setVisible(customer_.address.has_value());
    address_->setText(customer_.address.value_or(QString()));
    const double balance = customer_.outstandingBalance.value_or(0);
    outstanding_->setText(formatAmount(balance));
    pastDue_->setText(QStringLiteral("PAST DUE"));
    pastDue_->setVisible(balance > 0);

    tier_->setVisible(customer_.tier.has_value());
    tier_->setText(customer_.tier.value_or(QString()).toUpper());
    // Only the text before the first space is used: "Mary Jones" gives "No orders yet for Mary."
    noHistory_->setText(QStringLiteral("No orders yet for ") + customer_.name.section(QLatin1Char(' '), 0, 0) +
                        QStringLiteral("."));
    // A full reading, because the identifier or phone number that orders are matched by may have
    // changed with the customer.
    updateHistory(true);
}

void CustomerProfileView::changed(const DataChange &change) {
    // This has to come first, since the tests below compare customer_.id with the identifiers in
    // the change.
    change.followRenamedCustomer(customer_.id);
    // Other customers' changes leave this one's profile as it is.
    const bool named = change.customers.all || (customer_.id.isEmpty() ? change.walkIns : change.customers.keys.contains(customer_.id));
    if (change.other || named) {
        // If the customer is no longer found, the last known values stay on screen, and redraw()
        // hides the edit and delete buttons through editable().
        if (named && !customer_.id.isEmpty() && AppData::hasDatabase())
            if (const auto now = AppData::customers().byId(customer_.id)) customer_ = *now;
        // The shop's colours may have changed: every card is made again.
        if (change.other) cardOrders_.fill(Order{});
        redraw();
        return;
    }
    if (change.ordersReloaded) {
        updateHistory(true);
        return;
    }
    // Only orders that are, or become, this customer's touch the history. An order of the
    // history that stays this customer's is replaced where it stands; anything else (an
    // order that came or went) reads the history again.
    bool rescan = false, edited = false;
    for (const OrderChange &c : change.orders) {
        // Putting the single order through orderHistory() applies the same matching rule as the
        // full reading. A change that carries no order is never this customer's.
        const bool mine = c.order && orderHistory(customer_, {*c.order}).size() == 1;
        // An order not in the history matters only if it has just become this customer's. All
        // others are passed over.
        if (!historyIds_.contains(c.id)) {
            rescan = rescan || mine;
            continue;
        }
        const auto at = std::find_if(history_.begin(), history_.end(), [&](const Order &o) { return o.id == c.id; });
        // The order was in the history but now has another customer, or came without its data, so
        // its place has to go and the list is read again.
        if (!mine || at == history_.end()) {
            rescan = true;
            continue;
        }
        *at = *c.order;
        edited = true;
    }
    // A status change on one listed order only sets `edited`: the order is replaced in history_
    // and at most one card is made again. If neither flag is set, nothing is touched.
    if (rescan || edited) updateHistory(rescan);
}

// With `rescan`, the orders are read again before the cards are matched to them. Without it,
// history_ is taken as it stands, already edited in place or simply to be shown further.
void CustomerProfileView::updateHistory(bool rescan) {
    if (rescan) {
        history_ = AppData::hasDatabase() ? orderHistory(customer_, AppData::orders().orders()) : QList<Order>();
        historyIds_.clear();
        // historyIds_ mirrors history_ so that changed() can rule out a foreign order with one
        // lookup. The two must be filled together.
        for (const Order &o : std::as_const(history_)) historyIds_.insert(o.id);
        // The figure counts the whole history, not just the orders that have cards so far.
        totalOrders_->setText(QString::number(history_.size()));
    }
    // History cards hold nothing the user typed; each follows its order as it is now,
    // and a card whose order is unchanged stays as it is.
    const qsizetype count = std::min<qsizetype>(history_.size(), wanted_);
    for (qsizetype i = 0; i < count; ++i) {
        // cardOrders_ remembers the order each card was made from. An entry blanked by changed()
        // no longer equals its order, which forces a new card. The comparison goes by position, so
        // an order added at the front shifts the others and their cards are made again as well.
        if (i < historyCards_.size() && cardOrders_[i] == history_[i]) continue;
        QWidget *card = historyCard(history_[i]);
        if (i < historyCards_.size()) {
            // replaceWidget() hands back the old layout item, which the caller must delete. That
            // does not delete the old card, which is released separately. deleteLater() keeps it
            // alive until the event loop runs again, in case one of its own handlers is still at
            // work.
            delete historyBox_->replaceWidget(historyCards_[i], card);
            historyCards_[i]->deleteLater();
            historyCards_[i] = card;
            cardOrders_[i] = history_[i];
        } else {
            historyBox_->addWidget(card);
            historyCards_ << card;
            cardOrders_ << history_[i];
        }
    }
    // Fewer orders than cards: the surplus is taken from the end, and both lists shrink together.
    while (historyCards_.size() > count) {
        historyCards_.takeLast()->deleteLater();
        cardOrders_.removeLast();
    }
    noHistory_->setVisible(history_.isEmpty());
}

QWidget *CustomerProfileView::historyCard(const Order &order) {
    const LaundryColors colors = MainAppColors::of(this);
    // The cards get the same parent as the empty-history label, which is the content of the scroll
    // area that historyBox_ lays out.
    QWidget *host = noHistory_->parentWidget();
    const bool delivered = order.status == OrderStatus::Delivered;
    auto *card = new TapCard(
        [this, order] {
            if (auto *navigator = PhoneNavigator::of(this)) navigator->open(RouteRequests::orderDetails(order));
        },
        host);
    card->setObjectName(QStringLiteral("historyCard"));
    // The selector names the card itself, so the labels inside do not take on its border and
    // background.
    card->setStyleSheet(QStringLiteral("#historyCard { background: white; border: 1px solid #E6E0D6; border-radius: 16px; }"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    auto *tile = new QLabel(glyph(delivered ? kCheckCircle : kWasher), card);
    tile->setFont(phoneIconFont(22));
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(delivered ? QStringLiteral("color: %1; background: #ECEFF4; border-radius: 12px;").arg(kMutedGrey.name())
                                  : QStringLiteral("color: %1; background: %2; border-radius: 12px;")
                                        .arg(colors.primary().name(), withAlpha(colors.primary(), 0.10).name(QColor::HexArgb)));
    row->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(styledText(QStringLiteral("Order ") + order.id, 14, 800, colors.kTextColor(), card));
    texts->addWidget(styledText(order.date, 12, 500, kMutedGrey, card));
    row->addLayout(texts, 1);
    auto *right = new QVBoxLayout;
    right->setSpacing(4);
    auto *pill = delivered ? badge(QColor(0x44, 0x47, 0x4E), QColor(0xE0, 0xE3, 0xE5), card)
                           : badge(colors.primary(), withAlpha(colors.primary(), 0.10), card);
    pill->setText(orderStatusName(order.status));
    right->addWidget(pill, 0, Qt::AlignRight);
    right->addWidget(styledText(formatAmount(order.amount), 14, 800, colors.kTextColor(), card), 0, Qt::AlignRight);
    row->addLayout(right);
    return card;
}

// Static, with a guarded pointer in place of `this`, because the view may be closed while the
// sheet is open. After the wait, self must be tested before it is used.
QCoro::Task<void> CustomerProfileView::editProfile(QPointer<CustomerProfileView> self) {
    auto asking = editCustomerSheet(self, self->customer_);
    const std::optional<Customer> edited = co_await asking;
    // Besides a dismissed sheet, this stops when the view is gone, the customer has no identifier
    // or there is no database to save to.
    if (!edited || !self || self->customer_.id.isEmpty() || !AppData::hasDatabase()) co_return;
    const Customer saved = onCustomerAsListedNow(*edited, EditedFields::contactAndTier);
    // Deleted while the sheet was open, here or at another counter: the edit has nowhere
    // to go, and the user must not believe it saved.
    if (AppData::customers().update(saved))
        self->customer_ = saved;
    else
        SnackBar::show(self, saved.name + QStringLiteral(" is no longer in your records, so the changes were not saved."));
    // Runs in both cases. After a failed save customer_ is unchanged, and the redraw hides the
    // buttons if the customer is gone.
    self->redraw();
}

// Like editProfile(), this holds the view only through a guarded pointer while the dialog is open.
QCoro::Task<void> CustomerProfileView::confirmDelete(QPointer<CustomerProfileView> self) {
    const QString message = self->customer_.name + QStringLiteral(" will be removed. Customers with order history cannot be deleted.");
    auto asking = PhoneAlertDialog::ask(self, QStringLiteral("Delete this customer?"), message, QStringLiteral("Delete"), true);
    const bool yes = co_await asking;
    // The customer may have been removed while the question was on screen, so editable() is asked
    // again.
    if (!yes || !self || !self->editable()) co_return;
    const Customer &c = self->customer_;
    bool named = false;
    // Goes through all orders by identifier alone; unlike the history on screen, an order that
    // only shares the phone number does not count.
    for (const Order &o : AppData::orders().orders())
        if (o.customer->id == c.id) named = true;
    // Both counts have to agree that there are no orders. A customer whose record says 3 is kept
    // even if none of those orders is in the local list, and so is one whose record says 0 while
    // an order names them.
    if (c.totalOrders.value_or(0) < 1 && !named) {
        AppData::customers().deleteCustomer(c.id);
        // The message is requested before the pop, while the view it is given is still in place.
        SnackBar::show(self, QStringLiteral("Customer deleted"));
        if (auto *navigator = PhoneNavigator::of(self)) navigator->pop();
        co_return;
    }
    // The refusal is decided here, but it is wrapped as a 409 conflict so that it is shown the way
    // API errors are.
    showApiError(self, ApiError(409, QStringLiteral("Customer has order history and cannot be deleted.")));
}

} // namespace corvela
