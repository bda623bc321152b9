/*
 * Shows one order as a tappable card. The constructor takes the order over and fills the child
 * labels from it once; nothing here refreshes them later. The background, the dashed rule and the
 * arrow are painted by the card itself, the last two at the places the layout gave to blank child
 * widgets. A left click and the activating keys both end in open(), which passes the stored order
 * to the navigator.
 */
#include "phone_widgets/detailed_order_card.h"

#include "core/formatters/formatters.h"
#include "core/navigations/route_request.h"
#include "features/orders/models/service_type.h"
#include "phone_widgets/elided_label.h"
#include "phone_widgets/phone_navigator.h"
#include "phone_widgets/phone_style.h"
#include "ui/main_app_colors.h"
#include "ui/order_status_pill.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QVBoxLayout>

namespace corvela {

namespace {
// An empty strip at the bottom of the widget, outside the painted card. The layout's bottom margin
// and the rectangle in paintEvent both subtract it and have to stay in step.
constexpr int kGapBelow = 12;
}

// Compares labels rather than service values, so two services with the same label count as one.
// Reading the first item needs the size test before it: one label proves there is at least one
// item. An order without items gives an empty set and gets the mixed text.
QString DetailedOrderCard::serviceSummary(const Order &order) {
    QSet<QString> labels;
    for (const OrderItem &item : order.items) labels.insert(serviceTypeLabel(item.service));
    if (labels.size() == 1) return serviceTypeLabel(order.items.first().service);
    return QStringLiteral("Mixed services");
}

// Counts the order's items, not their quantities: three items with two different labels give "3
// lines · Mixed services".
QString DetailedOrderCard::summaryLine(const Order &order) {
    return QStringLiteral("%1 lines \u00B7 %2").arg(order.items.size()).arg(serviceSummary(order));
}

DetailedOrderCard::DetailedOrderCard(Order order, QWidget *parent) : QWidget(parent), order_(std::move(order)) {
    setObjectName(QStringLiteral("detailedOrderCard"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(order_.id);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *column = new QVBoxLayout(this);
    // The bottom margin is 14 + 12 = 26: 14 of padding inside the card, then the gap below it.
    column->setContentsMargins(16, 14, 16, 14 + kGapBelow);
    column->setSpacing(8);

    auto *top = new QHBoxLayout;
    auto *id = new ElidedLabel(order_.id, 1, this);
    id->setObjectName(QStringLiteral("orderId"));
    id->setFont(phoneFont(12, 600));
    id->setColor(kMutedGrey);
    top->addWidget(id, 1);
    top->addWidget(new OrderStatusPill(order_.status, this));
    column->addLayout(top);

    auto *middle = new QHBoxLayout;
    middle->setSpacing(12);
    // The customer pointer is dereferenced here, so the order must come with one.
    customer_ = new ElidedLabel(order_.customer->name, 2, this);
    customer_->setObjectName(QStringLiteral("customerName"));
    customer_->setFont(phoneFont(17, 800));
    customer_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Keeps room for two lines even when the name needs one, so the name's length does not change
    // the card's height.
    customer_->setMinimumHeight(customer_->fontMetrics().lineSpacing() * 2 + 2);
    auto *amount = new QLabel(formatAmount(order_.amount), this);
    amount->setObjectName(QStringLiteral("orderAmount"));
    amount->setFont(phoneFont(16, 800));
    amount->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    amount->setAlignment(Qt::AlignRight | Qt::AlignTop);
    amount_ = amount;
    middle->addWidget(customer_, 1);
    middle->addWidget(amount, 0, Qt::AlignTop);
    column->addLayout(middle);

    // Draws nothing itself; it reserves a row one pixel high whose geometry paintEvent reads.
    rule_ = new QWidget(this);
    rule_->setFixedHeight(1);
    column->addWidget(rule_);

    auto *bottom = new QHBoxLayout;
    auto *summary = new ElidedLabel(summaryLine(order_), 1, this);
    summary->setObjectName(QStringLiteral("orderSummary"));
    summary->setFont(phoneFont(13, 600));
    summary->setColor(kMutedGrey);
    // The card paints the arrow here, in the shop's primary colour.
    auto *arrow = new QWidget(this);
    arrow->setObjectName(QStringLiteral("orderArrow"));
    arrow->setFixedSize(18, 18);
    arrow_ = arrow;
    bottom->addWidget(summary, 1);
    bottom->addWidget(arrow);
    column->addLayout(bottom);
}

// The cast holds because the constructor stores a QLabel in amount_.
QString DetailedOrderCard::amountText() const { return static_cast<QLabel *>(amount_)->text(); }

void DetailedOrderCard::paintEvent(QPaintEvent *) {
    const LaundryColors colors = MainAppColors::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moving the edges in by half a pixel centres the outline, 1 wide, on whole pixels and keeps
    // it sharp.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5 - kGapBelow);
    p.setPen(QPen(QColor(0xE6, 0xE0, 0xD6), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, 18, 18);
    QPen dash(QColor(0xD8, 0xD2, 0xC8), 1, Qt::CustomDashLine);
    // Dash lengths are measured in pen widths, so a pen of 1 gives 4 pixels on and 4 off.
    dash.setDashPattern({4, 4});
    p.setPen(dash);
    const QRect rule = rule_->geometry();
    p.drawLine(QPointF(rule.left(), rule.center().y() + 0.5), QPointF(rule.right(), rule.center().y() + 0.5));
    p.setPen(colors.kPrimaryColor());
    p.setFont(phoneIconFont(16));
    p.drawText(arrow_->geometry(), Qt::AlignCenter, glyph(phoneGlyphs::kNorthEast));
}

void DetailedOrderCard::mouseReleaseEvent(QMouseEvent *event) {
    // Checking the position lets the user cancel by dragging off the widget before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) open();
}

void DetailedOrderCard::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        open();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DetailedOrderCard::open() {
    // The details screen's answer is of no use to a list.
    if (auto *navigator = PhoneNavigator::of(this)) navigator->open(RouteRequests::orderDetails(order_));
}

} // namespace corvela
